/*
 * Checks the careless finger first alone, sampled 60 times a second, then at the wheel of a whole
 * headless race. Swipes boils the sampled pointer states down to one record per press, from which
 * the first test reads pace, range and repeatability. PlayCareless plays a race to its end and
 * gathers the trace, the outcome and how far the racer strayed sideways; the second test runs it
 * twice with one seed and compares the two.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "app/players/CarelessInput.h"
#include "app/runner/GameComponents.h"
#include "app/runner/GameRunner.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "racers/PlayerController.h"

namespace {

// Times are in seconds. Until the finger lifts, end is -1 and toX is 0, so an unfinished swipe
// must be skipped.
struct Swipe {
    double start, end;
    float fromX, toX;
};

std::vector<Swipe> Swipes(uint64_t seed, int frames) {
    app::CarelessInput finger(seed);
    std::vector<Swipe> swipes;
    bool held = false;
    for (int f = 0; f < frames; ++f) {
        const double time = f / 60.0;
        platform::PointerState state;
        // Only held carries over from the frame before; down and up start afresh, so each marks a
        // single frame.
        state.held = held;
        finger.Sample(f, time, state);
        if (state.down) swipes.push_back({time, -1, state.position.x, 0});
        if (state.up) {
            swipes.back().end = time;
            swipes.back().toX = state.position.x;
        }
        EXPECT_FALSE(state.down && !state.held);
        held = state.held;
    }
    return swipes;
}

TEST(CarelessInput, SwipesToANewPlaceEverySecondOrSoWithItsOwnDraws) {
    // The first draw after seed 7 is noted and the generator seeded again; a single draw by the
    // finger would shift the value read after the swipes.
    platform::Random::Seed(7);
    const float expectedNext = platform::Random::Value();
    platform::Random::Seed(7);

    const std::vector<Swipe> swipes = Swipes(11, 60 * 60);
    EXPECT_EQ(platform::Random::Value(), expectedNext);  // the game's generator untouched

    // A minute of play: a swipe every 0.6 to 1.4 s plus a quarter second of swiping.
    ASSERT_GE(swipes.size(), 36u);
    // At the slowest, 60 / (1.4 + 0.25) gives about 36.4 swipes; at the fastest, 60 / (0.6 + 0.25)
    // gives about 70.6.
    ASSERT_LE(swipes.size(), 72u);
    for (size_t i = 0; i < swipes.size(); ++i) {
        const Swipe& s = swipes[i];
        if (s.end < 0) continue;  // still swiping when the minute ended
        // Samples come 1/60 s apart, so a lift can be seen up to a frame late.
        EXPECT_NEAR(s.end - s.start, 0.25, 1.0 / 60 + 1e-9);
        EXPECT_GE(s.toX, 0.05f * 1080 - 1);
        EXPECT_LE(s.toX, 0.95f * 1080 + 1);
        if (i + 1 < swipes.size()) {
            EXPECT_GE(swipes[i + 1].start - s.end, 0.6 - 1e-9);
            EXPECT_LE(swipes[i + 1].start - s.end, 1.4 + 1.0 / 60 + 1e-9);
            EXPECT_EQ(swipes[i + 1].fromX, s.toX);  // the finger comes down where it lifted
        }
    }

    const std::vector<Swipe> again = Swipes(11, 60 * 60);
    const std::vector<Swipe> other = Swipes(12, 60 * 60);
    ASSERT_EQ(again.size(), swipes.size());
    for (size_t i = 0; i < swipes.size(); ++i) EXPECT_EQ(again[i].toX, swipes[i].toX);
    EXPECT_NE(other[0].toX, swipes[0].toX);
}

// A headless race with --player careless: the racer's x over the race, and the trace.
struct CarelessRace {
    // Starting beyond any track position, both limits are replaced by the first x read.
    float minX = 1e9f, maxX = -1e9f;
    std::string trace;
    std::string outcome;
};

CarelessRace PlayCareless(uint64_t seed, const std::string& dataDir) {
    app::RegisterGameComponents();
    platform::SetLogSink({});
    app::RunOptions options;
    options.scenePath = SNACK_ASSETS_DIR "/scenes/level.json";
    options.headless = options.quiet = true;
    options.player = app::PlayerModel::Careless;
    options.seed = seed;
    options.dataDir = dataDir;
    CarelessRace race;
    app::RunnerServices services;
    services.traceSink = [&race](const std::string& line) { race.trace += line + "\n"; };
    app::GameRunner runner(options, std::move(services));
    EXPECT_TRUE(runner.Start().empty());
    testing::internal::CaptureStdout();
    while (runner.Frame(platform::Engine::DefaultFrameTime)) {
        for (const auto& racer : game::PlayerController::Players())
            if (racer && racer->ControlType() == game::PlayerControlType::Real) {
                race.minX = std::min(race.minX, racer->Owner().Position().x);
                race.maxX = std::max(race.maxX, racer->Owner().Position().x);
            }
    }
    runner.Finish();
    testing::internal::GetCapturedStdout();
    platform::ResetLogSink();
    race.outcome = app::OutcomeName(runner.Summaries().at(0).outcome);
    return race;
}

TEST(CarelessInput, SteersTheRacerAcrossTheTrackTheSameWayEveryTime) {
    // The process id keeps test runs going on at the same time out of each other's folders.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("snack-careless-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);  // a data folder's parent must exist
    // Each race gets its own data folder, so nothing the first one stores can alter the second.
    const CarelessRace first = PlayCareless(4, (dir / "a").string());
    const CarelessRace second = PlayCareless(4, (dir / "b").string());
    std::filesystem::remove_all(dir);
    EXPECT_GT(first.maxX - first.minX, 3.0f);  // it does wander, not run down the middle
    EXPECT_TRUE(first.outcome == "win" || first.outcome == "lose") << first.outcome;
    EXPECT_EQ(first.trace, second.trace);
}

}  // namespace
