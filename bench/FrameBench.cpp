// Frame cost of the level as it is played: game logic and physics, no drawing. Every iteration
// times the same stretch of the same race: a seeded level plays the same way each time, so the
// state before the stretch is rebuilt, untimed, by playing the level again up to it.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/players/AutoplayInput.h"
#include "app/runner/GameComponents.h"
#include "platform/Engine.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/ConvexMeshes.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PairFilter.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

const std::string LevelPath = SNACK_ASSETS_DIR "/scenes/level.json";
constexpr uint64_t LevelSeed = 7;
// The race is busiest once most rows are laid out and the racers are in the thick of them:
// frames 1301 to 1600 are timed.
constexpr int WarmUpFrames = 1300;
constexpr int MeasuredFrames = 300;
// The stress scene: items are added after the level's first frames, then a few frames settle
// them before the timed ones.
constexpr uint64_t StressSeed = 11;
constexpr int StressSettleFrames = 10;
constexpr int StressMeasuredFrames = 20;

std::unique_ptr<Engine> StartLevel(uint64_t seed) {
    app::RegisterGameComponents();
    SetLogSink({});
    Random::Seed(seed);
    auto engine = std::make_unique<Engine>();
    engine->SetInputSource(std::make_unique<app::AutoplayInput>());
    engine->AddSceneFile(LevelPath);
    engine->LoadScene(0);
    return engine;
}

std::string Cores() {
    return std::to_string(std::thread::hardware_concurrency()) + " cores";
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Times the world's own work in each step (the sync, the simulation, writing back, finding
// contacts), leaving out the contact hooks the game runs after it.
class StepTimer : public PhysicsStepObserver {
public:
    void StepStarted() override { _start = Clock::now(); }
    void StepSimulated() override {
        seconds += SecondsSince(_start);
        ++steps;
    }
    double seconds = 0;
    int steps = 0;

private:
    Clock::time_point _start;
};

// Frames 1301-1600 of the level, logic and physics.
void BM_LevelFrame(benchmark::State& state) {
    double seconds = 0;
    int64_t steps = 0;
    for (auto _ : state) {
        std::unique_ptr<Engine> engine = StartLevel(LevelSeed);
        engine->RunFrames(WarmUpFrames);
        const int64_t stepsBefore = engine->PhysicsStepCount();
        const Clock::time_point start = Clock::now();
        engine->RunFrames(MeasuredFrames);
        const double elapsed = SecondsSince(start);
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        steps += engine->PhysicsStepCount() - stepsBefore;
    }
    const double frames = static_cast<double>(state.iterations()) * MeasuredFrames;
    state.counters["us_per_frame"] = seconds * 1e6 / frames;
    state.counters["steps_per_frame"] = static_cast<double>(steps) / frames;
    state.SetLabel(Cores() + ", per iteration " + std::to_string(MeasuredFrames) + " frames");
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

// The same frames played normally, timing only the world's physics steps inside them.
void BM_LevelPhysicsStep(benchmark::State& state) {
    StepTimer timer;
    for (auto _ : state) {
        std::unique_ptr<Engine> engine = StartLevel(LevelSeed);
        engine->RunFrames(WarmUpFrames);
        const double secondsBefore = timer.seconds;
        engine->ActiveScene()->Physics().SetStepObserver(&timer);
        engine->RunFrames(MeasuredFrames);
        engine->ActiveScene()->Physics().SetStepObserver(nullptr);
        state.SetIterationTime(timer.seconds - secondsBefore);
    }
    state.counters["us_per_step"] = timer.seconds * 1e6 / std::max(1, timer.steps);
    state.SetLabel(Cores() + ", per iteration " +
                   std::to_string(timer.steps / std::max<int64_t>(1, state.iterations())) +
                   " steps");
}
BENCHMARK(BM_LevelPhysicsStep)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

// The floor: a plain Bullet world holding what the engine's world holds at frame 1300 (the same
// shapes, scales, poses, masses and velocities, static, kinematic and dynamic alike), made with
// the engine's choices of broadphase, pair filter, solver and contact points, stepped in place
// for as many fixed steps as frames 1301-1600 hold. Before each step its bodies are driven as
// the game drove them at that step of the level (velocities set, kinematic bodies placed), so
// the racers run down the same stretch of track; food eaten and rows laid out meanwhile are not
// followed.

// A collider's shape as the engine makes it, before scaling.
struct ShapeRecipe {
    ShapeKind kind = ShapeKind::Box;
    Vector3 size = Vector3::One();  // a box's
    float radius = 0;               // a sphere's or a capsule's
    float height = 0;               // a capsule's, caps included
    std::string mesh;
    btVector3 scaling{1, 1, 1};
};

// A collider on its own in the world: static, or a trigger carried by a body.
struct StandaloneRecipe {
    ShapeRecipe shape;
    btTransform pose;
    int group = 0;
    int flags = 0;
    bool carried = false;
};

struct MemberRecipe {
    ShapeRecipe shape;
    btTransform frame;  // in the body's frame
};

struct BodyRecipe {
    std::vector<MemberRecipe> members;
    btTransform pose;
    float mass = 1;
    bool kinematic = false;
    btVector3 gravity{0, 0, 0};
    btVector3 angularFactor{1, 1, 1};
    btVector3 linearFactor{1, 1, 1};
    btVector3 velocity{0, 0, 0};
    btVector3 angularVelocity{0, 0, 0};
    int group = 0;
    btTransform local = btTransform::getIdentity();  // its centre of mass in its object's frame
};

// How the game drove one body at one step.
struct BodyDrive {
    btVector3 velocity{0, 0, 0};
    btVector3 angularVelocity{0, 0, 0};
    btTransform pose = btTransform::getIdentity();  // a kinematic body's
};

struct LevelBodies {
    std::vector<StandaloneRecipe> standalone;
    std::vector<BodyRecipe> bodies;
    size_t engineObjects = 0;                   // what the engine's world held
    std::vector<std::vector<BodyDrive>> steps;  // frames 1301-1600: each step, each body
};

btVector3 ToBullet(const Vector3& v) {
    return btVector3(v.x, v.y, v.z);
}

btTransform Pose(const Quaternion& q, const Vector3& p) {
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), ToBullet(p));
}

// Balls stay round and capsules keep round ends, as in the engine.
btVector3 ScalingFor(ShapeKind kind, const Vector3& lossy) {
    constexpr float MinimumScale = 1e-4f;
    const float x = std::max(std::fabs(lossy.x), MinimumScale);
    const float y = std::max(std::fabs(lossy.y), MinimumScale);
    const float z = std::max(std::fabs(lossy.z), MinimumScale);
    if (kind == ShapeKind::GroundPlane) return btVector3(1, 1, 1);
    if (kind == ShapeKind::Sphere) {
        const float m = std::max({x, y, z});
        return btVector3(m, m, m);
    }
    if (kind == ShapeKind::Capsule) {
        const float r = std::max(x, z);
        return btVector3(r, y, r);
    }
    return btVector3(x, y, z);
}

ShapeRecipe ShapeOf(const Collider& c) {
    ShapeRecipe s;
    s.kind = c.Kind();
    if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) s.size = box->Size();
    if (const auto* ball = dynamic_cast<const SphereCollider*>(&c)) s.radius = ball->Radius();
    if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
        s.radius = capsule->Radius();
        s.height = capsule->Height();
    }
    if (const auto* mesh = dynamic_cast<const MeshCollider*>(&c)) s.mesh = mesh->Mesh();
    s.scaling = ScalingFor(s.kind, c.Owner().LossyScale());
    return s;
}

bool Live(const Component& c) {
    return c.Enabled() && !c.Owner().IsDestroying() && c.Owner().ActiveInHierarchy();
}

int GroupOf(const GameObject& o) {
    return static_cast<int>(Layers::Bit(o.Layer()));
}

// What the engine's world would hold at the next step, read from the scene's components by the
// engine's rules: a collider under a live body is part of it (a trigger rides along on its own),
// one with no body is static, one under a switched-off body is out.
LevelBodies ReadBodies(const Scene& scene, std::vector<RigidBody*>& live) {
    LevelBodies level;
    for (RigidBody* b : scene.FindAll<RigidBody>())
        if (Live(*b)) live.push_back(b);
    std::vector<std::vector<const Collider*>> members(live.size());
    for (const Collider* c : scene.FindAll<Collider>()) {
        if (!Live(*c)) continue;
        const RigidBody* body = c->Kind() == ShapeKind::GroundPlane ? nullptr : c->AttachedBody();
        const auto home = std::find(live.begin(), live.end(), body);
        if (body && home == live.end()) continue;
        const GameObject& o = c->Owner();
        if (body && !c->IsTrigger()) {
            members[home - live.begin()].push_back(c);
            continue;
        }
        StandaloneRecipe s;
        s.shape = ShapeOf(*c);
        s.pose = Pose(o.Rotation(), o.TransformPoint(c->Center()));
        s.group = GroupOf(o);
        s.carried = body != nullptr;
        s.flags = s.carried ? btCollisionObject::CF_KINEMATIC_OBJECT
                            : btCollisionObject::CF_STATIC_OBJECT;
        if (c->IsTrigger()) s.flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        level.standalone.push_back(s);
    }
    for (size_t i = 0; i < live.size(); ++i) {
        const RigidBody& rb = *live[i];
        const GameObject& o = rb.Owner();
        const Quaternion inverse = o.Rotation().Inverse();
        BodyRecipe b;
        btVector3 middle(0, 0, 0);
        for (const Collider* c : members[i]) {
            const GameObject& mo = c->Owner();
            MemberRecipe m;
            m.shape = ShapeOf(*c);
            if (&mo == &o)
                m.frame = btTransform(btQuaternion::getIdentity(),
                                      ToBullet(c->Center().Scaled(o.LossyScale())));
            else
                m.frame = Pose(inverse * mo.Rotation(),
                               inverse * (mo.TransformPoint(c->Center()) - o.Position()));
            middle += m.frame.getOrigin();
            b.group |= GroupOf(mo);
            b.members.push_back(m);
        }
        btTransform local = btTransform::getIdentity();
        if (b.members.size() == 1) {
            local = b.members.front().frame;
        } else if (b.members.size() > 1) {
            middle /= static_cast<btScalar>(b.members.size());
            local.setOrigin(middle);
            for (MemberRecipe& m : b.members) m.frame.setOrigin(m.frame.getOrigin() - middle);
        }
        b.local = local;
        b.pose = Pose(o.Rotation(), o.Position()) * local;
        b.mass = rb.Mass();
        b.kinematic = rb.IsKinematic();
        b.gravity = btVector3(0, rb.UseGravity() && !b.kinematic ? PhysicsWorld::Gravity : 0, 0);
        b.angularFactor = btVector3(rb.FreezesRotationX() ? 0 : 1, rb.FreezesRotationY() ? 0 : 1,
                                    rb.FreezesRotationZ() ? 0 : 1);
        b.linearFactor = btVector3(rb.FreezesPositionX() ? 0 : 1, rb.FreezesPositionY() ? 0 : 1,
                                   rb.FreezesPositionZ() ? 0 : 1);
        if (!b.kinematic) {
            b.velocity = ToBullet(rb.Velocity()) * b.linearFactor;
            b.angularVelocity = ToBullet(rb.AngularVelocity()) * b.angularFactor;
        }
        level.bodies.push_back(b);
    }
    return level;
}

// Records, as each step starts (the game's step hooks have run), how the game drives the bodies
// of frame 1300; a body gone since keeps its last drive.
class DriveRecorder : public PhysicsStepObserver {
public:
    DriveRecorder(LevelBodies& level, const std::vector<RigidBody*>& bodies)
        : _level(level), _bodies(bodies.begin(), bodies.end()) {}
    void StepStarted() override {
        std::vector<BodyDrive> drives =
            _level.steps.empty() ? std::vector<BodyDrive>(_bodies.size()) : _level.steps.back();
        for (size_t i = 0; i < _bodies.size(); ++i) {
            const RigidBody* rb = _bodies[i].Get();
            if (!rb) continue;
            const BodyRecipe& recipe = _level.bodies[i];
            const GameObject& o = rb->Owner();
            drives[i].velocity = ToBullet(rb->Velocity()) * recipe.linearFactor;
            drives[i].angularVelocity = ToBullet(rb->AngularVelocity()) * recipe.angularFactor;
            drives[i].pose = Pose(o.Rotation(), o.Position()) * recipe.local;
        }
        _level.steps.push_back(std::move(drives));
    }
    void StepSimulated() override {}

private:
    LevelBodies& _level;
    std::vector<Ref<RigidBody>> _bodies;
};

// Plays the level to frame 1300 once, reads its bodies, then records how frames 1301-1600
// drive them.
const LevelBodies& LevelAtWarmUp() {
    static const LevelBodies level = [] {
        std::unique_ptr<Engine> engine = StartLevel(LevelSeed);
        engine->RunFrames(WarmUpFrames);
        Scene& scene = *engine->ActiveScene();
        std::vector<RigidBody*> bodies;
        LevelBodies read = ReadBodies(scene, bodies);
        scene.Physics().Sync();
        read.engineObjects = scene.Physics().CollisionObjectCount();
        DriveRecorder recorder(read, bodies);
        scene.Physics().SetStepObserver(&recorder);
        engine->RunFrames(MeasuredFrames);
        scene.Physics().SetStepObserver(nullptr);
        return read;
    }();
    return level;
}

class RawWorld {
public:
    explicit RawWorld(const LevelBodies& level);
    RawWorld(const RawWorld&) = delete;
    ~RawWorld();
    btDiscreteDynamicsWorld& World() { return *_world; }
    void Drive(const std::vector<BodyDrive>& drives);  // as the game drove the bodies

private:
    btCollisionShape* MakeShape(const ShapeRecipe& s);

    bullet::MovingPairsOnly _filter;
    std::vector<std::unique_ptr<btCollisionShape>> _shapes;
    std::vector<std::unique_ptr<btCollisionObject>> _objects;  // bodies too, in adding order
    std::vector<btRigidBody*> _bodies;                         // in the level's order
    std::vector<bool> _kinematic;
    std::unique_ptr<btDefaultCollisionConfiguration> _configuration;
    std::unique_ptr<btCollisionDispatcher> _dispatcher;
    std::unique_ptr<btDbvtBroadphase> _broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
    std::unique_ptr<btDiscreteDynamicsWorld> _world;
};

btCollisionShape* RawWorld::MakeShape(const ShapeRecipe& s) {
    std::unique_ptr<btCollisionShape> shape;
    switch (s.kind) {
        case ShapeKind::GroundPlane:
            shape = std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0);
            break;
        case ShapeKind::Box:
            shape = std::make_unique<btBoxShape>(
                btVector3(std::fabs(s.size.x), std::fabs(s.size.y), std::fabs(s.size.z)) * 0.5f);
            break;
        case ShapeKind::Sphere:
            shape = std::make_unique<btSphereShape>(std::fabs(s.radius));
            break;
        case ShapeKind::Capsule: {
            const float radius = std::fabs(s.radius);
            shape = std::make_unique<btCapsuleShape>(
                radius, std::max(0.0f, std::fabs(s.height) - 2 * radius));
            break;
        }
        case ShapeKind::ConvexMesh: {
            const std::vector<Vector3>* points = ConvexMeshes::Find(s.mesh);
            if (!points) points = ConvexMeshes::Find("Cube");
            auto hull = std::make_unique<btConvexHullShape>();
            for (const Vector3& p : *points) hull->addPoint(ToBullet(p), false);
            hull->recalcLocalAabb();
            shape = std::move(hull);
            break;
        }
    }
    if (s.kind != ShapeKind::GroundPlane) shape->setLocalScaling(s.scaling);
    _shapes.push_back(std::move(shape));
    return _shapes.back().get();
}

RawWorld::RawWorld(const LevelBodies& level) {
    _configuration = std::make_unique<btDefaultCollisionConfiguration>();
    _configuration->setPlaneConvexMultipointIterations(3, 3);
    _dispatcher = std::make_unique<btCollisionDispatcher>(_configuration.get());
    _broadphase = std::make_unique<btDbvtBroadphase>();
    _broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&_filter);
    _solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    _world = std::make_unique<btDiscreteDynamicsWorld>(_dispatcher.get(), _broadphase.get(),
                                                       _solver.get(), _configuration.get());
    _world->setGravity(btVector3(0, PhysicsWorld::Gravity, 0));
    _world->setForceUpdateAllAabbs(false);

    for (const StandaloneRecipe& s : level.standalone) {
        auto object = std::make_unique<btCollisionObject>();
        object->setFriction(0);
        object->setRestitution(0);
        object->setCollisionShape(MakeShape(s.shape));
        object->setCollisionFlags(s.flags);
        object->setWorldTransform(s.pose);
        object->setInterpolationWorldTransform(s.pose);
        _world->addCollisionObject(object.get(), s.group, -1);
        object->forceActivationState(s.carried ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        _objects.push_back(std::move(object));
    }
    for (const BodyRecipe& b : level.bodies) {
        btCollisionShape* shape = nullptr;
        if (b.members.empty()) {
            _shapes.push_back(std::make_unique<btEmptyShape>());
            shape = _shapes.back().get();
        } else if (b.members.size() == 1) {
            shape = MakeShape(b.members.front().shape);
        } else {
            auto compound =
                std::make_unique<btCompoundShape>(false, static_cast<int>(b.members.size()));
            for (const MemberRecipe& m : b.members)
                compound->addChildShape(m.frame, MakeShape(m.shape));
            _shapes.push_back(std::move(compound));
            shape = _shapes.back().get();
        }
        btVector3 inertia(0, 0, 0);
        const float mass = b.kinematic ? 0 : b.mass;
        if (!b.kinematic && !b.members.empty()) shape->calculateLocalInertia(mass, inertia);
        auto rigid = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, shape, inertia));
        if (b.kinematic) rigid->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
        rigid->setFlags(rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rigid->setFriction(0);
        rigid->setRestitution(0);
        rigid->setDamping(0, 0);
        rigid->setWorldTransform(b.pose);
        rigid->setInterpolationWorldTransform(b.pose);
        rigid->setGravity(b.gravity);
        rigid->setAngularFactor(b.angularFactor);
        rigid->setLinearFactor(b.linearFactor);
        rigid->setLinearVelocity(b.velocity);
        rigid->setAngularVelocity(b.angularVelocity);
        _world->addRigidBody(rigid.get(), b.group, b.members.empty() ? 0 : -1);
        rigid->forceActivationState(DISABLE_DEACTIVATION);
        _bodies.push_back(rigid.get());
        _kinematic.push_back(b.kinematic);
        _objects.push_back(std::move(rigid));
    }
}

void RawWorld::Drive(const std::vector<BodyDrive>& drives) {
    for (size_t i = 0; i < _bodies.size(); ++i) {
        if (_kinematic[i]) {
            _bodies[i]->setWorldTransform(drives[i].pose);
        } else {
            _bodies[i]->setLinearVelocity(drives[i].velocity);
            _bodies[i]->setAngularVelocity(drives[i].angularVelocity);
        }
    }
}

RawWorld::~RawWorld() {
    for (auto& object : _objects) _world->removeCollisionObject(object.get());
}

void BM_LevelRawBullet(benchmark::State& state) {
    const LevelBodies& level = LevelAtWarmUp();
    size_t objects = 0;
    double seconds = 0;
    for (auto _ : state) {
        RawWorld raw(level);
        objects = static_cast<size_t>(raw.World().getNumCollisionObjects());
        const Clock::time_point start = Clock::now();
        for (const std::vector<BodyDrive>& drives : level.steps) {
            raw.Drive(drives);
            raw.World().stepSimulation(Engine::PhysicsStepLength, 0);
        }
        const double elapsed = SecondsSince(start);
        state.SetIterationTime(elapsed);
        seconds += elapsed;
    }
    if (objects != level.engineObjects) {
        state.SkipWithError(("the plain world holds " + std::to_string(objects) +
                             " collision objects, the engine's " +
                             std::to_string(level.engineObjects))
                                .c_str());
        return;
    }
    state.counters["us_per_step"] = seconds * 1e6 /
                                    (static_cast<double>(state.iterations()) *
                                     static_cast<double>(std::max<size_t>(1, level.steps.size())));
    state.SetLabel(Cores() + ", per iteration " + std::to_string(level.steps.size()) + " steps, " +
                   std::to_string(objects) + " collision objects (" +
                   std::to_string(level.bodies.size()) + " bodies)");
}
BENCHMARK(BM_LevelRawBullet)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(100);

// The level with extra food items along the track, laid out after its first two frames.
std::unique_ptr<Engine> StartStressLevel(int items) {
    std::unique_ptr<Engine> engine = StartLevel(StressSeed);
    engine->RunFrames(2);
    Scene& scene = *engine->ActiveScene();
    const GameObject* food = scene.Find("Food");
    for (int i = 0; i < items; ++i) {
        const float x = -4 + 8.0f * static_cast<float>(i % 17) / 16.0f;
        const float z = 30 + 260.0f * static_cast<float>(i) / static_cast<float>(items);
        GameObject* copy = scene.Instantiate(*food, {x, 0, z}, Quaternion::Identity());
        copy->SetLocalScale({0.4f, 0.4f, 0.4f});
    }
    engine->RunFrames(StressSettleFrames);
    return engine;
}

void BM_StressFrame(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    double seconds = 0;
    for (auto _ : state) {
        std::unique_ptr<Engine> engine = StartStressLevel(items);
        const Clock::time_point start = Clock::now();
        engine->RunFrames(StressMeasuredFrames);
        const double elapsed = SecondsSince(start);
        state.SetIterationTime(elapsed);
        seconds += elapsed;
    }
    state.counters["us_per_frame"] =
        seconds * 1e6 / (static_cast<double>(state.iterations()) * StressMeasuredFrames);
    state.SetLabel(Cores() + ", " + std::to_string(items) + " extra items, per iteration " +
                   std::to_string(StressMeasuredFrames) + " frames");
}
// Fewer iterations where each takes long to build.
BENCHMARK(BM_StressFrame)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);
BENCHMARK(BM_StressFrame)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
