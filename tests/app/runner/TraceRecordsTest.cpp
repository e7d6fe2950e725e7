// What a race's trace says about food: a record for every bite and every bump, and food records
// that give the size the eat test compares.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/hosts/ExitCode.h"
#include "app/runner/GameComponents.h"
#include "app/runner/GameRunner.h"
#include "platform/core/Log.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct TracedRace {
    std::vector<json> lines;
    app::RaceResult summary;
};

TracedRace RunTraced(uint64_t seed, const fs::path& dataDir) {
    app::RegisterGameComponents();
    platform::SetLogSink({});
    app::RunOptions options;
    options.scenePath = SNACK_ASSETS_DIR "/scenes/level.json";
    options.headless = options.autoplay = options.quiet = true;
    options.seed = seed;
    options.dataDir = dataDir.string();
    TracedRace race;
    app::RunnerServices services;
    services.traceSink = [&race](const std::string& line) {
        race.lines.push_back(json::parse(line));
    };
    app::GameRunner runner(options, std::move(services));
    EXPECT_EQ(app::ReportErrors(runner.Run()), 0);
    platform::ResetLogSink();
    if (!runner.Summaries().empty()) race.summary = runner.Summaries().front();
    return race;
}

class TraceRecords : public ::testing::TestWithParam<uint64_t> {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("snack-trace-records-" + std::to_string(GetParam()));
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_P(TraceRecords, EveryBiteAndBumpIsRecordedWithTheSizeOfAFoodRecord) {
    const TracedRace race = RunTraced(GetParam(), dir);
    ASSERT_EQ(race.summary.outcome, app::Outcome::Win);

    int playerBites = 0, botBites = 0, bumps = 0, piecesEaten = 0;
    std::vector<json> foods;
    int64_t lastFrame = 0;
    for (const json& line : race.lines) {
        const std::string t = line["t"];
        if (t == "frame") lastFrame = line["f"];
        if (t == "food") {
            foods.push_back(line);
            // A piece's record may wait for its throw, a physics step after the burst.
            EXPECT_LE(line["f"].get<int64_t>(), lastFrame);
            EXPECT_GE(line["f"].get<int64_t>(), lastFrame - 2);
        }
        if (t != "eat" && t != "bump") continue;
        ASSERT_TRUE(line["racer"].is_string()) << line;
        EXPECT_EQ(line["f"].get<int64_t>(), lastFrame) << line;
        if (t == "bump")
            ++bumps;
        else if (line["racer"] == "You")
            ++playerBites;
        else
            ++botBites;
        // The item touched was traced before, with the very size the eat test just compared.
        const json* item = nullptr;
        for (const json& food : foods)
            if (food["size"] == line["size"] && food["f"] <= line["f"]) item = &food;
        ASSERT_NE(item, nullptr) << "no food record for " << line;
        if ((*item)["piece"] == true && t == "eat") ++piecesEaten;
    }
    EXPECT_EQ(playerBites, race.summary.playerBites);
    EXPECT_GT(botBites, 0) << "the bots' bites are recorded too";
    EXPECT_EQ(bumps, race.summary.allBursts) << "every bump bursts its item";
    EXPECT_GT(piecesEaten, 0) << "landed pieces are traced with the size they are eaten at";
}

// Seed 11 eats 28 items; seed 7 bumps into ten and eats their pieces.
INSTANTIATE_TEST_SUITE_P(Seeds, TraceRecords, ::testing::Values(7, 11));

}  // namespace
