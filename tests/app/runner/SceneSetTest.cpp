// --set on whole runs: it changes the race it names, on every level, and refuses what names
// nothing with exit code 2 and a message that names it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Support.h"
#include "app/hosts/ExitCode.h"
#include "app/runner/GameComponents.h"
#include "app/runner/GameRunner.h"
#include "platform/core/Log.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string LevelPath = SNACK_ASSETS_DIR "/scenes/level.json";

// The z of the first food record of each level.
std::vector<float> FirstRowZ(const std::vector<std::string>& sets, const fs::path& dataDir) {
    // The runner builds its scene from the game's components, so they are registered before it is
    // made.
    app::RegisterGameComponents();
    platform::SetLogSink({});
    app::RunOptions options;
    options.scenePath = LevelPath;
    options.headless = options.autoplay = options.quiet = true;
    options.seed = 5;
    options.levels = 2;
    options.dataDir = dataDir.string();
    options.sceneSets = sets;
    std::vector<float> z;
    // Set when a level starts and cleared by its first food record, so later rows of the level are
    // skipped. It begins as true so that the first food record counts even without a start report
    // before it.
    bool newLevel = true;
    app::RunnerServices services;
    // The sink holds references to z and newLevel, so both are declared before the runner and
    // outlive it.
    services.traceSink = [&](const std::string& text) {
        const json line = json::parse(text);
        if (line["t"] == "report" && line["kind"] == "started") newLevel = true;
        if (line["t"] == "food" && newLevel) {
            z.push_back(line["pos"][2].get<float>());
            newLevel = false;
        }
    };
    app::GameRunner runner(options, std::move(services));
    // EXPECT, not ASSERT: after a failed run the log sink must still be restored and the folder
    // removed.
    EXPECT_EQ(app::ReportErrors(runner.Run()), 0);
    platform::ResetLogSink();
    // The caller passes the same folder twice; removing it here lets the second run begin without
    // what the first one stored.
    fs::remove_all(dataDir);
    return z;
}

// Merges standard output into the result, so a message is found on whichever stream it was
// printed. The arguments go through a shell and must be quoted for it.
std::string RunGame(const std::string& args, int& exitCode) {
    return testing_support::CommandOutput(std::string(SNACK_APP_PATH) + " " + args + " 2>&1",
                                          exitCode);
}

// The first call gives the unchanged position, 16, on both levels. With the set it becomes 40
// twice, which shows that the value also holds for the second level and not just for the scene as
// first loaded.
TEST(SceneSet, MovesTheFirstRowOfEveryLevelItNames) {
    const fs::path dir = fs::temp_directory_path() / "snack-scene-set";
    EXPECT_EQ(FirstRowZ({}, dir), (std::vector<float>{16, 16}));
    EXPECT_EQ(FirstRowZ({"Level:LevelController._startOffset=40"}, dir),
              (std::vector<float>{40, 40}));
}

// Runs the program itself, because the exit code is part of what is checked. The set text comes
// last in the command, so a case can be appended as it stands.
TEST(SceneSet, RefusesWhatNamesNothingOrBreaksTheSetupWithExitTwo) {
    const fs::path dir = fs::temp_directory_path() / "snack-scene-set-refused";
    const std::string run = "--headless --autoplay --quiet --seed 1 --frames 5 --data-dir " +
                            dir.string() + " " + LevelPath + " --set ";
    struct Case {
        std::string set;
        const char* message;
    };
    // The single quotes belong to the shell; without them it would eat the double quotes around
    // \"Level\". Messages are matched as parts of the output. Byte positions count from 1: the
    // text before \xFF has 35 bytes, so the bad one is byte 36. The 40000 dots split the field
    // path into 40001 parts.
    const Case refused[] = {
        {"'Level:LevelController._startOfset=40'",
         "--set 'Level:LevelController._startOfset=40': object 'Level', component "
         "'LevelController', field '_startOfset': no such field"},
        {"'Levels:LevelController._startOffset=40'", "no object 'Levels'"},
        {"'Level:LevelController._startOffset=far'", "field '_startOffset': expected a number"},
        {"'Level:LevelController'", "--set needs OBJECT:Component.field=VALUE"},
        {"'Level:LevelController._chainMinLenght=9'",
         "_chainMaxLenght must not be less than _chainMinLenght. (with --set)"},
        // Values the fields take, but with which no level ever ends.
        {"'Racers/Player:RigidBody._mass=-1'",
         "object 'Racers/Player', component 'RigidBody': A rigid body's _mass must be above 0"},
        {"'Racers/Player:PlayerController._realControlSettings._moveSpeed=0'",
         "never reaches the finish: _realControlSettings._moveSpeed must be above 0"},
        {"'Racers/Player:PlayerController._realControlSettings._moveFinishSpeed=-1'",
         "_realControlSettings._moveFinishSpeed must be above 0"},
        {"'Level:LevelController._scaleSpeed=-1'", "_scaleSpeed must not be below 0"},
        // A template that holds its own generator copies it with every item.
        {"'Level:LevelController._foodTemplate=\"Level\"'",
         "food template (_foodTemplate) 'Level' holds a level generator"},
        // Texts that cannot be set: too deep to build, or not text at all.
        {"'Level:LevelController._a" + std::string(40000, '.') + "=1'",
         "the field path has 40001 parts; records nest at most 512 deep"},
        {"'Level:LevelController._startOffset=\xFF'",
         "--set 'Level:LevelController._startOffset=\\xFF': byte 36 is not UTF-8 text"},
        {"'Level:LevelController._start\xC3Offset=1'", "byte 29 is not UTF-8 text"},
    };
    for (const Case& c : refused) {
        int code = -1;
        const std::string out = RunGame(run + c.set, code);
        // Cut short because one case is over 40000 characters long.
        EXPECT_EQ(code, 2) << c.set.substr(0, 100);
        EXPECT_NE(out.find(c.message), std::string::npos) << out.substr(0, 500);
    }
    // The same command with a valid set must succeed, which shows that the refusals above came
    // from the set and not from the shared arguments.
    int code = -1;
    RunGame(run + "'Level:LevelController._startOffset=40'", code);
    EXPECT_EQ(code, 0);
    fs::remove_all(dir);
}

}  // namespace
