// A headless run loads no window, sound or GPU library: SDL2, EGL and OpenGL ES are opened only
// when something is drawn. An offscreen picture loads EGL and OpenGL ES, and still not SDL2.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Support.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> DrawingLibraries = {"libSDL2-2.0.so.0", "libEGL.so.1",
                                                   "libGLESv2.so.2"};

// The libraries the dynamic loader loaded for one run of the game, at start-up or later.
std::string LoaderLog(const std::string& args, int& exitCode) {
    const std::string command =
        "LD_DEBUG=files " + std::string(SNACK_APP_PATH) + " " + args + " 2>&1 >/dev/null";
    return testing_support::CommandOutput(command, exitCode);
}

bool Loaded(const std::string& log, const std::string& library) {
    return log.find("file=" + library + " ") != std::string::npos;
}

TEST(LoadedLibraries, AHeadlessRunLoadsNoDrawingLibraryAndAnOffscreenPictureNoWindow) {
    const fs::path dir = fs::temp_directory_path() / "snack-loaded-libraries";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string common = "--headless --autoplay --seed 1 --quiet --data-dir " +
                               (dir / "data").string() + " " SNACK_ASSETS_DIR "/scenes/level.json";
    int code = -1;
    const std::string headless = LoaderLog(common + " --frames 120", code);
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(Loaded(headless, "libc.so.6")) << "the loader's log is not readable: " << headless;
    for (const std::string& library : DrawingLibraries)
        EXPECT_FALSE(Loaded(headless, library)) << library << " is loaded by a headless run";
    // libcurl only for a run that sends its analytics to a collector.
    EXPECT_FALSE(Loaded(headless, "libcurl.so.4")) << "libcurl is loaded with no collector";

#ifdef SNACK_HAVE_RENDERER
    const fs::path picture = dir / "frame.png";
    const std::string drawn =
        LoaderLog(common + " --frames 3 --size 64x64 --screenshot 2:" + picture.string(), code);
    if (code != 0 || !fs::exists(picture))
        GTEST_SKIP() << "no offscreen drawing here (exit code " << code << ")";
    EXPECT_TRUE(Loaded(drawn, "libEGL.so.1"));
    EXPECT_TRUE(Loaded(drawn, "libGLESv2.so.2"));
    EXPECT_FALSE(Loaded(drawn, "libSDL2-2.0.so.0")) << "an offscreen picture opened no window";
#endif
    fs::remove_all(dir);
}

}  // namespace
