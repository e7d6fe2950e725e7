// Cost of one physics step and of the ray casts the racers make, on a race-sized scene.
#include <benchmark/benchmark.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/Engine.h"
#include "platform/core/Layers.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/GroundPlane.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace {

using namespace platform;

// Racers start two units apart and keep to x = -2, 0 and 2, so they stay inside the track's half
// width of 4.
constexpr int Racers = 3;
// 60 rows of 5 make the 300 food items. With rows 6 apart from z = 20, the last is at 20 + 6 * 59
// = 374, still inside the track length.
constexpr int FoodRows = 60;
constexpr int FoodPerRow = 5;
constexpr int Pieces = 20;
constexpr float TrackHalfWidth = 4;
constexpr float TrackLength = 400;

// Names the hull of a mesh collider, as a scene file does.
class MeshNamer : public FieldPasser {
public:
    explicit MeshNamer(std::string mesh) : _mesh(std::move(mesh)) {}
    void Visit(const char* name, std::string& v) override {
        // Compared as a std::string because == on two char pointers would compare addresses.
        // String fields of other names keep their value.
        if (std::string(name) == "_mesh") v = _mesh;
    }

private:
    std::string _mesh;
};

// Steers its racer like a control does: toward a lane, forward at a set speed.
class BenchDriver : public Component {
public:
    // The sideways speed is ten times the distance to the lane, so it fades as the racer arrives:
    // at x = -1.5 with lane -2 it is -5. The vertical speed is set to 0 on each call, and the body
    // must sit on the same object.
    void PhysicsStep() override {
        RigidBody* body = GetComponent<RigidBody>();
        const float x = Owner().Position().x;
        body->SetVelocity(Vector3((lane - x) * 10, 0, 8));
    }
    // The x to hold. Build sets it to the racer's starting x, so the first sideways speed is zero.
    float lane = 0;
};

// Loads a race-sized scene: 3 velocity-driven capsule racers, 300 static food colliders, two
// borders, the ground and 20 pieces falling. Pieces fly with their collider off, as in the game,
// unless piecesCollide.
struct Race {
    explicit Race(bool piecesCollide) {
        // The flag is captured by value, so the builder does not depend on the constructor's
        // parameter staying alive.
        engine.AddScene("bench", [piecesCollide](Scene& s) { Build(s, piecesCollide); });
        engine.LoadScene(0);
    }
    static void Build(Scene& s, bool piecesCollide) {
        s.CreateObject("Ground")->AddComponent<GroundPlane>();
        const int border = Layers::IndexOf("Border");
        for (float side : {-1.0f, 1.0f}) {
            GameObject* wall = s.CreateObject(side < 0 ? "Left" : "Right");
            wall->SetLayer(border);
            // A wall one unit wide centred at 4.5 has its inner face at x = 4, the track's edge.
            // Centred at half the length, it runs from z = 0 to 400.
            wall->SetPosition({side * (TrackHalfWidth + 0.5f), 0.5f, TrackLength / 2});
            wall->SetLocalScale({1, 1, TrackLength});
            wall->AddComponent<BoxCollider>();
        }
        const int food = Layers::IndexOf("Food");
        const char* const meshes[] = {"Food1", "Food2", "Food3"};
        for (int row = 0; row < FoodRows; ++row)
            for (int i = 0; i < FoodPerRow; ++i) {
                GameObject* item = s.CreateObject("Food");
                // Items span x = -3 to 3, and odd rows shift by 0.3, so neighbouring rows do not
                // line up exactly.
                item->SetPosition({-3.0f + 1.5f * i + 0.3f * (row % 2), 0, 20.0f + 6.0f * row});
                item->SetLocalScale({0.6f, 0.6f, 0.6f});
                GameObject* model = s.CreateObject("Model", item);
                // Only the child that carries the collider gets the Food layer, which is what the
                // ray mask selects by.
                model->SetLayer(food);
                // Meshes rotate along a row and from row to row: row 0 starts with Food1, row 1
                // with Food2.
                MeshNamer namer(meshes[(row + i) % 3]);
                model->AddComponent<MeshCollider>()->Fields(namer);
            }
        for (int i = 0; i < Racers; ++i) {
            GameObject* racer = s.CreateObject("Racer");
            racer->SetPosition({-2.0f + 2.0f * i, 1, 0});
            racer->AddComponent<CapsuleCollider>();
            racer->AddComponent<RigidBody>()->FreezeAllRotation();
            racer->AddComponent<BenchDriver>()->lane = -2.0f + 2.0f * i;
        }
        for (int i = 0; i < Pieces; ++i) {
            GameObject* piece = s.CreateObject("Piece");
            // Spreads the pieces over x = -3 to 2.7 and z = 10 to 29, at five heights from 2 to 4.
            piece->SetPosition({-3.0f + 0.3f * i, 2.0f + 0.5f * (i % 5), 10.0f + i});
            piece->SetLocalScale({0.4f, 0.4f, 0.4f});
            piece->AddComponent<MeshCollider>()->SetEnabled(piecesCollide);
            piece->AddComponent<RigidBody>()->FreezeAllRotation();
        }
    }
    // The hooks run first so that the velocities BenchDriver sets are in place when the world
    // steps.
    void Step() {
        Scene& scene = *engine.ActiveScene();
        scene.RunPhysicsStepHooks();
        PhysicsWorld::Of(scene).Step(Engine::PhysicsStepLength);
    }
    Engine engine;
};

// The core count is a hint from the standard library and may be 0 where it is unknown.
std::string Label(const std::string& what) {
    return what + "; " + std::to_string(std::thread::hardware_concurrency()) + " cores";
}

void PhysicsStep(benchmark::State& state, bool piecesCollide) {
    Race race(piecesCollide);
    // Past the first steps, when everything is placed and the pieces have started falling.
    for (int i = 0; i < 10; ++i) race.Step();
    // The same race runs on through the timed loop, so an iteration starts where the previous one
    // ended.
    for (auto _ : state) race.Step();
    state.SetLabel(
        Label("per step, " +
              std::to_string(PhysicsWorld::Of(*race.engine.ActiveScene()).CollisionObjectCount()) +
              " collision objects"));
}

void BM_PhysicsStep(benchmark::State& state) {
    PhysicsStep(state, false);
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

// Differs from BM_PhysicsStep only in the pieces' colliders, so the gap between the two is the
// cost of having them on.
void BM_PhysicsStepPiecesColliding(benchmark::State& state) {
    PhysicsStep(state, true);
}
BENCHMARK(BM_PhysicsStepPiecesColliding)->Unit(benchmark::kMicrosecond);

// Six look-ahead casts along the track against food and four sideways casts against the
// borders, all hits each, as the racers make them.
void BM_TenAllHitsRays(benchmark::State& state) {
    Race race(false);
    // Stepped before the timed loop, so the work of a new scene's first step is not counted as ray
    // casting.
    race.Step();
    const uint32_t foodMask = Layers::Mask({"Food"});
    const uint32_t borderMask = Layers::Mask({"Border"});
    size_t hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < 6; ++i) {
            // Casts start at x = -2.5 to 2.5 and z = 40 to 90. The first covers z = 40 to 65,
            // which takes in the food rows at 44, 50, 56 and 62.
            const Vector3 origin(-2.5f + i, 0.3f, 40.0f + 10 * i);
            hits += Physics::RaycastAll(origin, Vector3::Forward(), 25, foodMask).size();
        }
        for (float z : {50.0f, 150.0f}) {
            hits += Physics::RaycastAll({0, 0, z}, Vector3::Right(), Physics::Infinity, borderMask)
                        .size();
            hits += Physics::RaycastAll({0, 0, z}, Vector3::Left(), Physics::Infinity, borderMask)
                        .size();
        }
    }
    benchmark::DoNotOptimize(hits);
    // Hits add up over all iterations, so they are divided back to a figure per ten casts, rounded
    // down. The max keeps the divisor from being zero.
    state.SetLabel(Label("per 10 casts, " +
                         std::to_string(hits / std::max<size_t>(1, state.iterations())) + " hits"));
}
BENCHMARK(BM_TenAllHitsRays)->Unit(benchmark::kMicrosecond);

void BM_WorldSync(benchmark::State& state) {
    Race race(false);
    race.Step();
    PhysicsWorld& world = PhysicsWorld::Of(*race.engine.ActiveScene());
    // Nothing steps or moves objects inside the loop, so only the pass over an unchanged scene is
    // timed.
    for (auto _ : state) world.Sync();
    state.SetLabel(Label("bringing the world up to date with an unchanged scene"));
}
BENCHMARK(BM_WorldSync)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
