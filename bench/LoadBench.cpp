// Loading what players and tools hand the game: long recorded input scripts, and deep scenes.
// Both must cost time in proportion to their size.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/Engine.h"
#include "platform/core/Scene.h"
#include "platform/input/ScriptedInput.h"
#include "platform/scenefile/SceneFile.h"

namespace {

using namespace platform;

// A recorded drag: one event a line, down, moves and up in turn, as a recording tool writes it.
std::string RecordedScript(int events) {
    std::string text = "{\"screen\": [1080, 1920], \"events\": [\n";
    for (int i = 0; i < events; ++i) {
        const std::string frame = std::to_string(i + 1);
        if (i % 3 == 2)
            text += "{\"frame\": " + frame + ", \"type\": \"up\"}";
        else
            text += "{\"frame\": " + frame + ", \"type\": \"" + (i % 3 ? "move" : "down") +
                    "\", \"x\": " + std::to_string(i % 1080) +
                    ".5, \"y\": " + std::to_string(i % 1920) + "}";
        text += i + 1 < events ? ",\n" : "\n";
    }
    return text + "]}\n";
}

void BM_ParseInputScript(benchmark::State& state) {
    const std::string text = RecordedScript(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto script = ScriptedInput::FromText(text, "recorded.json");
        benchmark::DoNotOptimize(script->EventCount());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseInputScript)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// A chain of objects as deep as a scene may nest.
void BM_BuildDeepScene(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    std::string text = "{\"objects\": [";
    for (int i = 0; i < depth; ++i)
        text += "{\"name\": \"o" + std::to_string(i) + "\"" +
                (i + 1 < depth ? ", \"children\": [" : "");
    text += "}";
    for (int i = 1; i < depth; ++i) text += "]}";
    text += "]}";
    Engine engine;
    for (auto _ : state) {
        Scene scene("deep.json");
        BuildSceneFromText(scene, text, "deep.json");
        benchmark::DoNotOptimize(scene.Find("o0"));
    }
    state.SetComplexityN(depth);
}
BENCHMARK(BM_BuildDeepScene)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
