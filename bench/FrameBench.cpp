// Frame cost of the level as it is played: game logic and physics, no drawing unless a variant
// says so. Every iteration times the same stretch of the same race: a seeded level plays the same
// way each time, so the state before the stretch is rebuilt, untimed, by playing the level again
// up to it. The player's finger is a recorded input script, replayed: the built-in autoplay
// finger is test input, not game, and its cost is timed on its own.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "app/players/AutoplayInput.h"
#include "app/players/Recorder.h"
#include "app/runner/GameComponents.h"
#include "level/FoodController.h"
#include "level/LevelController.h"
#include "platform/Engine.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/ConvexMeshes.h"
#include "platform/physics/DynamicsWorld.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PairFilter.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/OffscreenContext.h"
#include "platform/render/Renderer.h"
#include "platform/scenefile/SceneFile.h"
#include "racers/PlayerController.h"

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

const std::string LevelPath = SNACK_ASSETS_DIR "/scenes/level.json";
constexpr uint64_t LevelSeed = 7;
// The race is busiest once most rows are laid out and the racers are in the thick of them:
// frames 1301 to 1600 are timed.
constexpr int WarmUpFrames = 1300;
constexpr int MeasuredFrames = 300;
// The many-items frames: the items are laid in the racers' path a few frames before the timed
// ones, so that they have taken their colours and rest when the timing starts.
constexpr int ItemsAddedAtFrame = 1290;
// The drawn variant draws fewer frames: software drawing of every item is slow.
constexpr int DrawnFrames = 10;
constexpr int DrawWidth = 390;
constexpr int DrawHeight = 844;

std::string Cores() {
    return std::to_string(std::thread::hardware_concurrency()) + " cores";
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The level, with the given finger; `first`, when given, adds its components ahead of the
// scene file's, so that their hooks run first in each kind.
using FirstObjects = void (*)(Scene&);
std::unique_ptr<Engine> NewEngine() {
    app::RegisterGameComponents();
    SetLogSink({});
    Random::Seed(LevelSeed);
    return std::make_unique<Engine>();
}

void LoadLevel(Engine& engine, FirstObjects first = nullptr) {
    if (first)
        engine.AddScene(LevelPath, [first](Scene& scene) {
            first(scene);
            BuildSceneFromFile(scene, LevelPath);
        });
    else
        engine.AddSceneFile(LevelPath);
    engine.LoadScene(0);
}

std::unique_ptr<Engine> StartLevel(std::unique_ptr<InputSource> input,
                                   FirstObjects first = nullptr) {
    std::unique_ptr<Engine> engine = NewEngine();
    engine->SetInputSource(std::move(input));
    LoadLevel(*engine, first);
    return engine;
}

std::vector<const game::PlayerController*> Racers(const Scene& scene) {
    std::vector<const game::PlayerController*> racers;
    for (const game::PlayerController* p : scene.FindAll<game::PlayerController>())
        racers.push_back(p);
    return racers;
}

// Where every body stands, to the bit, and how many items are left: two runs that end in the
// same state played the same race.
std::string RaceState(const Engine& engine) {
    std::string state = std::to_string(engine.PhysicsStepCount()) + " steps, " +
                        std::to_string(game::FoodController::GetAllFoods().size()) + " items";
    char number[64];
    for (const RigidBody* b : engine.ActiveScene()->FindAll<RigidBody>()) {
        const Vector3 p = b->Owner().Position();
        std::snprintf(number, sizeof number, " %a,%a,%a", p.x, p.y, p.z);
        state += number;
    }
    return state;
}

// The autoplay finger's race to frame 1600, recorded as an input script, and what the racers did
// from frame 1290 on: where they ran, and the size of the first of them.
struct RecordedRace {
    std::string script;
    std::string endState;
    float zFrom = 0;           // the hindmost racer's at frame 1290
    float zTo = 0;             // the leader's at frame 1600
    float xFrom = 0, xTo = 0;  // the racers' widest reach across the track in those frames
    float racerSize = 1;       // the first racer's at frame 1290, the eat test's measure
};

// Made before any other engine is: two engines at once would share the game's scene-wide state.
// Every benchmark asks for it before it starts its own.
const RecordedRace& Recorded() {
    static const RecordedRace race = [] {
        RecordedRace r;
        std::unique_ptr<Engine> engine = NewEngine();
        // The recorder reads the engine's frame times; the engine takes the recorder.
        auto recorder = std::make_unique<app::Recorder>(std::make_unique<app::AutoplayInput>(),
                                                        *engine, LevelSeed, false);
        app::Recorder* recording = recorder.get();
        engine->SetInputSource(std::move(recorder));
        LoadLevel(*engine);
        engine->RunFrames(ItemsAddedAtFrame);
        for (const Ref<game::PlayerController>& first : game::PlayerController::Players())
            if (first) {
                r.racerSize = first->Owner().LocalScale().z;
                break;
            }
        const std::vector<const game::PlayerController*> racers = Racers(*engine->ActiveScene());
        r.zFrom = 1e9f;
        r.xFrom = 1e9f;
        r.xTo = -1e9f;
        for (const game::PlayerController* p : racers)
            r.zFrom = std::min(r.zFrom, p->Owner().Position().z);
        while (engine->FrameCount() < WarmUpFrames + MeasuredFrames) {
            engine->RunFrame(Engine::DefaultFrameTime);
            for (const game::PlayerController* p : Racers(*engine->ActiveScene())) {
                const Vector3 at = p->Owner().Position();
                r.zTo = std::max(r.zTo, at.z);
                r.xFrom = std::min(r.xFrom, at.x);
                r.xTo = std::max(r.xTo, at.x);
            }
        }
        r.script = recording->ScriptText();
        r.endState = RaceState(*engine);
        return r;
    }();
    return race;
}

std::unique_ptr<InputSource> Replay() {
    return ScriptedInput::FromText(Recorded().script, "recorded.json");
}

// A replay that has left the recorded race times something else.
bool PlayedAsRecorded(benchmark::State& state, const Engine& engine) {
    if (RaceState(engine) == Recorded().endState) return true;
    state.SkipWithError("the replayed race ended elsewhere than the recorded one");
    return false;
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

// Frames 1301-1600 of the level, logic and physics, the player's finger replayed.
void BM_LevelFrame(benchmark::State& state) {
    Recorded();
    double seconds = 0;
    int64_t steps = 0;
    for (auto _ : state) {
        std::unique_ptr<Engine> engine = StartLevel(Replay());
        engine->RunFrames(WarmUpFrames);
        const int64_t stepsBefore = engine->PhysicsStepCount();
        const Clock::time_point start = Clock::now();
        engine->RunFrames(MeasuredFrames);
        const double elapsed = SecondsSince(start);
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        steps += engine->PhysicsStepCount() - stepsBefore;
        if (!PlayedAsRecorded(state, *engine)) return;
    }
    const double frames = static_cast<double>(state.iterations()) * MeasuredFrames;
    state.counters["us_per_frame"] = seconds * 1e6 / frames;
    state.counters["steps_per_frame"] = static_cast<double>(steps) / frames;
    state.SetLabel(Cores() + ", per iteration " + std::to_string(MeasuredFrames) +
                   " frames, recorded input replayed");
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

// The autoplay finger alone, in the same frames: what its sampling costs each frame.
class TimedFinger : public InputSource {
public:
    void Sample(int64_t frame, double time, PointerState& state) override {
        const Clock::time_point start = Clock::now();
        _finger.Sample(frame, time, state);
        if (timing) seconds += SecondsSince(start);
    }
    int ScreenWidth() const override { return _finger.ScreenWidth(); }
    int ScreenHeight() const override { return _finger.ScreenHeight(); }
    bool timing = false;
    double seconds = 0;

private:
    app::AutoplayInput _finger;
};

void BM_AutoplayFinger(benchmark::State& state) {
    const RecordedRace& recorded = Recorded();
    double seconds = 0;
    for (auto _ : state) {
        auto finger = std::make_unique<TimedFinger>();
        TimedFinger* timed = finger.get();
        std::unique_ptr<Engine> engine = StartLevel(std::move(finger));
        engine->RunFrames(WarmUpFrames);
        timed->timing = true;
        engine->RunFrames(MeasuredFrames);
        state.SetIterationTime(timed->seconds);
        seconds += timed->seconds;
        if (RaceState(*engine) != recorded.endState) {
            state.SkipWithError("the autoplay finger played another race than the recorded one");
            return;
        }
    }
    state.counters["us_per_frame"] =
        seconds * 1e6 / (static_cast<double>(state.iterations()) * MeasuredFrames);
    state.SetLabel(Cores() + ", per iteration " + std::to_string(MeasuredFrames) +
                   " frames: the finger's sampling only");
}
BENCHMARK(BM_AutoplayFinger)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

// The racers' border rays bring the world up to date before each step: the step's own sync then
// finds little to do. This component's physics-step hook runs ahead of the game's and times that
// sync in its place; it marks the world out of date again, so that the game's rays still see what
// the hooks before them move, as they do without it.
class SyncClock : public Component {
public:
    void PhysicsStep() override {
        if (!timing) return;
        PhysicsWorld& world = PhysicsWorld::Of(GetScene());
        const Clock::time_point start = Clock::now();
        world.Sync();
        seconds += SecondsSince(start);
        world.FrameBegins();
    }
    static inline bool timing = false;
    static inline double seconds = 0;
};

void AddSyncClock(Scene& scene) {
    scene.CreateObject("SyncClock")->AddComponent<SyncClock>();
}

// The same frames played normally, timing the world's physics steps inside them and the sync
// each needs before it.
void BM_LevelPhysicsStep(benchmark::State& state) {
    Recorded();
    StepTimer timer;
    SyncClock::seconds = 0;
    for (auto _ : state) {
        std::unique_ptr<Engine> engine = StartLevel(Replay(), AddSyncClock);
        engine->RunFrames(WarmUpFrames);
        const double before = timer.seconds + SyncClock::seconds;
        PhysicsWorld::Of(*engine->ActiveScene()).SetStepObserver(&timer);
        SyncClock::timing = true;
        engine->RunFrames(MeasuredFrames);
        SyncClock::timing = false;
        PhysicsWorld::Of(*engine->ActiveScene()).SetStepObserver(nullptr);
        state.SetIterationTime(timer.seconds + SyncClock::seconds - before);
        if (!PlayedAsRecorded(state, *engine)) return;
    }
    const double steps = std::max(1, timer.steps);
    state.counters["us_per_step"] = (timer.seconds + SyncClock::seconds) * 1e6 / steps;
    state.counters["us_sync_before_step"] = SyncClock::seconds * 1e6 / steps;
    state.counters["us_step_alone"] = timer.seconds * 1e6 / steps;
    state.SetLabel(Cores() + ", per iteration " +
                   std::to_string(timer.steps / std::max<int64_t>(1, state.iterations())) +
                   " steps, each with the sync before it");
}
BENCHMARK(BM_LevelPhysicsStep)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

// The floor: a plain Bullet world holding what the engine's world holds at frame 1300 (the same
// shapes, scales, poses, masses and velocities, static, kinematic and dynamic alike), made with
// the engine's choices of broadphase, pair filter, solver and contact points, stepped in place
// for as many fixed steps as frames 1301-1600 hold. Before each step its bodies are driven as
// the game drove them at that step of the level (velocities set, kinematic bodies placed), so
// the racers run down the same stretch of track, and what the level removed or added before that
// step (food eaten, rows laid out, pieces thrown and landed) is removed from it or added to it
// too: at every step both worlds hold the same objects.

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

// One object of the plain world, by its recipe; the plain world makes them all before it steps,
// in this order: frame 1300's standalone colliders, its bodies, then each one the level added.
struct ObjectRecipe {
    bool body = false;
    size_t recipe = 0;  // into LevelBodies::standalone or ::bodies
};

struct LevelBodies {
    std::vector<StandaloneRecipe> standalone;  // frame 1300's, then those added, in order
    std::vector<BodyRecipe> bodies;            // the same; a body's drive has its place here
    std::vector<ObjectRecipe> objects;         // the plain world's objects, as it makes them
    size_t objectsAtStart = 0;
    size_t bodiesAtStart = 0;
    size_t engineObjects = 0;                   // what the engine's world held at frame 1300
    std::vector<std::vector<BodyDrive>> steps;  // frames 1301-1600: each step, each body so far
    // Before each step, what the level had removed and added since the last, as indexes into
    // the plain world's objects.
    std::vector<std::vector<size_t>> removals;
    std::vector<std::vector<size_t>> additions;
    size_t stepsHeldOtherwise = 0;  // steps at which the engine's world held another count
    static size_t Count(const std::vector<std::vector<size_t>>& lists) {
        size_t n = 0;
        for (const std::vector<size_t>& l : lists) n += l.size();
        return n;
    }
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

// Where the engine's rules put a collider: under a live body it is part of it (a trigger rides
// along on its own), with no body it is static, under a switched-off body it is out.
enum class Home { Out, Member, Standalone };
Home HomeOf(const Collider& c, const RigidBody*& body) {
    body = nullptr;
    if (!Live(c)) return Home::Out;
    body = c.Kind() == ShapeKind::GroundPlane ? nullptr : c.AttachedBody();
    if (body && !Live(*body)) return Home::Out;
    return body && !c.IsTrigger() ? Home::Member : Home::Standalone;
}

StandaloneRecipe StandaloneOf(const Collider& c, bool carried) {
    const GameObject& o = c.Owner();
    StandaloneRecipe s;
    s.shape = ShapeOf(c);
    s.pose = Pose(o.Rotation(), o.TransformPoint(c.Center()));
    s.group = GroupOf(o);
    s.carried = carried;
    s.flags =
        carried ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.IsTrigger()) s.flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    return s;
}

BodyRecipe BodyOf(const RigidBody& rb, const std::vector<const Collider*>& members);

// What the engine's world would hold at the next step, read from the scene's components by the
// engine's rules.
LevelBodies ReadBodies(const Scene& scene, std::vector<RigidBody*>& live,
                       std::vector<const Collider*>& standalone) {
    LevelBodies level;
    for (RigidBody* b : scene.FindAll<RigidBody>())
        if (Live(*b)) live.push_back(b);
    std::vector<std::vector<const Collider*>> members(live.size());
    for (const Collider* c : scene.FindAll<Collider>()) {
        const RigidBody* body = nullptr;
        const Home home = HomeOf(*c, body);
        if (home == Home::Member)
            members[std::find(live.begin(), live.end(), body) - live.begin()].push_back(c);
        if (home != Home::Standalone) continue;
        level.objects.push_back({false, level.standalone.size()});
        level.standalone.push_back(StandaloneOf(*c, body != nullptr));
        standalone.push_back(c);
    }
    for (size_t i = 0; i < live.size(); ++i) {
        level.objects.push_back({true, level.bodies.size()});
        level.bodies.push_back(BodyOf(*live[i], members[i]));
    }
    level.objectsAtStart = level.objects.size();
    level.bodiesAtStart = level.bodies.size();
    return level;
}

BodyRecipe BodyOf(const RigidBody& rb, const std::vector<const Collider*>& members) {
    {
        const GameObject& o = rb.Owner();
        const Quaternion inverse = o.Rotation().Inverse();
        BodyRecipe b;
        btVector3 middle(0, 0, 0);
        for (const Collider* c : members) {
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
        return b;
    }
}

// Records, as each step starts (the game's step hooks have run), how the game drives the bodies,
// and which colliders and bodies the level has removed and added since the last step; a body gone
// since keeps its last drive. It brings the world up to date first, as the step is about to, so
// that it can check that both worlds hold as many objects.
class DriveRecorder : public PhysicsStepObserver {
public:
    DriveRecorder(Scene& scene, LevelBodies& level, const std::vector<RigidBody*>& bodies,
                  const std::vector<const Collider*>& standalone)
        : _scene(scene), _level(level) {
        for (const Collider* c : standalone) Track(const_cast<Collider*>(c));
        for (RigidBody* b : bodies) {
            Track(b);
            _bodies.emplace_back(b);
        }
        for (const Collider* c : _scene.FindAll<Collider>()) {
            const RigidBody* body = nullptr;
            if (HomeOf(*c, body) == Home::Member) Know(const_cast<Collider*>(c));
        }
    }
    void StepStarted() override {
        PhysicsWorld& world = PhysicsWorld::Of(_scene);
        world.Sync();
        std::vector<size_t> removed;
        for (size_t i = 0; i < _objects.size(); ++i)
            if (Gone(i)) removed.push_back(i);
        _level.removals.push_back(std::move(removed));
        _level.additions.push_back(Added());
        size_t held = 0;
        for (size_t i = 0; i < _objects.size(); ++i) held += !_gone[i];
        if (held != world.CollisionObjectCount()) ++_level.stepsHeldOtherwise;

        std::vector<BodyDrive> drives =
            _level.steps.empty() ? std::vector<BodyDrive>() : _level.steps.back();
        drives.resize(_bodies.size());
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
    // Bodies that came, with the colliders they are made of, then colliders that came on their
    // own, each as the plain world's next object.
    std::vector<size_t> Added() {
        std::vector<size_t> added;
        const std::vector<Collider*> colliders = _scene.FindAll<Collider>();
        for (RigidBody* b : _scene.FindAll<RigidBody>()) {
            if (!Live(*b) || Known(b)) continue;
            std::vector<const Collider*> members;
            for (const Collider* c : colliders) {
                const RigidBody* body = nullptr;
                if (HomeOf(*c, body) == Home::Member && body == b) {
                    members.push_back(c);
                    Know(const_cast<Collider*>(c));
                }
            }
            added.push_back(_objects.size());
            _level.objects.push_back({true, _level.bodies.size()});
            _level.bodies.push_back(BodyOf(*b, members));
            Track(b);
            _bodies.emplace_back(b);
        }
        for (const Collider* c : colliders) {
            const RigidBody* body = nullptr;
            if (HomeOf(*c, body) != Home::Standalone || Known(c)) continue;
            added.push_back(_objects.size());
            _level.objects.push_back({false, _level.standalone.size()});
            _level.standalone.push_back(StandaloneOf(*c, body != nullptr));
            Track(const_cast<Collider*>(c));
        }
        return added;
    }
    // A component seen before: the same address may come again for a new one once it is gone.
    bool Known(const Component* c) const {
        auto it = _known.find(c);
        return it != _known.end() && it->second.Get() == c;
    }
    void Know(Component* c) { _known[c] = Ref<Component>(c); }
    void Track(Component* c) {
        Know(c);
        _objects.emplace_back(c);
        _gone.push_back(false);
    }
    // Newly gone: destroyed, switched off or out of the hierarchy since the last step.
    bool Gone(size_t index) {
        const Component* c = _objects[index].Get();
        if (_gone[index] || (c && Live(*c))) return false;
        _gone[index] = true;
        return true;
    }

    Scene& _scene;
    LevelBodies& _level;
    std::vector<Ref<Component>> _objects;  // the plain world's, in its order
    std::vector<bool> _gone;
    std::vector<Ref<RigidBody>> _bodies;  // in the order of their drives
    std::unordered_map<const Component*, Ref<Component>> _known;
};

// Plays the level to frame 1300 once, reads its bodies, then records how frames 1301-1600
// drive them.
const LevelBodies& LevelAtWarmUp() {
    Recorded();
    static const LevelBodies level = [] {
        std::unique_ptr<Engine> engine = StartLevel(Replay());
        engine->RunFrames(WarmUpFrames);
        Scene& scene = *engine->ActiveScene();
        std::vector<RigidBody*> bodies;
        std::vector<const Collider*> standalone;
        LevelBodies read = ReadBodies(scene, bodies, standalone);
        PhysicsWorld::Of(scene).Sync();
        read.engineObjects = PhysicsWorld::Of(scene).CollisionObjectCount();
        DriveRecorder recorder(scene, read, bodies, standalone);
        PhysicsWorld::Of(scene).SetStepObserver(&recorder);
        engine->RunFrames(MeasuredFrames);
        PhysicsWorld::Of(scene).SetStepObserver(nullptr);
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
    void Drive(const std::vector<BodyDrive>& drives);  // as the game drove the bodies so far
    void Add(size_t object);                           // as the level added it, made beforehand
    void Remove(size_t object);                        // as the level removed it

private:
    btCollisionShape* MakeShape(const ShapeRecipe& s);
    void Make(const StandaloneRecipe& s);
    void Make(const BodyRecipe& b);

    bullet::MovingPairsOnly _filter;
    std::vector<std::unique_ptr<btCollisionShape>> _shapes;
    std::vector<std::unique_ptr<btCollisionObject>> _objects;  // bodies too, in the level's order
    std::vector<int> _groups;                                  // each object's filter group
    std::vector<bool> _added;
    std::vector<btRigidBody*> _bodies;  // in the level's order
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

    for (const ObjectRecipe& o : level.objects) {
        if (o.body)
            Make(level.bodies[o.recipe]);
        else
            Make(level.standalone[o.recipe]);
    }
    _added.assign(_objects.size(), false);
    for (size_t i = 0; i < level.objectsAtStart; ++i) Add(i);
}

void RawWorld::Make(const StandaloneRecipe& s) {
    auto object = std::make_unique<btCollisionObject>();
    object->setFriction(0);
    object->setRestitution(0);
    object->setCollisionShape(MakeShape(s.shape));
    object->setCollisionFlags(s.flags);
    object->setWorldTransform(s.pose);
    object->setInterpolationWorldTransform(s.pose);
    object->forceActivationState(s.carried ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    _groups.push_back(s.group);
    _objects.push_back(std::move(object));
}

void RawWorld::Make(const BodyRecipe& b) {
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
    _bodies.push_back(rigid.get());
    _kinematic.push_back(b.kinematic);
    _groups.push_back(b.members.empty() ? 0 : b.group);
    _objects.push_back(std::move(rigid));
}

// A body with no collider still falls, but nothing touches it: as in the engine's world.
void RawWorld::Add(size_t object) {
    btCollisionObject* o = _objects[object].get();
    if (btRigidBody* body = btRigidBody::upcast(o)) {
        _world->addRigidBody(body, _groups[object], _groups[object] == 0 ? 0 : -1);
        body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        const int state = o->getActivationState();
        _world->addCollisionObject(o, _groups[object], -1);
        o->forceActivationState(state);
    }
    _added[object] = true;
}

void RawWorld::Drive(const std::vector<BodyDrive>& drives) {
    for (size_t i = 0; i < drives.size(); ++i) {
        if (_kinematic[i]) {
            _bodies[i]->setWorldTransform(drives[i].pose);
        } else {
            _bodies[i]->setLinearVelocity(drives[i].velocity);
            _bodies[i]->setAngularVelocity(drives[i].angularVelocity);
        }
    }
}

void RawWorld::Remove(size_t object) {
    _world->removeCollisionObject(_objects[object].get());
    _added[object] = false;
}

RawWorld::~RawWorld() {
    for (size_t i = 0; i < _objects.size(); ++i)
        if (_added[i]) _world->removeCollisionObject(_objects[i].get());
}

void BM_LevelRawBullet(benchmark::State& state) {
    const LevelBodies& level = LevelAtWarmUp();
    size_t objects = 0;
    double seconds = 0;
    for (auto _ : state) {
        RawWorld raw(level);
        objects = static_cast<size_t>(raw.World().getNumCollisionObjects());
        const Clock::time_point start = Clock::now();
        for (size_t step = 0; step < level.steps.size(); ++step) {
            for (size_t object : level.removals[step]) raw.Remove(object);
            for (size_t object : level.additions[step]) raw.Add(object);
            raw.Drive(level.steps[step]);
            raw.World().stepSimulation(Engine::PhysicsStepLength, 0);
        }
        const double elapsed = SecondsSince(start);
        state.SetIterationTime(elapsed);
        seconds += elapsed;
    }
    if (level.stepsHeldOtherwise > 0) {
        state.SkipWithError((std::to_string(level.stepsHeldOtherwise) +
                             " steps at which the plain world would hold another count of objects "
                             "than the engine's")
                                .c_str());
        return;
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
                   std::to_string(level.bodiesAtStart) + " bodies) at the start, " +
                   std::to_string(LevelBodies::Count(level.removals)) + " removed and " +
                   std::to_string(LevelBodies::Count(level.additions)) +
                   " added on the way as the level removed and added them");
}
BENCHMARK(BM_LevelRawBullet)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(100);

// The food template the level lays its rows from, as its generator holds it: a copy of a live
// item would copy one still growing.
class TemplateReader : public FieldPasser {
public:
    void VisitRef(const char* name, RefSlot& r) override {
        if (std::string(name) == "_foodTemplate") found = dynamic_cast<GameObject*>(r.Target());
    }
    GameObject* found = nullptr;
};

GameObject* FoodTemplate(const Scene& scene) {
    game::LevelController* level = scene.FindFirst<game::LevelController>();
    if (!level) return nullptr;
    TemplateReader reader;
    level->Fields(reader);
    return reader.found && reader.found->IsTemplate() ? reader.found : nullptr;
}

// Sizes of the extra items, as shares of the first racer's size at frame 1290: both sides of
// the eat limit (0.75), near enough to it that the racers' growing and shrinking change answers.
constexpr float ItemSizeShares[] = {0.45f, 0.55f, 0.65f, 0.72f, 0.78f, 0.85f, 0.95f, 1.05f};
constexpr float AheadClearance = 15;  // units past the leader's last place in the timed frames

// The level of BM_LevelFrame with extra items laid at frame 1290, full grown. Where the racers
// run in frames 1301-1600 (z 93 to 133 of the finish's 300, across the width they use), the
// extra items are as dense as the level's own food there, as a level twice as rich would be:
// the racers eat some and turn their bots' choices on them, as they do in a race. The rest lie
// evenly over the track ahead, out of the racers' reach in those frames, up to the finish and
// across its width between the borders: every item ahead weighs in each choice, and the world
// holds them all.
struct StressLevel {
    std::unique_ptr<Engine> engine;
    std::vector<Ref<GameObject>> items;
    int inPath = 0;  // of the items, those laid where the racers run in the timed frames
    size_t Eaten() const {
        size_t n = 0;
        for (const Ref<GameObject>& item : items)
            if (!item) ++n;
        return n;
    }
};

StressLevel StartStressLevel(int items, std::string& error) {
    StressLevel level;
    level.engine = StartLevel(Replay());
    level.engine->RunFrames(ItemsAddedAtFrame);
    Scene& scene = *level.engine->ActiveScene();
    const GameObject* food = FoodTemplate(scene);
    if (!food) {
        error = "the level's generator holds no food template";
        return level;
    }
    const RecordedRace& race = Recorded();
    const float pathFrom = race.zFrom + 2;  // clear of the racers where they stand
    const float pathTo = race.zTo + 2;
    const float xFrom = race.xFrom - 1, xTo = race.xTo + 1;
    // The level lays its rows of food ahead of the leader as it goes: its density is that of
    // the rows laid so far ahead of the racers, over their length.
    int levelItemsAhead = 0;
    float laidTo = pathFrom;
    for (const game::FoodController* item : scene.FindAll<game::FoodController>()) {
        const Vector3 at = item->Owner().Position();
        if (&item->Owner() == food || at.z < pathFrom) continue;
        ++levelItemsAhead;
        laidTo = std::max(laidTo, at.z);
    }
    const float perUnit = laidTo > pathFrom ? levelItemsAhead / (laidTo - pathFrom) : 0;
    level.inPath = std::min(items, static_cast<int>(perUnit * (pathTo - pathFrom) + 0.5f));
    const GameObject* finish = scene.Find("Finish");
    // Ahead, clear of where the racers can get in the timed frames, however they eat and grow.
    const float aheadFrom = pathTo + AheadClearance;
    const float aheadTo = finish ? finish->Position().z - 2 : aheadFrom + 5;
    constexpr float Golden = 0.618034f;
    for (int i = 0; i < items; ++i) {
        const float across = std::fmod(static_cast<float>(i) * Golden, 1.0f);
        const bool inPath = i < level.inPath;
        const int k = inPath ? i : i - level.inPath;
        const int n = inPath ? level.inPath : items - level.inPath;
        const float z = inPath ? pathFrom + (pathTo - pathFrom) * static_cast<float>(k) / n
                               : aheadFrom + (aheadTo - aheadFrom) * static_cast<float>(k) / n;
        // Ahead, across the ground between the borders, a unit clear of them.
        const float halfWidth = game::LevelController::GetGroundWidthFor(z) / 2 - 1;
        const float x = inPath ? xFrom + (xTo - xFrom) * across : halfWidth * (2 * across - 1);
        const float share = ItemSizeShares[i % std::size(ItemSizeShares)];
        const float size = share * race.racerSize;
        GameObject* copy = scene.Instantiate(*food, {x, 0, z}, Quaternion::Identity());
        copy->SetLocalScale({size, size, size});
        if (auto* item = copy->GetComponent<game::FoodController>()) item->SetFullSize(size);
        level.items.emplace_back(copy);
    }
    level.engine->RunFrames(WarmUpFrames - ItemsAddedAtFrame);
    return level;
}

// Colliders at rest in the world: those with no body.
int RestingLeaves(const Scene& scene) {
    int n = 0;
    for (const Collider* c : scene.FindAll<Collider>())
        if (Live(*c) && !c->AttachedBody()) ++n;
    return n;
}

// Above DynamicsWorld::ManyFixedLeaves the world reworks its tree of resting objects by its own
// rule, not Bullet's: a run of the stress world says when its figures were taken under it.
std::string TreeRule(int restingLeaves) {
    if (restingLeaves < bullet::DynamicsWorld::ManyFixedLeaves)
        return "Bullet's per-step tree rework (under " +
               std::to_string(bullet::DynamicsWorld::ManyFixedLeaves) + " resting leaves)";
    return "Bullet's per-step tree rework OFF: the world's rule for over " +
           std::to_string(bullet::DynamicsWorld::ManyFixedLeaves) +
           " resting leaves, one pass a step";
}

void StressFrame(benchmark::State& state, bool drawn) {
    Recorded();
    const int items = static_cast<int>(state.range(0));
    const int frames = drawn ? DrawnFrames : MeasuredFrames;
    std::unique_ptr<OffscreenContext> context;
    if (drawn) {
        context = std::make_unique<OffscreenContext>(DrawWidth, DrawHeight);
        if (!context->IsReady()) {
            state.SkipWithError(("cannot draw offscreen: " + context->Error()).c_str());
            return;
        }
    }
    double seconds = 0;
    size_t eaten = 0;
    int leaves = 0;
    int inPath = 0;
    for (auto _ : state) {
        std::string error;
        StressLevel level = StartStressLevel(items, error);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        Engine& engine = *level.engine;
        leaves = RestingLeaves(*engine.ActiveScene());
        inPath = level.inPath;
        const size_t eatenBefore = level.Eaten();
        std::unique_ptr<Renderer> renderer;
        if (drawn) {
            context->MakeCurrent();
            renderer = std::make_unique<Renderer>();
            // Its first picture loads the meshes: that is not a frame's work.
            renderer->Observe(engine);
            renderer->Draw(engine, DrawWidth, DrawHeight);
            renderer->Finish();
        }
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < frames; ++i) {
            engine.RunFrame(Engine::DefaultFrameTime);
            if (!renderer) continue;
            renderer->Observe(engine);
            renderer->Draw(engine, DrawWidth, DrawHeight);
            renderer->Finish();
        }
        const double elapsed = SecondsSince(start);
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        eaten += level.Eaten() - eatenBefore;
        // With no extra items these are BM_LevelFrame's frames.
        if (items == 0 && !drawn && !PlayedAsRecorded(state, engine)) return;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["us_per_frame"] = seconds * 1e6 / (iterations * frames);
    state.counters["extra_items_gone"] = static_cast<double>(eaten) / iterations;
    state.counters["resting_leaves"] = leaves;
    state.SetLabel(
        Cores() + ", " + std::to_string(items) + " extra items, " + std::to_string(inPath) +
        " of them in the racers' path as dense as the level's own food, the rest ahead, " +
        std::to_string(frames) + " frames from 1301" +
        (drawn ? ", drawn at " + std::to_string(DrawWidth) + "x" + std::to_string(DrawHeight)
               : std::string()) +
        "; " + TreeRule(leaves));
}

void BM_StressFrame(benchmark::State& state) {
    StressFrame(state, false);
}
// Fewer iterations where each takes long to build.
BENCHMARK(BM_StressFrame)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_StressFrame)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

void BM_StressFrameDrawn(benchmark::State& state) {
    StressFrame(state, true);
}
BENCHMARK(BM_StressFrameDrawn)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK(BM_StressFrameDrawn)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
