#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/physics/DynamicsWorld.h"
#include "platform/physics/RestingBroadphase.h"

using platform::bullet::DynamicsWorld;
using platform::bullet::RestingBroadphase;

namespace {

// A static object into a world, asleep: Bullet's own world takes it as any other object, the
// engine's is told that it rests.
void AddResting(btDiscreteDynamicsWorld& world, btCollisionObject& object, int group, int mask) {
    world.addCollisionObject(&object, group, mask);
    object.forceActivationState(ISLAND_SLEEPING);
}
void AddResting(DynamicsWorld& world, btCollisionObject& object, int group, int mask) {
    world.AddResting(&object, group, mask);
}

constexpr btScalar Step = 0.02f;

// One world and what it holds: balls dropped on a field of boxes, some of them triggers, a
// kinematic paddle sweeping through the balls with a trigger riding along, all on the ground;
// and, if asked, a pack of boxes laid into one another where the paddle sweeps, some of the
// field's boxes shifted each step. Every object carries its own number, so that two worlds
// built alike can be compared.
template <class World, class Broadphase = btDbvtBroadphase>
struct Rig {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    Broadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    World world{&dispatcher, &broadphase, &solver, &configuration};
    btStaticPlaneShape ground{btVector3(0, 1, 0), 0};
    btBoxShape box{btVector3(0.4f, 0.4f, 0.4f)};
    btSphereShape ball{0.5f};
    btBoxShape paddle{btVector3(0.3f, 1, 2)};
    std::vector<std::unique_ptr<btCollisionObject>> objects;  // by number
    btRigidBody* sweeper = nullptr;
    btCollisionObject* rider = nullptr;

    int boxes;
    int lateBoxes;  // laid at step 90 beside the grid, in its rows
    int packed;     // laid into one another, after the field
    int shifted;    // of the field's and the pack's boxes, moved each step

    explicit Rig(int boxes, int lateBoxes = 0, int packed = 0, int shifted = 0)
        : boxes(boxes), lateBoxes(lateBoxes), packed(packed), shifted(shifted) {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        AddStatic(ground, btVector3(0, 0, 0), false);
        for (int i = 0; i < boxes; ++i) AddBox(i);
        // A quarter apart in rows of 32, every eleventh a trigger.
        for (int i = 0; i < packed; ++i)
            AddStatic(box, btVector3(0.25f * (i % 32) - 4, 0.4f, 0.25f * (i / 32) - 1.5f),
                      i % 11 == 5);
        for (int i = 0; i < 12; ++i) AddBall(i);
        sweeper = Add<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &paddle));
        sweeper->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
        sweeper->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(-3, 1, 0)));
        world.addRigidBody(sweeper);
        sweeper->forceActivationState(DISABLE_DEACTIVATION);
        rider = Add<btCollisionObject>();
        rider->setCollisionShape(&ball);
        rider->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                 btCollisionObject::CF_NO_CONTACT_RESPONSE);
        world.addCollisionObject(rider, -1, -1);
        rider->forceActivationState(DISABLE_DEACTIVATION);
    }
    ~Rig() {
        for (auto& o : objects)
            if (o && o->getWorldArrayIndex() >= 0) world.removeCollisionObject(o.get());
    }

    template <class T, class... Args>
    T* Add(Args&&... args) {
        auto object = std::make_unique<T>(std::forward<Args>(args)...);
        object->setUserIndex(static_cast<int>(objects.size()));
        T* made = object.get();
        objects.push_back(std::move(object));
        return made;
    }
    void AddStatic(btCollisionShape& shape, const btVector3& at, bool trigger) {
        btCollisionObject* o = Add<btCollisionObject>();
        o->setCollisionShape(&shape);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                             (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        AddResting(world, *o, -1, -1);
    }
    // In rows of 40, 2 apart; every seventh a trigger.
    void AddBox(int i) {
        AddStatic(box, btVector3(2.0f * (i % 40) - 39, 0.4f, 2.0f * (i / 40) - 3), i % 7 == 3);
    }
    // Above the boxes near the paddle's sweep; every third may fall asleep.
    void AddBall(int i) {
        btVector3 inertia;
        ball.calculateLocalInertia(1, inertia);
        auto* b =
            Add<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(1, nullptr, &ball, inertia));
        b->setWorldTransform(btTransform(btQuaternion::getIdentity(),
                                         btVector3(0.9f * i - 5, 2 + 0.3f * i, 0.5f * (i % 3))));
        b->setLinearVelocity(btVector3(0.2f * (i % 4), 0, -0.3f));
        world.addRigidBody(b);
        if (i % 3 != 0) b->forceActivationState(DISABLE_DEACTIVATION);
    }

    // The paddle and its rider move each step; boxes go and come, a ball leaves and comes back.
    void Play(int step) {
        const btTransform at(btQuaternion(btVector3(0, 1, 0), 0.01f * step),
                             btVector3(-3 + 0.05f * step, 1, 0));
        sweeper->setWorldTransform(at);
        rider->setWorldTransform(at);
        if (step == 60)
            for (int n = 1; n < 120; n += 6) world.removeCollisionObject(objects[n].get());
        if (step == 90) {
            for (int i = 0; i < 8; ++i) AddStatic(box, btVector3(1.5f * i - 6, 0.4f, 0), false);
            for (int i = 0; i < lateBoxes; ++i) AddBox(boxes + i);
            AddBall(12);
        }
        if (step == 120) {
            auto* b = static_cast<btRigidBody*>(objects.back().get());
            world.removeRigidBody(b);
            world.addRigidBody(b);
        }
        for (int k = 0; k < shifted; ++k) {
            btCollisionObject& o = *objects[1 + (step * 7 + k * 13) % (boxes + packed)];
            if (o.getWorldArrayIndex() < 0) continue;
            btTransform t = o.getWorldTransform();
            t.getOrigin() += btVector3(0.1f * ((step + k) % 3) - 0.1f, 0, 0.07f);
            o.setWorldTransform(t);
            world.updateSingleAabb(&o);
        }
        world.stepSimulation(Step, 0);
    }
};

bool Same(const btVector3& a, const btVector3& b) {
    return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(btScalar)) == 0;
}

bool Same(const btTransform& a, const btTransform& b) {
    return Same(a.getOrigin(), b.getOrigin()) && Same(a.getBasis()[0], b.getBasis()[0]) &&
           Same(a.getBasis()[1], b.getBasis()[1]) && Same(a.getBasis()[2], b.getBasis()[2]);
}

bool Same(btScalar a, btScalar b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The first thing in which the two worlds differ, or nothing: their objects in order with
// everything a step reads or writes on them, their contact points in order, and rays' answers.
template <class A, class B>
std::string Difference(A& a, B& b) {
    const btCollisionObjectArray& oa = a.world.getCollisionObjectArray();
    const btCollisionObjectArray& ob = b.world.getCollisionObjectArray();
    if (oa.size() != ob.size()) return "object count";
    for (int i = 0; i < oa.size(); ++i) {
        const btCollisionObject& x = *oa[i];
        const btCollisionObject& y = *ob[i];
        const std::string at =
            "object " + std::to_string(i) + " (#" + std::to_string(x.getUserIndex()) + "): ";
        if (x.getUserIndex() != y.getUserIndex()) return at + "order";
        if (!Same(x.getWorldTransform(), y.getWorldTransform())) return at + "transform";
        if (!Same(x.getInterpolationWorldTransform(), y.getInterpolationWorldTransform()))
            return at + "interpolation transform";
        if (x.getActivationState() != y.getActivationState()) return at + "activation";
        if (x.getIslandTag() != y.getIslandTag()) return at + "island";
        if (x.getCompanionId() != y.getCompanionId()) return at + "companion";
        if (!Same(x.getHitFraction(), y.getHitFraction())) return at + "hit fraction";
        if (!Same(x.getBroadphaseHandle()->m_aabbMin, y.getBroadphaseHandle()->m_aabbMin) ||
            !Same(x.getBroadphaseHandle()->m_aabbMax, y.getBroadphaseHandle()->m_aabbMax))
            return at + "bounds";
        if (const btRigidBody* rx = btRigidBody::upcast(&x)) {
            const btRigidBody* ry = btRigidBody::upcast(&y);
            if (!Same(rx->getLinearVelocity(), ry->getLinearVelocity()) ||
                !Same(rx->getAngularVelocity(), ry->getAngularVelocity()))
                return at + "velocity";
        }
    }
    if (a.dispatcher.getNumManifolds() != b.dispatcher.getNumManifolds()) return "manifold count";
    for (int m = 0; m < a.dispatcher.getNumManifolds(); ++m) {
        const btPersistentManifold& x = *a.dispatcher.getManifoldByIndexInternal(m);
        const btPersistentManifold& y = *b.dispatcher.getManifoldByIndexInternal(m);
        const std::string at = "manifold " + std::to_string(m) + ": ";
        if (x.getBody0()->getUserIndex() != y.getBody0()->getUserIndex() ||
            x.getBody1()->getUserIndex() != y.getBody1()->getUserIndex())
            return at + "bodies";
        if (x.getNumContacts() != y.getNumContacts()) return at + "contact count";
        for (int c = 0; c < x.getNumContacts(); ++c) {
            const btManifoldPoint& p = x.getContactPoint(c);
            const btManifoldPoint& q = y.getContactPoint(c);
            if (!Same(p.m_positionWorldOnB, q.m_positionWorldOnB) ||
                !Same(p.m_normalWorldOnB, q.m_normalWorldOnB) ||
                !Same(p.m_distance1, q.m_distance1) ||
                !Same(p.m_appliedImpulse, q.m_appliedImpulse))
                return at + "contact " + std::to_string(c);
        }
    }
    for (int r = 0; r < 8; ++r) {
        const btVector3 from(-8 + 2.1f * r, 5, 0.3f * r - 1);
        const btVector3 to = from + btVector3(0.5f, -10, 0.2f * r);
        btCollisionWorld::ClosestRayResultCallback x(from, to), y(from, to);
        a.world.rayTest(from, to, x);
        b.world.rayTest(from, to, y);
        const std::string at = "ray " + std::to_string(r) + ": ";
        if (x.hasHit() != y.hasHit()) return at + "hit";
        if (x.hasHit() &&
            (x.m_collisionObject->getUserIndex() != y.m_collisionObject->getUserIndex() ||
             !Same(x.m_closestHitFraction, y.m_closestHitFraction) ||
             !Same(x.m_hitNormalWorld, y.m_hitNormalWorld)))
            return at + "answer";
    }
    return "";
}

struct WorldCase {
    const char* name;
    int boxes;
    int lateBoxes;
    int bulletFixedUpdates;  // Bullet's share of its fixed tree reworked a step, in percent
    int balances;            // times the engine's world builds its tree of still objects again
};

// Bullet's world walks every object each step; the engine's only those that are not resting.
// With a level's few hundred colliders Bullet's own world is the reference as it comes; with
// thousands, it reworks its tree of still objects by one pass a step, as the engine's does, and
// builds that tree again when the engine's does: once the boxes are in, and once 200 more came.
TEST(DynamicsWorld, StepsBitForBitAsBulletsOwnWorld) {
    const WorldCase cases[] = {{"as many as a level", 300, 0, 1, 0},
                               {"thousands", 1500, 200, 0, 2}};
    for (const WorldCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig<btDiscreteDynamicsWorld> bullet(c.boxes, c.lateBoxes);
        bullet.broadphase.m_fupdates = c.bulletFixedUpdates;
        Rig<DynamicsWorld> engine(c.boxes, c.lateBoxes);
        EXPECT_EQ(engine.world.MoverCount(), 14u) << "12 balls, the paddle and its rider";
        int balanced = 0;
        for (int step = 0; step < 180; ++step) {
            bullet.Play(step);
            engine.Play(step);
            // Nothing looks into the tree between the engine's build, right after the step's
            // pairs are found, and the end of the step.
            for (; balanced < engine.world.Balances(); ++balanced)
                DynamicsWorld::BalanceTree(bullet.broadphase.m_sets[1]);
            const std::string difference = Difference(bullet, engine);
            ASSERT_EQ(difference, "") << "after step " << step;
        }
        EXPECT_EQ(engine.world.Balances(), c.balances);
        EXPECT_EQ(engine.world.MoverCount(), 15u) << "a ball came";
        int touching = 0, asleep = 0;
        for (int m = 0; m < engine.dispatcher.getNumManifolds(); ++m)
            touching += engine.dispatcher.getManifoldByIndexInternal(m)->getNumContacts() > 0;
        for (int i = 0; i < engine.world.getNumCollisionObjects(); ++i) {
            const btCollisionObject* o = engine.world.getCollisionObjectArray()[i];
            asleep += !o->isStaticObject() && o->getActivationState() == ISLAND_SLEEPING;
        }
        EXPECT_GT(touching, 10) << "the balls lie on the boxes and the ground";
        EXPECT_GT(asleep, 0) << "balls that may sleep fell asleep";
    }
}

// Every ball whose box meets a box of the field, or the ground, has its pair with it, through
// each rebuild of the tree of still objects; those taken away are gone from rays.
TEST(DynamicsWorld, ATreeBuiltAgainStillFindsEveryPairAndLetsItsLeavesGo) {
    Rig<DynamicsWorld> engine(1500, 200);
    int boxesMet = 0;  // pairs of a ball and a box of the field, over the steps looked at
    auto expectEveryPair = [&](int step) {
        btOverlappingPairCache& pairs = *engine.broadphase.getOverlappingPairCache();
        int met = 0;
        for (const auto& a : engine.objects) {
            const btRigidBody* ball = btRigidBody::upcast(a.get());
            if (!ball || ball->isStaticOrKinematicObject() || ball->getWorldArrayIndex() < 0)
                continue;
            const btBroadphaseProxy* p = ball->getBroadphaseHandle();
            for (const auto& b : engine.objects) {
                if (!b->isStaticObject() || b->getWorldArrayIndex() < 0) continue;
                btBroadphaseProxy* q = b->getBroadphaseHandle();
                if (!TestAabbAgainstAabb2(p->m_aabbMin, p->m_aabbMax, q->m_aabbMin, q->m_aabbMax))
                    continue;
                ++met;
                ASSERT_TRUE(pairs.findPair(const_cast<btBroadphaseProxy*>(p), q))
                    << "ball #" << ball->getUserIndex() << " and #" << b->getUserIndex()
                    << " after step " << step;
            }
        }
        EXPECT_GE(met, 12) << "every ball meets the ground at least, after step " << step;
        boxesMet += met - 12;
    };
    for (int step = 0; step < 180; ++step) {
        engine.Play(step);
        if (step % 15 == 0) {
            ASSERT_NO_FATAL_FAILURE(expectEveryPair(step));
        }
    }
    ASSERT_EQ(engine.world.Balances(), 2);
    EXPECT_GT(boxesMet, 12) << "the balls lie on the boxes";
    const btDbvt& fixed = engine.broadphase.m_sets[1];
    EXPECT_LE(fixed.maxdepth(fixed.m_root), 24) << fixed.m_leaves << " leaves, balanced";
    // All the field's boxes go at once; rays down onto the field then meet the ground only.
    for (int n = 1; n <= 1500 + 8 + 200; ++n) {
        btCollisionObject* o = engine.objects[n].get();
        if (o->isStaticObject() && o->getWorldArrayIndex() >= 0)
            engine.world.removeCollisionObject(o);
    }
    for (int step = 180; step < 200; ++step) engine.Play(step);
    for (int r = 0; r < 40; ++r) {
        const btVector3 from(2.0f * r - 39, 5, 20.5f), to(2.0f * r - 39, -5, 20.5f);
        btCollisionWorld::ClosestRayResultCallback hit(from, to);
        engine.world.rayTest(from, to, hit);
        ASSERT_TRUE(hit.hasHit()) << r;
        EXPECT_EQ(hit.m_collisionObject->getUserIndex(), 0) << "the ground, at x " << from.x();
    }
}

// The first thing in which two broadphases' pairs differ, or nothing: the pairs held, in order,
// and where the next look at old pairs begins.
std::string PairsDifference(const btDbvtBroadphase& a, const btDbvtBroadphase& b) {
    const btBroadphasePairArray& x = a.m_paircache->getOverlappingPairArray();
    const btBroadphasePairArray& y = b.m_paircache->getOverlappingPairArray();
    if (x.size() != y.size()) return "pair count";
    for (int i = 0; i < x.size(); ++i)
        if (x[i].m_pProxy0->m_uniqueId != y[i].m_pProxy0->m_uniqueId ||
            x[i].m_pProxy1->m_uniqueId != y[i].m_pProxy1->m_uniqueId)
            return "pair " + std::to_string(i);
    if (a.m_cid != b.m_cid) return "cleanup place";
    return "";
}

// Bullet's broadphase with the engine's pair filter.
struct FilteredBroadphase : btDbvtBroadphase {
    FilteredBroadphase() { m_paircache->setOverlapFilterCallback(&filter); }
    platform::bullet::MovingPairsOnly filter;
};

// The resting broadphase finds what Bullet's finds, in its order, and its pair cache keeps and
// lets go of pairs as Bullet's does: a paddle and shifted boxes move through a pack of boxes laid
// into one another, triggers among them, in a field of a few hundred or of thousands.
TEST(RestingBroadphase, StepsBitForBitAsBulletsBroadphase) {
    for (const int boxes : {300, 1500}) {
        SCOPED_TRACE(std::to_string(boxes) + " boxes");
        Rig<btDiscreteDynamicsWorld, FilteredBroadphase> bullet(boxes, 40, 400, 6);
        Rig<btDiscreteDynamicsWorld, RestingBroadphase> engine(boxes, 40, 400, 6);
        int mostPairs = 0;
        for (int step = 0; step < 180; ++step) {
            bullet.Play(step);
            engine.Play(step);
            const std::string difference = Difference(bullet, engine);
            ASSERT_EQ(difference, "") << "after step " << step;
            ASSERT_EQ(PairsDifference(bullet.broadphase, engine.broadphase), "")
                << "after step " << step;
            mostPairs =
                std::max(mostPairs, engine.broadphase.m_paircache->getNumOverlappingPairs());
        }
        EXPECT_GT(mostPairs, 20) << "balls and the paddle's trigger among the boxes";
    }
}

// Proxies straight into a broadphase, for its counts of pairs at their edge: the number of pairs
// a step looked at decides how many old ones are looked at again, and the resting broadphase's
// count stops where that no longer changes anything.
template <class Broadphase>
struct Pack {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    Broadphase broadphase;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    btCollisionObject& Add(int flags, const btVector3& middle, btScalar half) {
        objects.push_back(std::make_unique<btCollisionObject>());
        btCollisionObject& o = *objects.back();
        o.setCollisionFlags(flags);
        const btVector3 extent(half, half, half);
        o.setBroadphaseHandle(broadphase.createProxy(middle - extent, middle + extent,
                                                     BOX_SHAPE_PROXYTYPE, &o, -1, -1, &dispatcher));
        return o;
    }
    void Move(btCollisionObject& o, const btVector3& middle, btScalar half) {
        const btVector3 extent(half, half, half);
        broadphase.setAabb(o.getBroadphaseHandle(), middle - extent, middle + extent, &dispatcher);
    }
    ~Pack() {
        for (auto& o : objects) broadphase.destroyProxy(o->getBroadphaseHandle(), &dispatcher);
    }
};

// A fast body runs down a long pack of static boxes and leaves old pairs behind it; a large
// static box shifts over the pack after it each step, meeting more boxes than there are pairs.
TEST(RestingBroadphase, LetsOldPairsGoAsBulletsBroadphaseDoes) {
    Pack<FilteredBroadphase> bullet;
    Pack<RestingBroadphase> engine;
    auto lay = [](auto& pack) {
        for (int i = 0; i < 1200; ++i)
            pack.Add(btCollisionObject::CF_STATIC_OBJECT,
                     btVector3(0.5f * (i / 6), 0, 0.5f * (i % 6)), 0.3f);
        pack.Add(0, btVector3(0, 0, 1.25f), 1.5f);                                  // the body
        pack.Add(btCollisionObject::CF_STATIC_OBJECT, btVector3(50, 0, 1.25f), 3);  // the shifter
    };
    lay(bullet);
    lay(engine);
    int stale = 0;  // old pairs left at a step's end, over the steps
    for (int step = 0; step < 120; ++step) {
        auto play = [step](auto& pack) {
            pack.Move(*pack.objects[1200], btVector3(0.9f * step, 0, 1.25f), 1.5f);
            pack.Move(*pack.objects[1201], btVector3(50 + 0.2f * (step % 5), 0, 1.25f), 3);
            pack.broadphase.calculateOverlappingPairs(&pack.dispatcher);
        };
        play(bullet);
        play(engine);
        ASSERT_EQ(PairsDifference(bullet.broadphase, engine.broadphase), "")
            << "after step " << step;
        const btBroadphasePairArray& x = engine.broadphase.m_paircache->getOverlappingPairArray();
        for (int i = 0; i < x.size(); ++i)
            stale += !TestAabbAgainstAabb2(x[i].m_pProxy0->m_aabbMin, x[i].m_pProxy0->m_aabbMax,
                                           x[i].m_pProxy1->m_aabbMin, x[i].m_pProxy1->m_aabbMax);
    }
    EXPECT_GT(stale, 20) << "old pairs wait their turn to go";
}

}  // namespace
