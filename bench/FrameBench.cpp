// Frame cost of the level as it is played: game logic and physics, no drawing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <thread>

#include "app/AutoplayInput.h"
#include "app/GameComponents.h"
#include "level/FoodController.h"
#include "platform/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

using namespace platform;

const std::string LevelPath = SNACK_ASSETS_DIR "/scenes/level.json";
// The race is busiest once most rows are laid out and the racers are in the thick of them.
constexpr int WarmUpFrames = 1300;
constexpr int MeasuredFrames = 300;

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

void BM_LevelFrame(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Engine> engine = StartLevel(7);
        engine->RunFrames(WarmUpFrames);
        state.ResumeTiming();
        engine->RunFrames(MeasuredFrames);
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["us_per_frame"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * MeasuredFrames,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    state.SetLabel(Cores());
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// The physics step alone, for the same bodies at the same point of the race.
void BM_LevelPhysicsStepAlone(benchmark::State& state) {
    std::unique_ptr<Engine> engine = StartLevel(7);
    engine->RunFrames(WarmUpFrames);
    Scene& scene = *engine->ActiveScene();
    for (auto _ : state) scene.Physics().Step(Engine::PhysicsStepLength);
    state.SetLabel(Cores());
}
BENCHMARK(BM_LevelPhysicsStepAlone)->Unit(benchmark::kMicrosecond);

// A stress scene: the level with ten thousand extra food items along the track.
void BM_StressFrame(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    std::unique_ptr<Engine> engine = StartLevel(11);
    engine->RunFrames(2);
    Scene& scene = *engine->ActiveScene();
    const GameObject* food = scene.Find("Food");
    for (int i = 0; i < items; ++i) {
        const float x = -4 + 8.0f * static_cast<float>(i % 17) / 16.0f;
        const float z = 30 + 260.0f * static_cast<float>(i) / static_cast<float>(items);
        GameObject* copy = scene.Instantiate(*food, {x, 0, z}, Quaternion::Identity());
        copy->SetLocalScale({0.4f, 0.4f, 0.4f});
    }
    engine->RunFrames(10);
    for (auto _ : state) engine->RunFrame(Engine::DefaultFrameTime);
    state.SetLabel(Cores() + ", " + std::to_string(items) + " extra items");
}
BENCHMARK(BM_StressFrame)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
