// What drawing the level's race costs at a phone's size, against the floor of the same work: the
// very triangles the renderer drew, in the same draw calls from the same vertex data and instance
// uploads, with the same target, depth test, culling and colour writes, but one flat colour and
// no lighting, fog, texture or blending. Both are timed from the start of a frame's drawing to
// its last pixel (glFinish), over the same frames of the same race; the game's own frames and the
// logging of the floor's work are not timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/hosts/FrameEffects.h"
#include "app/players/AutoplayInput.h"
#include "app/runner/GameComponents.h"
#include "common/FrameFacts.h"
#include "platform/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/render/DrawLog.h"
#include "platform/render/FlatReplay.h"
#include "platform/render/OffscreenContext.h"
#include "platform/render/Renderer.h"

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

const std::string LevelPath = SNACK_ASSETS_DIR "/scenes/level.json";
constexpr uint64_t LevelSeed = 7;
// Mid-race, the racers among rows of food: frames 1301 to 1320 are drawn.
constexpr int WarmUpFrames = 1300;
constexpr int DrawnFrames = 20;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One frame of the race played and shown to the renderer with its facts, as the hosts do.
void PlayFrame(Engine& engine, Renderer& renderer) {
    engine.RunFrame(Engine::DefaultFrameTime);
    renderer.Observe(engine);
    app::ShowFrameFacts(renderer, engine.Record<game::FrameFacts>());
}

void DrawRace(benchmark::State& state, bool flat) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    OffscreenContext context(width, height);
    if (!context.IsReady()) {
        state.SkipWithError(("cannot draw offscreen: " + context.Error()).c_str());
        return;
    }
    app::RegisterGameComponents();
    SetLogSink({});
    double seconds = 0;
    int64_t calls = 0, triangles = 0;
    std::string gpu;
    for (auto _ : state) {
        Random::Seed(LevelSeed);
        Engine engine;
        engine.SetInputSource(std::make_unique<app::AutoplayInput>());
        engine.AddSceneFile(LevelPath);
        engine.LoadScene(0);
        Renderer renderer;
        FlatReplay replay;
        gpu = renderer.GpuName();
        for (int i = 0; i < WarmUpFrames; ++i) PlayFrame(engine, renderer);
        // The first picture builds the meshes' arrays, and the first replay looks up its
        // programs: neither is a frame's work.
        DrawLog log;
        renderer.KeepLog(&log);
        renderer.Draw(engine, width, height);
        renderer.KeepLog(nullptr);
        if (flat) replay.Draw(log);
        renderer.Finish();
        for (int i = 0; i < DrawnFrames; ++i) {
            PlayFrame(engine, renderer);
            log.ops.clear();
            if (flat) {
                renderer.KeepLog(&log);
                renderer.Draw(engine, width, height);
                renderer.KeepLog(nullptr);
                renderer.Finish();
            }
            const Clock::time_point start = Clock::now();
            if (flat) {
                replay.Draw(log);
                replay.Finish();
            } else {
                renderer.Draw(engine, width, height);
                renderer.Finish();
            }
            seconds += SecondsSince(start);
            if (!flat) {
                // Counted from a log of the same frame drawn again, after the timing.
                renderer.KeepLog(&log);
                renderer.Draw(engine, width, height);
                renderer.KeepLog(nullptr);
                renderer.Finish();
            }
            calls += log.DrawCalls();
            triangles += log.Triangles();
        }
    }
    const double frames = static_cast<double>(state.iterations()) * DrawnFrames;
    state.SetIterationTime(seconds / static_cast<double>(state.iterations()));
    state.counters["us_per_frame"] = seconds * 1e6 / frames;
    state.counters["draw_calls"] = static_cast<double>(calls) / frames;
    state.counters["triangles"] = static_cast<double>(triangles) / frames;
    state.SetLabel(std::to_string(std::thread::hardware_concurrency()) + " cores, " + gpu + ", " +
                   std::to_string(DrawnFrames) + " frames from " +
                   std::to_string(WarmUpFrames + 1) + " at " + std::to_string(width) + "x" +
                   std::to_string(height));
}

// The renderer's drawing of the race's frames.
void BM_RaceDrawn(benchmark::State& state) {
    DrawRace(state, false);
}
// The floor: the same frames' triangles and calls, drawn flat.
void BM_RaceDrawnFlat(benchmark::State& state) {
    DrawRace(state, true);
}
BENCHMARK(BM_RaceDrawn)
    ->Args({1170, 2532})
    ->Args({390, 844})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(BM_RaceDrawnFlat)
    ->Args({1170, 2532})
    ->Args({390, 844})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
