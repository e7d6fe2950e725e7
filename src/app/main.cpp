/*
 * Turns the command line into an exit code. Options are parsed first and help is answered next;
 * only then are the game's components registered, ahead of either checking a scene or running one
 * headless. Bad options and reported scene problems give 2, a std::exception caught around the run
 * gives 1, and a finished run gives whatever the runner returns.
 */
#include <cstdio>
#include <exception>
#include <string>

#include "app/HeadlessRunner.h"
#include "app/RunOptions.h"
#include "platform/Engine.h"
#include "platform/SceneFile.h"
#include "session/GameComponents.h"

namespace {

#ifndef SNACK_ASSETS_DIR
#define SNACK_ASSETS_DIR "assets"
#endif

int CheckScene(const std::string& path) {
    platform::Engine engine;
    std::vector<std::string> problems;
    try {
        platform::Scene scene(path);
        platform::BuildSceneFromFile(scene, path);
        problems = platform::CheckSceneSetup(scene, path);
    } catch (const platform::SceneError& e) {
        // A throw skips the assignment above, so the list printed is the exception's own.
        problems = e.Problems();
    }
    for (const std::string& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
    if (!problems.empty()) return 2;
    std::printf("%s: ok\n", path.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    app::RunOptions options;
    std::string error;
    if (!app::ParseRunOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "snacksprint: %s\n(see snacksprint --help)\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(app::UsageText, stdout);
        return 0;
    }
    game::RegisterGameComponents();
    try {
        if (!options.checkScenePath.empty()) return CheckScene(options.checkScenePath);
        // Adjacent literals join at compile time, so the macro must stay a string literal:
        // "assets" gives "assets/scenes/level.json".
        if (options.scenePath.empty()) options.scenePath = SNACK_ASSETS_DIR "/scenes/level.json";
        // There is no window yet: every run is headless.
        app::HeadlessRunner runner(options);
        return runner.Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "snacksprint: internal error: %s\n", e.what());
        return 1;
    }
}
