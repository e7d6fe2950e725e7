// --watch in a real window, on an X display of its own (Xvfb): the scene file edited badly, then
// well, while the program plays on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Support.h"

namespace {

namespace fs = std::filesystem;

TEST(WindowWatch, TheWindowSaysABadEditPlaysOnAndRestartsOnAGoodOne) {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
    const fs::path dir = testing_support::FreshTestFolder("snack-window-watch");
    const fs::path scene = dir / "level.json";
    fs::copy_file(SNACK_ASSETS_DIR "/scenes/level.json", scene);
    const std::string d = dir.string(), s = scene.string();
    // Each step waits for the program to say the one before (a minute at most), so that no edit
    // lands before the window has read the scene.
    const std::string script =
        "set -u\n"
        "Xvfb -displayfd 3 -screen 0 720x1280x24 -nolisten tcp 3>" +
        d +
        "/display 2>/dev/null &\n"
        "x=$!\n"
        "for i in $(seq 100); do [ -s " +
        d +
        "/display ] && break; sleep 0.1; done\n"
        "DISPLAY=:$(cat " +
        d +
        "/display) SDL_AUDIODRIVER=dummy " SNACK_APP_PATH
        " --watch --autoplay --size 390x844 --data-dir " +
        d + " " + s + " >/dev/null 2>" + d +
        "/err &\n"
        "app=$!\n"
        "step() { for i in $(seq 600); do grep -q \"$1\" " +
        d +
        "/err && return 0;\n"
        "  kill -0 $app 2>/dev/null || break; sleep 0.1; done; echo \"never said: $1\"; return 1; "
        "}\n"
        "step 'watching' &&\n"
        "sed -i 's/\"_chainMinLenght\": 3/\"_chainMinLenght\": 0/' " +
        s +
        " &&\n"
        "step 'refuses it' &&\n"
        "sed -i 's/\"_chainMinLenght\": 0/\"_chainMinLenght\": 3/' " +
        s +
        " &&\n"
        "step 'changed: the level' && kill -0 $app && echo 'still playing'\n"
        "kill $app 2>/dev/null; wait $app 2>/dev/null; kill $x; wait $x 2>/dev/null\n"
        "cat " +
        d + "/err\n";
    testing_support::WriteAll(dir / "run.sh", script);
    int code = -1;
    const std::string out = testing_support::CommandOutput("bash " + d + "/run.sh 2>&1", code);
    EXPECT_NE(out.find("still playing"), std::string::npos) << out;
    EXPECT_NE(
        out.find("snacksprint: " + s +
                 " changed, but the scene check refuses it; the last good scene plays on:\n" + s +
                 ": object 'Level', component 'LevelController': The level generator's "
                 "_chainMinLenght must be at least 1.\n"),
        std::string::npos)
        << out;
    EXPECT_NE(out.find("snacksprint: " + s + " changed: the level starts again from it\n"),
              std::string::npos)
        << out;
    fs::remove_all(dir);
}

}  // namespace
