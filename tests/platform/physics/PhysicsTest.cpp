/*
 * Checks the physics layer from the outside, through small scenes whose results can be worked out
 * by hand. A test hands TestWorld a function that builds the scene, keeps the pointers it fills
 * in, advances the world by whole physics steps, and then reads positions, velocities, recorded
 * contacts or ray distances. Helpers place objects and set their fields, Driver feeds velocities
 * in, and Journal takes contact and trigger notices out. Later tests change a scene between steps
 * and call Sync or step again before asking, because that is when moved colliders show to rays.
 * Exact comparisons are used where the result must be the same to the last bit, and tolerances
 * where the contact solver has a say.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "Support.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Layers.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/GroundPlane.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scenefile/SceneFile.h"

using namespace platform;
using testing_support::TestWorld;

namespace {

// Expected moves and speeds are worked out from this length. At 0.02 s, a speed of 5 covers 0.1 in
// one step.
constexpr float Dt = Engine::PhysicsStepLength;

// Sets one scene field by its scene-file name, as a scene file would.
template <class T>
class FieldSetter : public FieldVisitor {
public:
    // The name is kept as a std::string so that the comparison in Assign is by content and not by
    // pointer.
    FieldSetter(const char* name, T value) : _name(name), _value(value) {}
    // Each overload passes on a reference to the component's own field, so an assignment in Assign
    // lands in the component itself.
    void Visit(const char* n, float& v) override { Assign(n, v); }
    void Visit(const char* n, int& v) override { Assign(n, v); }
    void Visit(const char* n, bool& v) override { Assign(n, v); }
    void Visit(const char* n, std::string& v) override { Assign(n, v); }
    void Visit(const char* n, Vector2& v) override { Assign(n, v); }
    void Visit(const char* n, Vector3& v) override { Assign(n, v); }
    void Visit(const char* n, Quaternion& v) override { Assign(n, v); }
    void Visit(const char* n, Color& v) override { Assign(n, v); }
    // Enums, references, records and arrays are passed over. Naming such a field leaves found
    // false, and Set then throws.
    void VisitEnum(const char*, int&, const EnumNames&) override {}
    void VisitRef(const char*, RefSlot&) override {}
    void VisitRecord(const char*, Record&) override {}
    void VisitArray(const char*, ArraySlot&) override {}
    bool found = false;

private:
    template <class U>
    void Assign(const char* n, U& v) {
        // The type test runs at compile time because most pairs of U and T, a Vector3 and a string
        // for instance, have no assignment that would compile. A field with the right name but
        // another type is therefore skipped like a stranger.
        if constexpr (std::is_same_v<U, T>)
            if (_name == n) {
                v = _value;
                found = true;
            }
    }
    std::string _name;
    T _value;
};

// Hands the component a visitor through Fields, so private fields can be set without a setter for
// each. T is deduced from the argument and must be exactly the field's type: a mesh name has to be
// passed as std::string, since a bare literal would deduce const char* and match no overload.
template <class T>
void Set(Component& c, const char* name, T value) {
    FieldSetter<T> setter(name, value);
    c.Fields(setter);
    // A misspelt name or a wrong type stops the test here, instead of letting it run on with the
    // field's default value.
    if (!setter.found) throw std::logic_error(std::string("no field ") + name);
}

// Writes down what physics tells its object, by the name of the other collider's object.
class Journal : public Component {
public:
    // The name is taken from the object that holds the other collider, which need not be the one
    // that holds its body. Names are appended in the order heard and repeats are kept, so tests
    // can check both the count and the whole list.
    void ContactBegan(Collider& other) override { contacts.push_back(other.Owner().Name()); }
    void TriggerEntered(Collider& other) override { triggers.push_back(other.Owner().Name()); }
    int Contacts(const std::string& name) const { return Count(contacts, name); }
    int Triggers(const std::string& name) const { return Count(triggers, name); }
    std::vector<std::string> contacts;
    std::vector<std::string> triggers;

private:
    // The comparison yields 0 or 1, so adding it up counts the matches; a name that was not heard
    // gives 0.
    static int Count(const std::vector<std::string>& list, const std::string& name) {
        int n = 0;
        for (const std::string& s : list) n += s == name;
        return n;
    }
};

// Sets its body's velocity in every physics step, the way the racers do.
class Driver : public Component {
public:
    void PhysicsStep() override {
        // The body is looked up anew in each step, so it may be added after the driver, and
        // without one the step does nothing. The whole velocity is overwritten, height included:
        // with a velocity whose y is 0, the fall speed gravity added in one step is wiped before
        // the next.
        if (RigidBody* body = GetComponent<RigidBody>()) body->SetVelocity(velocity);
    }
    // Read at each step, so a test that changes it between two calls of Steps steers the body from
    // the next step on.
    Vector3 velocity;
};

// The position is in world space even under a parent: a model placed at y 4.25 under a crown at y
// 4 sits 0.25 above it. Place the parent first, because moving it later carries the child along.
GameObject* Place(Scene& s, const std::string& name, const Vector3& position,
                  GameObject* parent = nullptr) {
    GameObject* o = s.CreateObject(name, parent);
    o->SetPosition(position);
    return o;
}

// The size is the full edge length, not the half. A box of height 1 placed at y 0.5 reaches from 0
// to 1, and a ball of radius 0.5 rests on it at y 1.5.
BoxCollider* Box(GameObject* o, const Vector3& size) {
    BoxCollider* box = o->AddComponent<BoxCollider>();
    Set(*box, "_size", size);
    return box;
}

SphereCollider* Ball(GameObject* o, float radius) {
    SphereCollider* ball = o->AddComponent<SphereCollider>();
    Set(*ball, "_radius", radius);
    return ball;
}

void Ground(Scene& s) {
    s.CreateObject("Ground")->AddComponent<GroundPlane>();
}

// A body the game drives: frozen rotation, velocity set every step.
RigidBody* Racer(GameObject* o, const Vector3& velocity) {
    // No collider is added here; the caller gives the object one of the shape it wants to test, on
    // the object itself or on a child.
    RigidBody* body = o->AddComponent<RigidBody>();
    body->FreezeAllRotation();
    o->AddComponent<Driver>()->velocity = velocity;
    return body;
}

// A frame as long as one physics step runs one step, so n frames are n steps. The step observer's
// test relies on this when it expects 30 notices for 30 frames.
void Steps(TestWorld& world, int n) {
    world.Frames(n, Dt);
}

// A miss becomes -1, which no real distance can be, so a hit and a miss can be checked with the
// same kind of assertion. Only colliders on the mask's layers count.
float Hit(const Vector3& origin, const Vector3& direction, uint32_t mask) {
    RaycastHit hit;
    return Physics::Raycast(origin, direction, hit, Physics::Infinity, mask) ? hit.distance : -1;
}

class PhysicsTest : public ::testing::Test {
protected:
    // Runs before each test, so the same two names are registered again and again within one
    // process.
    void SetUp() override {
        ComponentRegistry::Register<Journal>("Journal");
        ComponentRegistry::Register<Driver>("Driver");
    }
};

enum class Shape { Sphere, Capsule };

TEST_F(PhysicsTest, VelocitySetEveryStepMovesExactlyAndKeepsHeight) {
    for (Shape shape : {Shape::Sphere, Shape::Capsule}) {
        SCOPED_TRACE(shape == Shape::Sphere ? "sphere" : "capsule");
        // Each shape starts just touching the ground: the sphere at its radius, the capsule at
        // half its default height of 2. A racer that started higher or lower would fall or be
        // pushed out, and the height check would fail.
        const float restY = shape == Shape::Sphere ? 0.5f : 1.0f;
        const Vector3 velocity(1.5f, 0, 7.25f);
        GameObject* racer = nullptr;
        // The building function runs inside the TestWorld constructor, which is why racer is
        // captured by reference and can be used right after. Each shape gets a world of its own.
        TestWorld world([&](Scene& s) {
            Ground(s);
            racer = Place(s, "Racer", {0, restY, 0});
            if (shape == Shape::Sphere)
                Ball(racer, 0.5f);
            else
                racer->AddComponent<CapsuleCollider>();
            Racer(racer, velocity);
        });
        Vector3 expected = racer->Position();
        for (int step = 0; step < 150; ++step) {
            Steps(world, 1);
            // The expected place is summed step by step, in the same way the body moves, because
            // the comparison below is exact. Multiplying the velocity by the elapsed time would
            // round differently: 7.25 * 0.02 gives 0.145 a step, and 150 such sums need not equal
            // one product to the last bit.
            expected.x += velocity.x * Dt;
            expected.z += velocity.z * Dt;
            ASSERT_EQ(racer->Position().x, expected.x) << "step " << step;
            ASSERT_EQ(racer->Position().z, expected.z) << "step " << step;
            // Height gets a tolerance, unlike x and z, because the ground contact is solved anew
            // in each step.
            ASSERT_NEAR(racer->Position().y, restY, 0.01f) << "step " << step;
        }
        EXPECT_TRUE(Equal(racer->Rotation(), Quaternion::Identity()));
    }
}

// A racer running into an item on the ground is lifted by the solver unless its height is frozen;
// frozen, it stays on the ground and still touches the item.
TEST_F(PhysicsTest, AFrozenHeightKeepsADrivenBodyOnTheGround) {
    for (bool frozen : {false, true}) {
        SCOPED_TRACE(frozen ? "frozen" : "free");
        GameObject* racer = nullptr;
        Journal* journal = nullptr;
        TestWorld world([&](Scene& s) {
            Ground(s);
            // Scaled by 0.8, a ball of radius 0.5 has radius 0.4, so at this height it touches the
            // ground.
            GameObject* item = Place(s, "Item", {0, 0.4f, 3});
            item->AddComponent<MeshCollider>();
            Set(*item->GetComponent<MeshCollider>(), "_mesh", std::string("Sphere"));
            item->SetLocalScale({0.8f, 0.8f, 0.8f});
            racer = Place(s, "Racer", {0, 1, 0});
            racer->AddComponent<CapsuleCollider>();
            RigidBody* body = Racer(racer, {0, 0, 5});
            // The arguments are x, y and z. Only the height is ever frozen, so the racer can still
            // be driven along z and stopped by what it meets.
            body->SetFreezePosition(false, frozen, false);
            journal = racer->AddComponent<Journal>();
        });
        // The highest point over the whole run is kept, because a racer lifted by the item may be
        // back on the ground by the last step.
        float highest = racer->Position().y;
        for (int step = 0; step < 60; ++step) {
            Steps(world, 1);
            highest = std::max(highest, racer->Position().y);
        }
        // Without this check the frozen case would also pass if the racer missed the item. At 0.1
        // a step, 60 steps are enough for 6 units, and the item is 3 away.
        EXPECT_FALSE(journal->contacts.empty());
        // Frozen, the height must not change by even a rounding error. Free, the racer must rise
        // by more than 0.05, well beyond the 0.01 that other tests allow a body at rest.
        if (frozen)
            EXPECT_EQ(highest, 1.0f);
        else
            EXPECT_GT(highest, 1.05f);
    }
}

// Covers a mass above, at and below 1. For mass 2.5 the impulse (3, 6, -1.5) gives the velocity
// (1.2, 2.4, -0.6), and one step of 0.02 s then moves the body by (0.024, 0.048, -0.012).
TEST_F(PhysicsTest, ImpulseChangesVelocityByImpulseOverMass) {
    for (float mass : {1.0f, 2.5f, 0.2f}) {
        SCOPED_TRACE(mass);
        RigidBody* body = nullptr;
        TestWorld world([&](Scene& s) {
            GameObject* o = Place(s, "Piece", {0, 5, 0});
            Ball(o, 0.5f);
            body = o->AddComponent<RigidBody>();
            // With gravity and angular drag off, the impulse is the only thing that changes the
            // motion, so the velocity must still be the same after a step.
            body->SetUseGravity(false);
            body->SetAngularDrag(0);
        });
        // The mass is set after the world has been built, so the impulse has to use the new value
        // and not one taken over at creation.
        body->SetMass(mass);
        const Vector3 impulse(3, 6, -1.5f);
        body->AddImpulse(impulse);
        // Checked before any step: an impulse changes the velocity at once, while a force waits
        // for the next step.
        EXPECT_TRUE(Equal(body->Velocity(), impulse / mass));
        Steps(world, 1);
        EXPECT_TRUE(Equal(body->Velocity(), impulse / mass));
        EXPECT_TRUE(Equal(body->Owner().Position(), Vector3(0, 5, 0) + impulse / mass * Dt));
        // The opposite impulse with the same mass brings the body back to rest, so nothing was
        // lost or added in the step between.
        body->AddImpulse(-impulse);
        EXPECT_TRUE(Equal(body->Velocity(), Vector3::Zero()));
    }
}

TEST_F(PhysicsTest, ForceActsForOneStepAndGravityPulls) {
    RigidBody* body = nullptr;
    TestWorld world([&](Scene& s) {
        GameObject* o = Place(s, "Piece", {0, 50, 0});
        Ball(o, 0.5f);
        body = o->AddComponent<RigidBody>();
        body->SetMass(2);
    });
    // A force of 100 on a mass of 2 accelerates by 50, which over one step of 0.02 s adds a speed
    // of 1.
    body->AddForce({100, 0, 0});
    Steps(world, 1);
    EXPECT_NEAR(body->Velocity().x, 100 / 2 * Dt, 1e-5f);
    EXPECT_NEAR(body->Velocity().y, PhysicsWorld::Gravity * Dt, 1e-5f);
    Steps(world, 1);
    EXPECT_NEAR(body->Velocity().x, 100 / 2 * Dt, 1e-5f) << "the force is gone after its step";
    // Gravity adds up from step to step while the force does not. The mass of 2 does not enter
    // here, since gravity is an acceleration.
    EXPECT_NEAR(body->Velocity().y, 2 * PhysicsWorld::Gravity * Dt, 1e-5f);
}

// Expects each step to divide the velocity by 1 + drag * Dt. A drag of 3 divides by 1.06 and takes
// 4 to about 3.77; a drag of 20 divides by 1.4 and takes it to about 2.86. Dividing, unlike
// subtracting a share, cannot turn the velocity round however large the drag is.
TEST_F(PhysicsTest, DragDividesTheVelocityAfterEachStep) {
    for (float drag : {0.5f, 3.0f, 20.0f}) {
        SCOPED_TRACE(drag);
        RigidBody* body = nullptr;
        TestWorld world([&](Scene& s) {
            GameObject* o = Place(s, "Piece", {0, 5, 0});
            Ball(o, 0.5f);
            body = o->AddComponent<RigidBody>();
            body->SetUseGravity(false);
        });
        body->SetDrag(drag);
        // Half the linear value, so mixing up the two kinds of drag would show. At a drag of 20,
        // the spin of 3 is divided by 1.2 and becomes 2.5.
        body->SetAngularDrag(drag / 2);
        Vector3 velocity(4, 0, -8);
        Vector3 angular(0, 3, 0);
        body->SetVelocity(velocity);
        body->SetAngularVelocity(angular);
        Steps(world, 1);
        // The velocity the game set moves the body undamped in its first step.
        EXPECT_TRUE(Equal(body->Owner().Position(), Vector3(0, 5, 0) + velocity * Dt));
        for (int step = 0; step < 5; ++step) {
            // One step has already run when the loop starts, so the expected values are divided
            // first and then compared. The step at the end of the loop prepares the next round.
            velocity = velocity / (1 + drag * Dt);
            angular = angular / (1 + drag / 2 * Dt);
            EXPECT_FLOAT_EQ(body->Velocity().x, velocity.x);
            EXPECT_FLOAT_EQ(body->Velocity().z, velocity.z);
            EXPECT_FLOAT_EQ(body->AngularVelocity().y, angular.y);
            Steps(world, 1);
        }
    }
}

// A racer runs into a static box, presses on, backs off, and runs into it again. The collider
// sits on the body's object, or on a child of it.
TEST_F(PhysicsTest, ContactBeganOncePerContactToBothObjects) {
    for (bool onChild : {false, true}) {
        SCOPED_TRACE(onChild ? "collider on a child" : "collider on the body");
        GameObject* racer = nullptr;
        GameObject* shell = nullptr;
        Journal* wall = nullptr;
        TestWorld world([&](Scene& s) {
            Ground(s);
            racer = Place(s, "Racer", {0, 1, 0});
            // The child stands exactly where its parent does, so both cases have the same geometry
            // and differ only in which object holds the collider.
            shell = onChild ? Place(s, "Shell", {0, 1, 0}, racer) : racer;
            shell->AddComponent<CapsuleCollider>();
            Racer(racer, {0, 0, 5});
            GameObject* box = Place(s, "Wall", {0, 1, 3});
            Box(box, {4, 2, 1});
            wall = box->AddComponent<Journal>();
        });
        Journal* ownJournal = shell->AddComponent<Journal>();
        // With the collider on the body's own object, both names mean the same journal. With it on
        // a child, the contact has to be told to the child and to the body's object, once each.
        Journal* bodyJournal = onChild ? racer->AddComponent<Journal>() : ownJournal;
        Driver* driver = racer->GetComponent<Driver>();
        Steps(world, 30);  // reaches the wall at about 0.4 s and presses on
        // The wall hears the name of the object holding the collider, Shell or Racer depending on
        // the case. The sum covers both and also fails if both were reported.
        EXPECT_EQ(wall->Contacts("Shell") + wall->Contacts("Racer"), 1);
        EXPECT_EQ(ownJournal->Contacts("Wall"), 1);
        EXPECT_EQ(bodyJournal->Contacts("Wall"), 1);
        // The wall's near face is at 3 - 0.5 = 2.5 and the capsule's radius is 0.5, so its centre
        // stops at 2.
        EXPECT_NEAR(racer->Position().z, 2, 0.01f) << "the wall stops the racer";
        driver->velocity = {0, 0, -5};
        // Twenty steps back at 0.1 each are 2 units, clear of the wall. Ending a contact must not
        // be reported as a beginning, so the count stays at 1.
        Steps(world, 20);
        EXPECT_EQ(ownJournal->Contacts("Wall"), 1);
        driver->velocity = {0, 0, 5};
        Steps(world, 30);
        EXPECT_EQ(ownJournal->Contacts("Wall"), 2);
        EXPECT_EQ(bodyJournal->Contacts("Wall"), 2);
        EXPECT_EQ(wall->contacts.size(), 2u);
        // The ground was touched during all 80 steps, through both hits of the wall, and still
        // counts as one contact.
        EXPECT_EQ(ownJournal->Contacts("Ground"), 1) << "running on the ground is one contact";
        EXPECT_TRUE(ownJournal->triggers.empty());
    }
}

// Notes, as each step starts and as its simulation ends, where the racer stands and how many
// contacts the wall has been told of.
class StepLog : public PhysicsStepObserver {
public:
    struct Note {
        float z;
        size_t contacts;
    };
    // Keeps references only, so the racer and the journal must live as long as the log is in use.
    StepLog(const GameObject& racer, const Journal& wall) : _racer(racer), _wall(wall) {}
    void StepStarted() override { started.push_back({_racer.Position().z, _wall.contacts.size()}); }
    void StepSimulated() override {
        simulated.push_back({_racer.Position().z, _wall.contacts.size()});
    }
    std::vector<Note> started;
    std::vector<Note> simulated;

private:
    const GameObject& _racer;
    const Journal& _wall;
};

TEST_F(PhysicsTest, StepObserverHearsEachStepAfterItsSimulationAndBeforeItsContactHooks) {
    GameObject* racer = nullptr;
    Journal* wall = nullptr;
    TestWorld world([&](Scene& s) {
        Ground(s);
        racer = Place(s, "Racer", {0, 1, 0});
        racer->AddComponent<CapsuleCollider>();
        Racer(racer, {0, 0, 5});
        GameObject* box = Place(s, "Wall", {0, 1, 3});
        Box(box, {4, 2, 1});
        wall = box->AddComponent<Journal>();
    });
    // Must stay alive while the world holds its address; the test takes it out again further down
    // by setting the observer to nullptr.
    StepLog log(*racer, *wall);
    PhysicsWorld::Of(world.Scene()).SetStepObserver(&log);
    Steps(world, 30);  // reaches the wall at about 0.4 s
    ASSERT_EQ(log.started.size(), 30u);
    ASSERT_EQ(log.simulated.size(), 30u);
    EXPECT_NEAR(log.started[0].z, 0, 1e-5f);
    EXPECT_NEAR(log.simulated[0].z, 0.1f, 1e-5f) << "5 per second for 0.02 s, already moved";
    size_t began = 0;
    for (size_t i = 0; i < 30; ++i) {
        // Equal counts at both notices of a step show that no contact hook ran between them. If a
        // contact falls in step 20, its two notes say 0 and the start of step 21 says 1.
        EXPECT_EQ(log.simulated[i].contacts, log.started[i].contacts) << "step " << i;
        // A count that rises between the end of step i and the start of step i + 1 places the hook
        // after the notice of step i. The last step has no successor to compare with, hence the
        // bound.
        if (i + 1 < 30 && log.started[i + 1].contacts > log.simulated[i].contacts) began = i;
    }
    // The bound also rules out the initial 0, which would mean no rise was seen. The wall is 2
    // units off at 0.1 a step, so the contact falls near step 20.
    EXPECT_GT(began, 15u) << "the contact hook runs after the step's notice, in that step";
    EXPECT_EQ(wall->contacts.size(), 1u);
    PhysicsWorld::Of(world.Scene()).SetStepObserver(nullptr);
    // With the observer taken out, five more steps must leave the log at its old length.
    Steps(world, 5);
    EXPECT_EQ(log.started.size(), 30u);
}

TEST_F(PhysicsTest, LeavingTheGroundAndLandingAgainIsANewContact) {
    GameObject* ball = nullptr;
    TestWorld world([&](Scene& s) {
        Ground(s);
        ball = Place(s, "Ball", {0, 0.5f, 0});
        Ball(ball, 0.5f);
        ball->AddComponent<RigidBody>()->FreezeAllRotation();
    });
    Journal* journal = ball->AddComponent<Journal>();
    Steps(world, 20);
    // Resting for 20 steps counts as one contact, so a count of 2 below can only come from the
    // landing.
    EXPECT_EQ(journal->Contacts("Ground"), 1);
    ball->GetComponent<RigidBody>()->AddImpulse({0, 8, 0});
    // 100 steps are 2 s, enough for the ball to rise, come down and settle at its radius again.
    Steps(world, 100);
    EXPECT_NEAR(ball->Position().y, 0.5f, 0.01f);
    EXPECT_EQ(journal->Contacts("Ground"), 2);
}

TEST_F(PhysicsTest, TriggerReportsEachEntryOnceAndNeverPushes) {
    GameObject* racer = nullptr;
    Journal* finish = nullptr;
    TestWorld world([&](Scene& s) {
        Ground(s);
        racer = Place(s, "Racer", {0, 1, 0});
        racer->AddComponent<CapsuleCollider>();
        Racer(racer, {0, 0, 10});
        GameObject* line = Place(s, "Finish", {0, 1, 3});
        // The trigger spans z 2 to 4, so the racer passes through it whole. It also spans y -1 to
        // 3 and so reaches into the ground, yet the list below holds the racer alone.
        Box(line, {10, 4, 2})->SetTrigger(true);
        finish = line->AddComponent<Journal>();
    });
    Journal* own = racer->AddComponent<Journal>();
    float z = 0;
    for (int step = 0; step < 60; ++step) {
        Steps(world, 1);
        // Summed in the same steps as the body moves, because the comparison below is exact. Even
        // the slightest push from the trigger would show.
        z += 10 * Dt;
        ASSERT_EQ(racer->Position().z, z) << "the trigger never slows the racer";
    }
    // Comparing the whole list checks the name, the count and that nothing else entered. The racer
    // spends many steps inside and is still reported once.
    EXPECT_EQ(finish->triggers, std::vector<std::string>{"Racer"});
    EXPECT_EQ(own->triggers, std::vector<std::string>{"Finish"});
    EXPECT_TRUE(finish->contacts.empty());
    EXPECT_EQ(own->Contacts("Finish"), 0);

    racer->GetComponent<Driver>()->velocity = {0, 0, -10};  // back through it: a new entry
    // The racer has come to z 12, so 60 steps of 0.2 back carry it through the trigger again.
    Steps(world, 60);
    EXPECT_EQ(finish->Triggers("Racer"), 2);
}

// A trigger that rides on a body (a pick-up zone on a racer, say) reports the static food it
// reaches, and never its own body's colliders.
TEST_F(PhysicsTest, TriggerOnABodyMovesWithItAndIgnoresItsOwnColliders) {
    GameObject* racer = nullptr;
    Journal* zone = nullptr;
    Journal* food = nullptr;
    TestWorld world([&](Scene& s) {
        Ground(s);
        racer = Place(s, "Racer", {0, 1, 0});
        racer->AddComponent<CapsuleCollider>();
        Racer(racer, {0, 0, 6});
        // Under the racer but 1.5 ahead of it. Its front face is at z 2 and the food begins at
        // 5.5, so it has 3.5 to go; the racer's own front, at 0.5, has 5. At speed 6 that makes
        // 0.58 s and 0.83 s.
        GameObject* reach = Place(s, "Zone", {0, 1, 1.5f}, racer);
        Box(reach, {1, 1, 1})->SetTrigger(true);
        zone = reach->AddComponent<Journal>();
        GameObject* item = Place(s, "Food", {0, 0.5f, 6});
        Ball(item, 0.5f);
        food = item->AddComponent<Journal>();
    });
    Journal* body = racer->AddComponent<Journal>();
    // 35 steps are 0.7 s, between those two times, so an entry the racer's object hears can only
    // come from the zone.
    Steps(world, 35);  // the zone reaches the food at about 0.58 s, the racer itself at 0.83 s
    EXPECT_EQ(zone->triggers, std::vector<std::string>{"Food"});
    EXPECT_EQ(food->triggers, std::vector<std::string>{"Zone"});
    EXPECT_EQ(body->Triggers("Food"), 1) << "the body's object hears its trigger too";
    EXPECT_EQ(body->Triggers("Racer") + body->Triggers("Zone"), 0);
    EXPECT_EQ(zone->Triggers("Ground"), 0) << "the zone floats above the ground";
}

// A ball rests on a static table; the table's collider goes off (the ball falls through and rays
// pass) and on again (the ball lands on it again).
TEST_F(PhysicsTest, DisabledColliderTakesNoPartAndReenabledOneDoes) {
    BoxCollider* table = nullptr;
    GameObject* ball = nullptr;
    TestWorld world([&](Scene& s) {
        // There is no ground in this scene, so with the table off a ray beside the ball hits
        // nothing and the ball can fall below 0.
        table = Box(Place(s, "Table", {0, 0.5f, 0}), {4, 1, 4});
        ball = Place(s, "Ball", {0, 1.5f, 0});
        Ball(ball, 0.5f);
        ball->AddComponent<RigidBody>();
    });
    Journal* journal = ball->AddComponent<Journal>();
    Steps(world, 25);
    EXPECT_NEAR(ball->Position().y, 1.5f, 0.02f);
    EXPECT_EQ(journal->Contacts("Table"), 1);
    // At x 1.5 the ray passes the ball, which ends at 0.5, and meets the table's top at y 1: 5 - 1
    // = 4.
    EXPECT_NEAR(Hit({1.5f, 5, 0}, Vector3::Down(), Physics::AllLayers), 4, 1e-4f);

    table->SetEnabled(false);
    // No step runs between switching off and asking, so the change has to show to rays at once.
    EXPECT_EQ(Hit({1.5f, 5, 0}, Vector3::Down(), Physics::AllLayers), -1.0f);
    // The ball's top is at 1.5 + 0.5 = 2, which makes the distance 3.
    EXPECT_NEAR(Hit({0, 5, 0}, Vector3::Down(), Physics::AllLayers), 3, 0.02f)
        << "the ball is still there";
    Steps(world, 40);
    EXPECT_LT(ball->Position().y, 0.0f);

    table->SetEnabled(true);
    ball->SetPosition({0, 2, 0});
    // The speed gained in the fall has to be cleared as well; setting the position alone would
    // send the ball at the table at full speed.
    ball->GetComponent<RigidBody>()->SetVelocity(Vector3::Zero());
    Steps(world, 50);
    EXPECT_NEAR(ball->Position().y, 1.5f, 0.02f);
    EXPECT_EQ(journal->Contacts("Table"), 2);
    EXPECT_NEAR(Hit({1.5f, 5, 0}, Vector3::Down(), Physics::AllLayers), 4, 1e-4f);
}

// A piece whose only collider is off falls through the ground, unseen by rays and touching
// nothing; its collider turned on again, it stands on the ground.
TEST_F(PhysicsTest, BodyWithoutEnabledCollidersFallsThroughEverything) {
    MeshCollider* mesh = nullptr;
    GameObject* piece = nullptr;
    TestWorld world([&](Scene& s) {
        Ground(s);
        piece = Place(s, "Piece", {0, 3, 0});
        mesh = piece->AddComponent<MeshCollider>();
        Set(*mesh, "_mesh", std::string("Food1"));
        mesh->SetEnabled(false);
        piece->AddComponent<RigidBody>()->FreezeAllRotation();
    });
    Journal* journal = piece->AddComponent<Journal>();
    // The piece stands in the ray's path at y 3, so a distance of exactly 10 means the ray went
    // through it to the ground.
    EXPECT_EQ(Hit({0, 10, 0}, Vector3::Down(), Physics::AllLayers), 10.0f) << "only the ground";
    Steps(world, 50);
    // Starting at y 3 and ending below -1, the piece must have passed the ground plane at 0.
    EXPECT_LT(piece->Position().y, -1.0f);
    EXPECT_TRUE(journal->contacts.empty());

    // Moved back above the ground and stopped before the collider goes on, since it comes out of a
    // long fall far below.
    piece->SetPosition({0, 0.3f, 0});
    piece->GetComponent<RigidBody>()->SetVelocity(Vector3::Zero());
    mesh->SetEnabled(true);
    Steps(world, 50);
    EXPECT_NEAR(piece->Position().y, 0.3f, 0.06f);
    EXPECT_EQ(journal->Contacts("Ground"), 1);
}

// The crown's set-up: a kinematic body that its object moves, with a disabled collider on a
// child; thrown, it falls and lands on the ground.
TEST_F(PhysicsTest, KinematicBodySwitchedToDynamicFalls) {
    GameObject* crown = nullptr;
    RigidBody* body = nullptr;
    BoxCollider* collider = nullptr;
    TestWorld world([&](Scene& s) {
        Ground(s);
        crown = Place(s, "Crown", {0, 4, 0});
        body = crown->AddComponent<RigidBody>();
        body->SetKinematic(true);
        // The box is 0.5 high and its centre is 0.25 above the crown, so its bottom is level with
        // the crown's own origin. That is why the crown comes to rest at y 0.
        collider = Box(Place(s, "Model", {0, 4.25f, 0}, crown), {1, 0.5f, 1});
        collider->SetEnabled(false);
    });
    Steps(world, 20);
    EXPECT_TRUE(Equal(crown->Position(), Vector3(0, 4, 0)));
    crown->SetPosition({2, 5, 1});
    Steps(world, 20);
    EXPECT_TRUE(Equal(crown->Position(), Vector3(2, 5, 1))) << "kinematic: the object leads";

    body->SetKinematic(false);
    collider->SetEnabled(true);
    Steps(world, 100);
    EXPECT_NEAR(crown->Position().x, 2, 0.05f);
    EXPECT_NEAR(crown->Position().y, 0, 0.05f) << "the model's bottom rests on the ground";
    // The centre of mass is that of the collider on the child, 0.25 above the crown's origin, and
    // not the origin of the object holding the body.
    EXPECT_TRUE(Equal(body->WorldCenterOfMass(), world.Scene().Find("Crown/Model")->Position()));
}

// A body of two balls on children lands with one ball on a post: the post hears that ball, the
// body's object hears the post, and rays tell the balls apart.
TEST_F(PhysicsTest, BodyOfSeveralCollidersReportsTheOneThatTouches) {
    GameObject* bar = nullptr;
    Journal* post = nullptr;
    TestWorld world([&](Scene& s) {
        bar = Place(s, "Bar", {0, 3, 0});
        // With rotation free, the bar would tip over the post, as only its east end is supported.
        // Frozen, it stays level and both balls end at the same height.
        bar->AddComponent<RigidBody>()->FreezeAllRotation();
        Ball(Place(s, "West", {-1, 3, 0}, bar), 0.5f);
        Ball(Place(s, "East", {1, 3, 0}, bar), 0.5f);
        GameObject* p = Place(s, "Post", {1, 0.5f, 0});
        Box(p, {1, 1, 1});
        post = p->AddComponent<Journal>();
    });
    Journal* body = bar->AddComponent<Journal>();
    Steps(world, 40);
    EXPECT_EQ(post->contacts, std::vector<std::string>{"East"});
    EXPECT_EQ(body->contacts, std::vector<std::string>{"Post"});
    // The post's top is at y 1 and the ball's radius is 0.5.
    EXPECT_NEAR(bar->Position().y, 1.5f, 0.02f) << "the east ball rests on the post";
    // The ray runs at the balls' height and above the post, so it meets the two balls only: west
    // at 3.5 and east at 5.5. Both belong to one body, and each hit must name its own collider.
    const std::vector<RaycastHit> hits = Physics::RaycastAll({-5, 1.5f, 0}, Vector3::Right());
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].collider->Owner().Name(), "West");
    EXPECT_EQ(hits[1].collider->Owner().Name(), "East");
    EXPECT_NEAR(hits[1].distance, 5.5f, 0.02f);
    EXPECT_TRUE(Equal(bar->GetComponent<RigidBody>()->WorldCenterOfMass(), bar->Position()));
}

struct BorderCase {
    // Left and right are the x of the borders' inner faces, with left negative. Both cases are 8
    // wide, the second one off centre.
    float left;
    float right;
};

TEST_F(PhysicsTest, SidewaysRaysAgainstBordersSumToTheTrackWidth) {
    for (const BorderCase& c : {BorderCase{-4, 4}, BorderCase{-3, 5}}) {
        SCOPED_TRACE(c.left);
        TestWorld world([&](Scene& s) {
            const int border = Layers::IndexOf("Border");
            // Long boxes one after another, inner faces at the border lines.
            for (float z : {-20.0f, 20.0f}) {
                // Boxes are 1 wide, so the centre lies half a unit outside the line: for a left
                // border at -3 it is at -3.5. Centres at z -20 and 20 with a length of 40 make the
                // pieces meet at z 0.
                GameObject* l = Place(s, "Left", {c.left - 0.5f, 0.5f, z});
                GameObject* r = Place(s, "Right", {c.right + 0.5f, 0.5f, z});
                l->SetLayer(border);
                r->SetLayer(border);
                Box(l, {1, 1, 40});
                Box(r, {1, 1, 40});
            }
            GameObject* food = Place(s, "Food", {1.5f, 0, 7});
            food->SetLayer(Layers::IndexOf("Food"));
            Ball(food, 0.5f);
            Box(Place(s, "Racer", {-1.5f, 0.5f, 7}), {1, 2, 1});
            Ground(s);
        });
        const uint32_t borders = Layers::Mask({"Border"});
        // The depths fall on both pieces and close to their joint. At z 7 food and racer stand
        // between the borders, and the mask has to look past them.
        for (float z : {-30.0f, -0.5f, 7.0f, 33.0f}) {
            const float right = Hit({0, 0, z}, Vector3::Right(), borders);
            const float left = Hit({0, 0, z}, Vector3::Left(), borders);
            EXPECT_NEAR(right, c.right, 1e-4f) << "z " << z;
            EXPECT_NEAR(left, -c.left, 1e-4f) << "z " << z;
            EXPECT_NEAR(left + right, 8, 1e-4f) << "z " << z;
        }
        // The same place asked with other masks finds the near things: the food's surface at 1.5 -
        // 0.5 = 1, and the racer's side also at 1.
        EXPECT_NEAR(Hit({0, 0, 7}, Vector3::Right(), Layers::Mask({"Food"})), 1, 1e-4f);
        EXPECT_NEAR(Hit({0, 0.5f, 7}, Vector3::Left(), Physics::AllLayers), 1, 1e-4f);
        EXPECT_EQ(Hit({0, 0, 7}, Vector3::Forward(), borders), -1.0f);
    }
}

TEST_F(PhysicsTest, RaycastAllReturnsEveryHitNearestFirst) {
    TestWorld world([&](Scene& s) {
        // Placed out of order on purpose of the sort: hits returned in order of creation would
        // fail the checks below.
        for (float x : {7.0f, 3.0f, 11.0f, 5.0f})
            Box(Place(s, "At" + std::to_string(static_cast<int>(x)), {x, 0, 0}), {1, 1, 1});
        Box(Place(s, "Aside", {6, 0, 3}), {1, 1, 1});
    });
    // The direction has length 2, yet distances must come out in world units. The box at x 3
    // begins at 2.5, and a distance of 1.25 would mean the direction was not normalized.
    const std::vector<RaycastHit> hits = Physics::RaycastAll({0, 0, 0}, {2, 0, 0});
    ASSERT_EQ(hits.size(), 4u);
    const char* const names[] = {"At3", "At5", "At7", "At11"};
    const float distances[] = {2.5f, 4.5f, 6.5f, 10.5f};
    for (size_t i = 0; i < hits.size(); ++i) {
        EXPECT_EQ(hits[i].collider->Owner().Name(), names[i]);
        EXPECT_NEAR(hits[i].distance, distances[i], 1e-4f);
        EXPECT_TRUE(Equal(hits[i].point, Vector3(distances[i], 0, 0)));
        EXPECT_NEAR(hits[i].normal.x, -1, 1e-4f);
    }
    // A limit of 6 takes in the faces at 2.5 and 4.5 and leaves out the one at 6.5. A limit of 2
    // ends before the first, and a direction of zero length gives no hits.
    EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, {1, 0, 0}, 6).size(), 2u);
    EXPECT_TRUE(Physics::RaycastAll({0, 0, 0}, {1, 0, 0}, 2).empty());
    EXPECT_TRUE(Physics::RaycastAll({0, 0, 0}, Vector3::Zero()).empty());
    RaycastHit nearest;
    ASSERT_TRUE(Physics::Raycast({20, 0, 0}, Vector3::Left(), nearest));
    EXPECT_EQ(nearest.collider->Owner().Name(), "At11");
    EXPECT_NEAR(nearest.distance, 8.5f, 1e-4f);
}

// A static box beside a resting ball grows at run time until it reaches the ball.
TEST_F(PhysicsTest, RescalingAColliderChangesWhatItTouches) {
    GameObject* box = nullptr;
    GameObject* ball = nullptr;
    TestWorld world([&](Scene& s) {
        Ground(s);
        box = Place(s, "Box", {2, 0.5f, 0});
        Box(box, {1, 1, 1});
        ball = Place(s, "Ball", {0, 0.5f, 0});
        Ball(ball, 0.5f);
        ball->AddComponent<RigidBody>()->FreezeAllRotation();
    });
    Journal* journal = ball->AddComponent<Journal>();
    Steps(world, 10);
    EXPECT_EQ(journal->Contacts("Box"), 0);
    // At x 1.2 the ray falls between the ball, which ends at 0.5, and the box, which begins at
    // 1.5.
    EXPECT_NEAR(Hit({1.2f, 5, 0}, Vector3::Down(), Physics::AllLayers), 5, 1e-4f) << "ground";
    box->SetLocalScale({3.4f, 1, 1});  // now from x = 0.3 to 3.7
    Steps(world, 2);
    EXPECT_EQ(journal->Contacts("Box"), 1);
    EXPECT_NEAR(Hit({1.2f, 5, 0}, Vector3::Down(), Physics::AllLayers), 4, 1e-4f);
    Steps(world, 30);
    EXPECT_EQ(journal->Contacts("Box"), 1);
    // The grown box begins at 0.3 and the ball's radius is 0.5, so the ball has to end up near
    // -0.2. It was overlapped by 0.2 when the box grew.
    EXPECT_LT(ball->Position().x, -0.19f) << "the grown box pushes the ball out";
}

TEST_F(PhysicsTest, RescaledBodyKeepsItsShapeInStep) {
    GameObject* racer = nullptr;
    TestWorld world([&](Scene& s) {
        Ground(s);
        racer = Place(s, "Racer", {0, 1, 0});
        racer->AddComponent<CapsuleCollider>();
        Racer(racer, {0, 0, 2});
    });
    Steps(world, 10);
    // Grown threefold and lifted by the change of its half-height, it stands on the ground.
    racer->SetLocalScale({3, 3, 3});
    // The half-height goes from 1 to 3, so the lift is 2. It is done before the next step; left
    // out, the capsule would be 2 deep in the ground.
    racer->SetPosition(racer->Position() + Vector3(0, 2, 0));
    Steps(world, 20);
    EXPECT_NEAR(racer->Position().y, 3, 0.02f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(racer->Position() + Vector3(5, 0, 0), Vector3::Left(), hit));
    // The radius has grown threefold too, from 0.5 to 1.5, so rays see the new shape as well as
    // the ground does.
    EXPECT_NEAR(hit.distance, 5 - 1.5f, 1e-3f);
}

TEST_F(PhysicsTest, DestroyedObjectsCollidersAreGone) {
    GameObject* table = nullptr;
    GameObject* ball = nullptr;
    TestWorld world([&](Scene& s) {
        table = Place(s, "Table", {0, 0.5f, 0});
        Box(table, {4, 1, 4});
        ball = Place(s, "Ball", {0, 1.5f, 0});
        Ball(ball, 0.5f);
        ball->AddComponent<RigidBody>();
        Box(Place(s, "Far", {0, 0.5f, 30}), {1, 1, 1});
    });
    Steps(world, 10);
    const size_t before = PhysicsWorld::Of(world.Scene()).CollisionObjectCount();
    // Table, ball and far box. There is no ground here, which lets the ball fall below 0 later.
    EXPECT_EQ(before, 3u);
    world.Scene().Destroy(*table);
    Steps(world, 1);
    EXPECT_EQ(PhysicsWorld::Of(world.Scene()).CollisionObjectCount(), before - 1);
    EXPECT_EQ(Hit({3, 5, 0}, Vector3::Down(), Physics::AllLayers), -1.0f);
    Steps(world, 40);
    EXPECT_LT(ball->Position().y, 0.0f) << "the ball falls where the table was";

    world.Scene().Destroy(*ball);
    Steps(world, 1);
    EXPECT_EQ(PhysicsWorld::Of(world.Scene()).CollisionObjectCount(), before - 2);
    // The ray runs along z through the spot where the table stood, and only the far box is left to
    // hit.
    EXPECT_TRUE(Physics::RaycastAll({0, 0.5f, -10}, Vector3::Forward()).size() == 1);
}

// Scene files name the physics components and set their fields; a copy carries them.
TEST_F(PhysicsTest, ComponentsLoadFromSceneFilesAndCopiesCarryThem) {
    TestWorld world([](Scene& s) {
        BuildSceneFromText(s, R"({
          "templates": [
            {"name": "Crate", "layer": "Food", "components": [
              {"type": "RigidBody", "_mass": 4, "_drag": 0.5, "_useGravity": false,
               "_freezeRotationY": true},
              {"type": "BoxCollider", "_size": [2, 1, 1], "_center": [0, 0.5, 0]}]}],
          "objects": [
            {"name": "Ground", "components": [{"type": "GroundPlane"}]},
            {"name": "Gate", "position": [0, 1, 10], "components": [
              {"type": "SphereCollider", "_radius": 2, "_isTrigger": true}]},
            {"name": "Post", "position": [5, 0, 0], "components": [
              {"type": "CapsuleCollider", "_radius": 0.25, "_height": 3},
              {"type": "MeshCollider", "_mesh": "Food2"}]}]})",
                           "physics.json");
    });
    Scene& scene = world.Scene();
    // The crate is a template in the scene file, so the test works on a copy. Placed at y 3 with
    // its collider centred 0.5 higher, its box spans y 3 to 4 and x -1 to 1.
    GameObject* crate = scene.Instantiate(*scene.Find("Crate"), {0, 3, 0}, Quaternion::Identity());
    RigidBody* body = crate->GetComponent<RigidBody>();
    EXPECT_EQ(body->Mass(), 4);
    EXPECT_EQ(body->Drag(), 0.5f);
    EXPECT_FALSE(body->UseGravity());
    EXPECT_TRUE(body->FreezesRotationY());
    EXPECT_FALSE(body->FreezesRotationX());
    EXPECT_TRUE(scene.Find("Gate")->GetComponent<SphereCollider>()->IsTrigger());
    EXPECT_EQ(scene.Find("Post")->GetComponent<MeshCollider>()->Mesh(), "Food2");
    Steps(world, 5);
    EXPECT_TRUE(Equal(crate->Position(), Vector3(0, 3, 0))) << "no gravity";
    const uint32_t food = Layers::Mask({"Food"});
    EXPECT_NEAR(Hit({0, 10, 0}, Vector3::Down(), food), 10 - 4, 1e-4f) << "box top at 3.5 + 0.5";
    EXPECT_NEAR(Hit({-5, 3.5f, 0}, Vector3::Right(), food), 4, 1e-4f) << "2 wide";
    // The capsule is 3 high and centred at y 0, so its top is at 1.5. It shares its object with a
    // mesh collider, and both have to be loaded.
    EXPECT_NEAR(Hit({5, 10, 0}, Vector3::Down(), Physics::AllLayers), 10 - 1.5f, 1e-4f);
    // The gate's sphere has radius 2 and stands at z 10, so its surface begins at 8.
    EXPECT_NEAR(Hit({0, 1, 0}, Vector3::Forward(), Physics::AllLayers), 8, 1e-4f)
        << "rays hit triggers";
    EXPECT_TRUE(Equal(body->WorldCenterOfMass(), Vector3(0, 3.5f, 0)));
}

// The same scene in two fresh worlds gives the same positions, bit for bit.
struct PlacedChange {
    const char* name;
    // Called on a running world, between the first steps and the next Sync. It gets the holder two
    // levels above the box and the box itself.
    std::function<void(Scene&, GameObject& holder, GameObject& box)> apply;
    float hit;  // the forward ray's distance to the box afterwards, -1 for none
};

// A static box two objects below the one that changes, long after it was placed: every kind of
// change the world hears of shows to the next sync's rays, and only through the objects above
// it for most. The world places again only what changed, so a change it missed would leave the
// box where it was.
TEST_F(PhysicsTest, EveryChangeToAPlacedColliderShowsAfterTheNextSync) {
    // Before any change the box's near face is at 5 - 0.5 = 4.5. Moving the holder by 2 gives 6.5.
    // Doubling its z scale puts the centre at 10 and makes the box 2 deep, so the face is at 9.
    // Turning it half round takes the box behind the ray.
    const std::vector<PlacedChange> changes = {
        {"nothing", [](Scene&, GameObject&, GameObject&) {}, 4.5f},
        {"holder moved",
         [](Scene&, GameObject& h, GameObject&) {
             h.SetPosition({0, 0, 2});
         },
         6.5f},
        {"holder rescaled",
         [](Scene&, GameObject& h, GameObject&) {
             h.SetLocalScale({1, 1, 2});
         },
         9},
        {"holder turned round",
         [](Scene&, GameObject& h, GameObject&) { h.SetLocalRotation(Quaternion::Yaw(180)); }, -1},
        {"holder deactivated", [](Scene&, GameObject& h, GameObject&) { h.SetActive(false); }, -1},
        {"holder going", [](Scene& s, GameObject& h, GameObject&) { s.Destroy(h); }, -1},
        {"box put on another layer",
         [](Scene&, GameObject&, GameObject& b) { b.SetLayer(Layers::IndexOf("Food")); }, -1},
        {"collider switched off",
         [](Scene&, GameObject&, GameObject& b) {
             b.GetComponent<BoxCollider>()->SetEnabled(false);
         },
         -1},
        {"a second box put in front",
         [](Scene& s, GameObject& h, GameObject&) {
             GameObject* front = Place(s, "Front", {0, 0.5f, 3}, &h);
             front->SetLayer(Layers::IndexOf("Border"));
             Box(front, {1, 1, 1});
             // These objects are made outside the scene's building function, so construction is
             // finished here, before Sync looks at them.
             s.FinishConstruction();
         },
         2.5f},
    };
    const uint32_t borders = Layers::Mask({"Border"});
    for (const PlacedChange& change : changes) {
        SCOPED_TRACE(change.name);
        GameObject* holder = nullptr;
        GameObject* box = nullptr;
        TestWorld world([&](Scene& s) {
            holder = Place(s, "Holder", Vector3::Zero());
            box = Place(s, "Box", {0, 0.5f, 5}, Place(s, "Arm", Vector3::Zero(), holder));
            box->SetLayer(Layers::IndexOf("Border"));
            Box(box, {1, 1, 1});
            Box(Place(s, "Elsewhere", {20, 0.5f, 0}), {1, 1, 1});
        });
        Steps(world, 3);
        EXPECT_NEAR(Hit({0, 0.5f, 0}, Vector3::Forward(), borders), 4.5f, 1e-4f);
        change.apply(world.Scene(), *holder, *box);
        // Sync alone, without a step, has to bring the change to the rays. The step afterwards
        // must then leave the answer as it is.
        PhysicsWorld::Of(world.Scene()).Sync();
        EXPECT_NEAR(Hit({0, 0.5f, 0}, Vector3::Forward(), borders), change.hit, 1e-4f);
        Steps(world, 1);
        EXPECT_NEAR(Hit({0, 0.5f, 0}, Vector3::Forward(), borders), change.hit, 1e-4f);
    }
}

// A collider belongs to the nearest body above it: one put in between takes it, one that goes
// lets it go, and a collider moved under another body joins that one.
TEST_F(PhysicsTest, AColliderJoinsTheNearestBodyAboveItAsBodiesAndParentsChange) {
    GameObject* arm = nullptr;
    GameObject* box = nullptr;
    GameObject* carrier = nullptr;
    TestWorld world([&](Scene& s) {
        arm = Place(s, "Arm", Vector3::Zero(), Place(s, "Holder", Vector3::Zero()));
        box = Place(s, "Box", {0, 0.5f, 5}, arm);
        Box(box, {1, 1, 1});
        carrier = Place(s, "Carrier", {10, 0.5f, 0});
        Box(carrier, {1, 1, 1});
        carrier->AddComponent<RigidBody>()->SetKinematic(true);
    });
    Steps(world, 1);
    const RigidBody& carried = *carrier->GetComponent<RigidBody>();
    EXPECT_EQ(carried.WorldCenterOfMass(), Vector3(10, 0.5f, 0));

    RigidBody* between = arm->AddComponent<RigidBody>();
    between->SetKinematic(true);
    // The new body takes over the box below it without a Sync: its centre of mass is already the
    // box's, not the arm's origin.
    EXPECT_EQ(between->WorldCenterOfMass(), Vector3(0, 0.5f, 5));

    world.Scene().DestroyComponent(*between);
    Steps(world, 1);
    // With the body gone, the box must be back in the world as a static collider in its old place,
    // not removed along with it.
    EXPECT_NEAR(Hit({0, 0.5f, 0}, Vector3::Forward(), Layers::Mask({"Default"})), 4.5f, 1e-4f);
    EXPECT_EQ(carried.WorldCenterOfMass(), Vector3(10, 0.5f, 0));

    // The second argument keeps the box's world position. The carrier then holds two equal boxes,
    // at (10, 0.5, 0) and (0, 0.5, 5), and its centre of mass is halfway, at (5, 0.5, 2.5).
    box->SetParent(carrier, true);
    PhysicsWorld::Of(world.Scene()).Sync();
    EXPECT_EQ(carried.WorldCenterOfMass(), Vector3(5, 0.5f, 2.5f));

    // Moved back under the arm, now a body of its own, and its old body gone before any sync:
    // it joins the arm's, and the carrier's own box stays where it is, on its own.
    RigidBody* armBody = arm->AddComponent<RigidBody>();
    armBody->SetKinematic(true);
    PhysicsWorld::Of(world.Scene()).Sync();
    box->SetParent(arm, true);
    world.Scene().DestroyComponent(*carrier->GetComponent<RigidBody>());
    // Destruction is carried out here and not left to a frame, so the next Sync meets both the
    // box's new parent and the loss of its old body at once.
    world.Scene().FlushDestroys();
    PhysicsWorld::Of(world.Scene()).Sync();
    EXPECT_EQ(armBody->WorldCenterOfMass(), Vector3(0, 0.5f, 5));
    // The carrier's box ends at z -0.5, and the ray starts at -5.
    EXPECT_NEAR(Hit({10, 0.5f, -5}, Vector3::Forward(), Layers::Mask({"Default"})), 4.5f, 1e-4f);

    // Switched off, the arm's body takes the box out of the world with it; switched on, back.
    armBody->SetEnabled(false);
    Steps(world, 1);
    EXPECT_EQ(Hit({0, 0.5f, 0}, Vector3::Forward(), Layers::Mask({"Default"})), -1);
    armBody->SetEnabled(true);
    // Moved right after the body is switched on, before any step, so the return of the box and its
    // new place have to come through together.
    box->SetPosition({0, 0.5f, 7});
    Steps(world, 1);
    EXPECT_EQ(armBody->WorldCenterOfMass(), Vector3(0, 0.5f, 7));
}

struct PartChange {
    const char* name;
    // Called between the steps and the next Sync, with the part and the other body's object.
    std::function<void(Scene&, GameObject& part, GameObject& other)> apply;
    float hit;            // the forward ray's distance to the part afterwards, -1 for none
    Vector3 otherCentre;  // the other body's centre of mass afterwards
};

// A part of a body, moved and then changed otherwise before the next sync: the move alone reaches
// Bullet through the body, the change after it shows as well.
TEST_F(PhysicsTest, APartOfABodyMovedAndThenChangedShowsBothAfterTheNextSync) {
    // The other body's centre of mass while it holds only its own box. It shows whether a change
    // to the part leaked into a body it does not concern.
    const Vector3 alone(10, 0.5f, 0);
    auto move = [](GameObject& p) { p.SetPosition({0, 0.5f, 7}); };
    const std::vector<PartChange> changes = {
        {"moved", [&](Scene&, GameObject& p, GameObject&) { move(p); }, 6.5f, alone},
        {"moved, then switched off",
         [&](Scene&, GameObject& p, GameObject&) {
             move(p);
             p.GetComponent<BoxCollider>()->SetEnabled(false);
         },
         -1, alone},
        {"moved, then deactivated",
         [&](Scene&, GameObject& p, GameObject&) {
             move(p);
             p.SetActive(false);
         },
         -1, alone},
        {"moved, then going",
         [&](Scene& s, GameObject& p, GameObject&) {
             move(p);
             s.Destroy(p);
         },
         -1, alone},
        {"moved, then put on another layer",
         [&](Scene&, GameObject& p, GameObject&) {
             move(p);
             p.SetLayer(Layers::IndexOf("Food"));
         },
         -1, alone},
        {"moved, then put under another body",
         [&](Scene&, GameObject& p, GameObject& other) {
             move(p);
             // The part keeps its world position and its layer, so the ray still meets it at 6.5.
             // The other body now holds two equal boxes, and its centre is halfway between (10,
             // 0.5, 0) and (0, 0.5, 7).
             p.SetParent(&other, true);
         },
         6.5f, Vector3(5, 0.5f, 3.5f)},
    };
    const uint32_t borders = Layers::Mask({"Border"});
    for (const PartChange& change : changes) {
        SCOPED_TRACE(change.name);
        GameObject* part = nullptr;
        GameObject* other = nullptr;
        TestWorld world([&](Scene& s) {
            GameObject* holder = Place(s, "Holder", Vector3::Zero());
            // The holder's body has no collider of its own, so the part is all it has. It is
            // kinematic, so nothing but the test moves it.
            holder->AddComponent<RigidBody>()->SetKinematic(true);
            part = Place(s, "Part", {0, 0.5f, 5}, holder);
            part->SetLayer(Layers::IndexOf("Border"));
            Box(part, {1, 1, 1});
            other = Place(s, "Other", alone);
            Box(other, {1, 1, 1});
            other->AddComponent<RigidBody>()->SetKinematic(true);
        });
        Steps(world, 3);
        const RigidBody& otherBody = *other->GetComponent<RigidBody>();
        EXPECT_NEAR(Hit({0, 0.5f, 0}, Vector3::Forward(), borders), 4.5f, 1e-4f);
        change.apply(world.Scene(), *part, *other);
        PhysicsWorld::Of(world.Scene()).Sync();
        EXPECT_NEAR(Hit({0, 0.5f, 0}, Vector3::Forward(), borders), change.hit, 1e-4f);
        EXPECT_NEAR(Distance(otherBody.WorldCenterOfMass(), change.otherCentre), 0, 1e-4f);
        Steps(world, 1);
        EXPECT_NEAR(Hit({0, 0.5f, 0}, Vector3::Forward(), borders), change.hit, 1e-4f);
        EXPECT_NEAR(Distance(otherBody.WorldCenterOfMass(), change.otherCentre), 0, 1e-4f);
    }
}

// A stamp of the layers that changes with what rays on them see, and only with that.
TEST_F(PhysicsTest, LayerStampChangesExactlyWhenRaysOnTheLayerCouldSeeSomethingNew) {
    GameObject* border = nullptr;
    GameObject* food = nullptr;
    GameObject* racer = nullptr;
    TestWorld world([&](Scene& s) {
        Ground(s);
        border = Place(s, "Border", {4.5f, 0.5f, 0});
        border->SetLayer(Layers::IndexOf("Border"));
        Box(border, {1, 1, 40});
        food = Place(s, "Food", {1, 0.5f, 3});
        food->SetLayer(Layers::IndexOf("Food"));
        Ball(food, 0.5f);
        racer = Place(s, "Racer", {0, 0.5f, 0});
        Ball(racer, 0.5f);
        Racer(racer, {0, 0, 5});
    });
    Steps(world, 2);
    PhysicsWorld& physics = PhysicsWorld::Of(world.Scene());
    const uint32_t borders = Layers::Mask({"Border"});
    uint64_t stamp = physics.LayerStamp(borders);
    // Compares with the stamp of the last call and then stores the new one, so each call answers
    // for what happened since the one before. Adding, dropping or moving a call shifts what the
    // next one reports.
    auto changed = [&] {
        const uint64_t now = physics.LayerStamp(borders);
        const bool differs = now != stamp;
        stamp = now;
        return differs;
    };

    Steps(world, 5);
    food->SetLocalScale({2, 2, 2});
    EXPECT_FALSE(changed()) << "a racer running and food growing leave the borders as they were";
    border->SetPosition({4, 0.5f, 0});
    // A move waits for the next sync, and so does the stamp. Had it changed now, it would announce
    // something that rays do not show yet.
    EXPECT_FALSE(changed()) << "rays see the move only after the next sync";
    Steps(world, 1);
    EXPECT_TRUE(changed()) << "moved";
    border->SetLocalScale({2, 1, 1});
    Steps(world, 1);
    EXPECT_TRUE(changed()) << "rescaled";
    border->GetComponent<BoxCollider>()->SetEnabled(false);
    // Switching a collider on or off and changing a layer show without a step, unlike the moves
    // above, so the stamp has to follow at once.
    EXPECT_TRUE(changed()) << "switched off";
    border->GetComponent<BoxCollider>()->SetEnabled(true);
    EXPECT_TRUE(changed()) << "switched on";
    food->SetLayer(Layers::IndexOf("Border"));
    EXPECT_TRUE(changed()) << "an item put on the layer";
    food->SetLayer(Layers::IndexOf("Food"));
    EXPECT_TRUE(changed()) << "and taken off it";
    world.Scene().Destroy(*border);
    Steps(world, 1);
    EXPECT_TRUE(changed()) << "gone";
    Steps(world, 3);
    EXPECT_FALSE(changed());

    // The earlier world is still alive here, and the new one has nothing on the border layer. Its
    // stamp must differ all the same, or an answer kept for one scene could pass for the other's.
    TestWorld next([&](Scene& s) { Ground(s); });
    EXPECT_NE(PhysicsWorld::Of(next.Scene()).LayerStamp(borders), stamp)
        << "a new scene, a new stamp";
}

// A ray asked again while nothing on its layers changed gets the answer it had; the same ray in
// another world, alive at the same time, gets that world's.
TEST_F(PhysicsTest, TheSameRayInTwoWorldsGetsEachWorldsAnswer) {
    auto wallAt = [](float x) {
        // The inner function captures x by value, because it runs after wallAt has returned.
        return [x](Scene& s) {
            GameObject* wall = Place(s, "Wall", {x, 0.5f, 0});
            wall->SetLayer(Layers::IndexOf("Border"));
            Box(wall, {1, 1, 40});
        };
    };
    TestWorld near(wallAt(3));
    TestWorld far(wallAt(7));
    const uint32_t borders = Layers::Mask({"Border"});
    auto distance = [&](TestWorld& world) {
        RaycastHit hit;
        const bool found =
            PhysicsWorld::Of(world.Scene())
                .Raycast({0, 0.5f, 0}, Vector3::Right(), hit, Physics::Infinity, borders);
        return found ? hit.distance : -1;
    };
    // The worlds are asked in turn, and more than once, so that from the second round on each ray
    // repeats one whose surroundings have not changed. The walls' faces are at 3 - 0.5 and 7 -
    // 0.5.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_NEAR(distance(near), 2.5f, 1e-4f);
        EXPECT_NEAR(distance(far), 6.5f, 1e-4f);
    }
    near.Scene().Destroy(*near.Scene().Find("Wall"));
    near.Frames(1);
    // An answer remembered from the rounds above would still say 2.5 here.
    EXPECT_EQ(distance(near), -1);
    EXPECT_NEAR(distance(far), 6.5f, 1e-4f);
}

// Rays on a layer of a few colliders test them one by one rather than through the broadphase;
// a mask that adds a crowded layer far away still goes through the broadphase. Both must give
// the same hits, bit for bit: the same nearest (ties go to the older collider), the same lists.
TEST_F(PhysicsTest, RaysOnAFewCollidersAnswerAsTheBroadphaseDoes) {
    TestWorld world([&](Scene& s) {
        const int border = Layers::IndexOf("Border");
        // Hands the object back so that it can be placed, put on the layer and given its collider
        // in one expression.
        auto onBorders = [&](GameObject* o) {
            o->SetLayer(border);
            return o;
        };
        Box(onBorders(Place(s, "Left", {-4.5f, 0.5f, 20})), {1, 1, 40});
        Box(onBorders(Place(s, "Right", {4.5f, 0.5f, 20})), {1, 1, 40});
        // Further on, borders one after another as along a track, one short piece among them.
        for (float z : {60.0f, 100.0f})
            Box(onBorders(Place(s, "Row", {-6.5f, 0.5f, z})), {1, 1, 40});
        Box(onBorders(Place(s, "Short", {-6.5f, 0.5f, 121})), {1, 1, 2});
        Box(onBorders(Place(s, "RightTwin", {4.5f, 0.5f, 20})), {1, 1, 40});  // a tie
        GameObject* turned = onBorders(Place(s, "Turned", {1.3f, 0.5f, 9}));
        turned->SetLocalRotation(Quaternion::Yaw(37));
        turned->SetLocalScale({1.7f, 1, 0.6f});
        Box(turned, {1, 1, 3});
        Ball(onBorders(Place(s, "Ball", {-1.1f, 0.4f, 14})), 0.7f);
        CapsuleCollider* capsule =
            onBorders(Place(s, "Capsule", {2.2f, 1, 27}))->AddComponent<CapsuleCollider>();
        Set(*capsule, "_radius", 0.6f);
        // Eighty balls make the second mask a crowded one. As they are out of reach, adding them
        // must not change any answer, which is what makes the two masks comparable.
        for (int i = 0; i < 80; ++i) {
            GameObject* food =
                Place(s, "Food", {0.1f * i, 100, 500.0f + i});  // out of the rays' way
            food->SetLayer(Layers::IndexOf("Food"));
            Ball(food, 0.5f);
        }
    });
    Steps(world, 2);
    const uint32_t few = Layers::Mask({"Border"});
    const uint32_t crowded = Layers::Mask({"Border", "Food"});
    const std::vector<Vector3> directions = {Vector3::Right(),
                                             Vector3::Left(),
                                             Vector3::Forward(),
                                             Vector3::Back(),
                                             Vector3(0.3f, 0, 1).Normalized(),
                                             Vector3(-1, 0.05f, 0.2f).Normalized()};
    // Across the track at every z, where pieces meet and where they end.
    std::vector<float> depths;
    for (float z = -2; z <= 44; z += 0.37f) depths.push_back(z);
    // The z where pieces begin, meet or end: the side boxes span 0 to 40, the row 40 to 80 and 80
    // to 120, the short piece 120 to 122. The nearest floats on either side are added, because a
    // rounding slip in choosing which colliders to test would show there first.
    for (float z : {0.0f, 40.0f, 80.0f, 120.0f, 122.0f}) {
        for (float d : {-1.0f, -0.03f, -0.01f, 0.0f, 0.01f, 0.03f, 1.0f}) depths.push_back(z + d);
        depths.push_back(std::nextafter(z, -1e9f));
        depths.push_back(std::nextafter(z, 1e9f));
    }
    for (float z = 41; z <= 125; z += 3.1f) depths.push_back(z);
    int hits = 0;
    auto compare = [&] {
        // About 198 depths, 5 starting points and 6 directions make nearly 6000 rays. Some start
        // inside a border: x -4.2 lies in the left box, which spans -5 to -4, and 4.7 in the right
        // one.
        for (float z : depths)
            for (float x : {-4.2f, -0.3f, 0.0f, 1.9f, 4.7f})
                for (const Vector3& d : directions) {
                    const Vector3 origin(x, 0.5f, z);
                    RaycastHit a, b;
                    const bool hitA = Physics::Raycast(origin, d, a, Physics::Infinity, few);
                    const bool hitB = Physics::Raycast(origin, d, b, Physics::Infinity, crowded);
                    ASSERT_EQ(hitA, hitB) << x << " " << z;
                    if (hitA) {
                        ++hits;
                        EXPECT_EQ(a.distance, b.distance);
                        EXPECT_EQ(a.normal, b.normal);
                        // Compares the pointers, so for the two boxes in the same place both ways
                        // must pick the same one, not merely the same distance.
                        EXPECT_EQ(a.collider, b.collider);
                    }
                    const std::vector<RaycastHit> all = Physics::RaycastAll(origin, d, 30, few);
                    const std::vector<RaycastHit> allCrowded =
                        Physics::RaycastAll(origin, d, 30, crowded);
                    ASSERT_EQ(all.size(), allCrowded.size());
                    for (size_t i = 0; i < all.size(); ++i) {
                        EXPECT_EQ(all[i].distance, allCrowded[i].distance);
                        EXPECT_EQ(all[i].collider, allCrowded[i].collider);
                    }
                }
    };
    compare();
    // Two masks that both miss also agree, so a minimum of hits shows that the comparison had
    // something to compare.
    EXPECT_GT(hits, 500);
    // A piece moved along the track is found where it went, and no longer where it was.
    RaycastHit moved;
    // Now spans z 29 to 31 behind the left box. Seen from x 0 the left box is in front of it, so
    // the second ray starts at -5.5, past that box. At z 30.9 it tests the piece close to its new
    // end.
    world.Scene().Find("Short")->SetPosition({-6.5f, 0.5f, 30});
    Steps(world, 1);
    EXPECT_FALSE(Physics::Raycast({0, 0.5f, 121}, Vector3::Left(), moved, Physics::Infinity, few));
    ASSERT_TRUE(Physics::Raycast({0, 0.5f, 30.9f}, Vector3::Left(), moved, Physics::Infinity, few));
    EXPECT_EQ(moved.collider->Owner().Name(), "Left");
    ASSERT_TRUE(
        Physics::Raycast({-5.5f, 0.5f, 30.9f}, Vector3::Left(), moved, Physics::Infinity, few));
    EXPECT_EQ(moved.collider->Owner().Name(), "Short");
    // The same rays once more, as the short piece now stands among colliders that were made before
    // it.
    compare();
    RaycastHit tie;
    ASSERT_TRUE(Physics::Raycast({0, 0.5f, 30}, Vector3::Right(), tie, Physics::Infinity, few));
    EXPECT_EQ(tie.collider->Owner().Name(), "Right") << "the older of two at the same distance";
}

TEST_F(PhysicsTest, RunsRepeatExactly) {
    auto run = [] {
        // Declared before the world, since the building function fills it. The pointers are used
        // only while the world lives; what leaves the function is a list of plain numbers.
        std::vector<GameObject*> pieces;
        TestWorld world([&](Scene& s) {
            Ground(s);
            for (int i = 0; i < 12; ++i) {
                // Each piece starts a little higher and further aside than the last, so they fall
                // at different times and can meet one another. Cubes and another mesh alternate,
                // to bring different shapes into contact.
                GameObject* o = Place(s, "Piece", {0.3f * i, 1.0f + 0.7f * i, 0.2f * i});
                MeshCollider* mesh = o->AddComponent<MeshCollider>();
                Set(*mesh, "_mesh", std::string(i % 2 ? "Food2" : "Cube"));
                o->AddComponent<RigidBody>()->AddImpulse({0.5f * (i % 3), 2, -0.3f * i});
                pieces.push_back(o);
            }
        });
        Steps(world, 120);
        std::vector<float> state;
        for (const GameObject* o : pieces)
            for (float f : {o->Position().x, o->Position().y, o->Position().z, o->Rotation().w})
                state.push_back(f);
        return state;
    };
    const std::vector<float> first = run();
    // Compared without tolerance, as a tiny difference in one contact would grow over 120 steps.
    EXPECT_EQ(run(), first);
    // The second number is the height of the first piece, which began at 1. Without this check,
    // two runs in which nothing moved would count as equal.
    EXPECT_NE(first[1], 1.0f) << "the pieces moved";
}

}  // namespace
