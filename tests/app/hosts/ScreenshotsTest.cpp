// Screenshots as a user meets them: each asked-for frame is written; one whose frame the run
// never reached is a bad request (exit 2), one that cannot be written a failure (exit 1), and
// each is named on stderr.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Support.h"

namespace {

namespace fs = std::filesystem;

std::string RunSaying(const std::string& args, int& exitCode) {
    const std::string command = std::string(SNACK_APP_PATH) +
                                " --headless --quiet --autoplay --seed 1 --frames 20 " + args +
                                " " SNACK_ASSETS_DIR "/scenes/level.json 2>&1 >/dev/null";
    return testing_support::CommandOutput(command, exitCode);
}

TEST(Screenshots, AFrameNeverReachedIsRefusedAndAFileNotWrittenFails) {
    const fs::path dir = fs::temp_directory_path() / "snack-screenshots";
    fs::remove_all(dir);
    fs::create_directories(dir / "a-folder.png");
    const std::string shot = (dir / "shot.png").string();
    const std::string late = (dir / "late.png").string();
    const std::string folder = (dir / "a-folder.png").string();
    struct Case {
        std::string args;
        int exitCode;
        std::string says;
    };
    const Case cases[] = {
        {"--screenshot 10:" + shot, 0, ""},
        {"--screenshot 10:" + shot + " --screenshot 21:" + late, 2,
         "snacksprint: --screenshot 21:" + late + ": the run ended before that frame\n"},
        {"--screenshot 10:" + folder, 1,
         "snacksprint: " + folder + ": cannot write the screenshot\n"},
        // A frame never reached outweighs a file not written.
        {"--screenshot 10:" + folder + " --screenshot 30:" + late, 2,
         "snacksprint: " + folder + ": cannot write the screenshot\nsnacksprint: --screenshot 30:" +
             late + ": the run ended before that frame\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        fs::remove(shot);
        int code = -1;
        EXPECT_EQ(RunSaying(c.args, code), c.says);
        EXPECT_EQ(code, c.exitCode);
        EXPECT_EQ(fs::exists(shot), c.args.find(shot) != std::string::npos);
        EXPECT_FALSE(fs::exists(late));
    }
    fs::remove_all(dir);
}

}  // namespace
