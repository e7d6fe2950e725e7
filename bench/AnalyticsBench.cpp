// What a report costs the frame that makes it: the envelope, then the line into the collector's
// queue (kept in a file, as a player's run keeps it) or into today's file of the data folder.
// The sending happens on the delivery's own thread, which these runs keep idle.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/storage/AnalyticsPackage.h"
#include "platform/storage/HttpAnalytics.h"

namespace {

using namespace platform;

std::string BenchFolder() {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("snacksprint-analytics-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir.string();
}

AnalyticsEnvelope Envelope() {
    return AnalyticsEnvelope("0123456789abcdef0123456789abcdef", AnalyticsEnvelope::RandomId(),
                             "native", std::nullopt, std::nullopt, AnalyticsEnvelope::WallClockMs);
}

// A collector that never gets a try: the first batch waits an hour.
HttpAnalytics::Timing Idle() {
    HttpAnalytics::Timing timing;
    timing.batchSeconds = 3600;
    timing.shutdownSeconds = 0;
    return timing;
}

// range(0): 1 keeps the queue in a file, 0 in memory only.
void BM_QueueOneEvent(benchmark::State& state) {
    const std::string dir = BenchFolder();
    const std::string queuePath = state.range(0) ? dir + "/analytics-queue.jsonl" : "";
    std::filesystem::remove(queuePath);
    auto delivery =
        std::make_unique<HttpAnalytics>("http://127.0.0.1:9/collect", queuePath, Idle());
    HttpAnalytics* queue = delivery.get();
    AnalyticsPackage package(Envelope());
    package.AddSink(std::move(delivery));
    int queued = 0;
    for (auto _ : state) {
        package.LevelStarted("Level_1");
        // Never full: a full queue is another case (one rewrite per thousand events).
        if (++queued == 900) {
            state.PauseTiming();
            queue->Forget();
            queued = 0;
            state.ResumeTiming();
        }
    }
    queue->Forget();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_QueueOneEvent)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Without a collector: the line appended to the data folder's file.
void BM_FileEvent(benchmark::State& state) {
    const std::string dir = BenchFolder();
    AnalyticsPackage package(Envelope());
    package.AddSink(std::make_unique<FileAnalytics>(dir + "/analytics.jsonl"));
    for (auto _ : state) package.LevelStarted("Level_1");
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FileEvent)->Unit(benchmark::kMicrosecond);

// The envelope alone.
void BM_WrapEvent(benchmark::State& state) {
    AnalyticsEnvelope envelope = Envelope();
    const std::string report = LevelFinishedJson(true, 0.0f, "Level_1", std::nullopt);
    for (auto _ : state) benchmark::DoNotOptimize(envelope.Wrap(report));
}
BENCHMARK(BM_WrapEvent)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
