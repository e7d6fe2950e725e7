// What a run prints besides its summary: nothing by default, the generator's rows on request,
// and a clear message when the sound file cannot be written.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "Support.h"

namespace {

namespace fs = std::filesystem;

// Runs the game as its own process; its standard error, and its exit code.
std::string StandardError(const std::string& args, int& exitCode) {
    const std::string command = std::string(SNACK_APP_PATH) + " " + args + " 2>&1 >/dev/null";
    return testing_support::CommandOutput(command, exitCode);
}

TEST(LogOutput, ARunIsQuietUnlessVerboseAndABadSoundFileIsNamed) {
    const fs::path dir = fs::temp_directory_path() / "snack-log-output";
    fs::remove_all(dir);
    const std::string common = "--headless --autoplay --seed 1 --frames 600 --data-dir " +
                               dir.string() + " " SNACK_ASSETS_DIR "/scenes/level.json";
    int code = -1;
    EXPECT_EQ(StandardError(common, code), "");
    EXPECT_EQ(code, 0);

    const std::string verbose = StandardError(common + " --verbose", code);
    EXPECT_EQ(code, 0);
    // The key comes first, then the generator's rows that it explains.
    const std::string key = "food rows: one line per open chain and row, CHAIN::LAID::LENGTH";
    EXPECT_EQ(verbose.rfind(key, 0), 0u) << verbose.substr(0, 120);
    const size_t firstRow = verbose.find('\n') + 1;
    EXPECT_EQ(verbose.compare(firstRow, 6, "0::0::"), 0) << verbose.substr(0, 300);

    const std::string bad =
        StandardError(common + " --audio-out /nonexistent-folder/race.wav", code);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(bad,
              "snacksprint: --audio-out /nonexistent-folder/race.wav: the folder "
              "/nonexistent-folder does not exist\n");
    fs::remove_all(dir);
}

}  // namespace
