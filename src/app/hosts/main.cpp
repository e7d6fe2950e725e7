#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/hosts/DrawOptions.h"
#include "app/hosts/ExitCode.h"
#include "app/runner/GameRunner.h"
#include "app/runner/RaceResult.h"
#include "app/runner/RunOptions.h"
#include "app/sweep/Sweep.h"
#ifdef SNACK_HAVE_RENDERER
#include "app/hosts/FrameDrawing.h"
#include "app/hosts/WindowHost.h"
#include "platform/render/GameWindow.h"
#endif
#include "app/runner/GameComponents.h"
#include "platform/Engine.h"
#include "platform/scenefile/SceneFile.h"
#include "platform/scenefile/SceneOverrides.h"
#include "platform/scenefile/TextFile.h"

namespace {

#ifndef SNACK_ASSETS_DIR
#define SNACK_ASSETS_DIR "assets"
#endif

// With --set, the scene is checked as the run would play it.
int CheckScene(const std::string& path, const std::vector<std::string>& sets) {
    platform::Engine engine;
    std::vector<std::string> problems;
    try {
        platform::Scene scene(path);
        platform::SceneFileBuilder(path, sets)(scene);
        problems = platform::CheckSceneSetup(scene, path);
    } catch (const platform::SceneError& e) {
        problems = e.Problems();
    }
    for (const std::string& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
    if (!problems.empty()) return 2;
    std::printf("%s: ok\n", path.c_str());
    return 0;
}

// Output goes only into folders that exist: a mistyped path is refused, never made into folders.
std::string MissingOutputFolder(const app::RunOptions& options, const app::DrawOptions& draw) {
    std::vector<std::pair<std::string, std::string>> outputs = {
        {"--trace", options.tracePath},
        {"--audio-out", options.audioOutPath},
        {"--record", options.recordPath},
        {"--race-result", options.raceResultPath},
        {"--data-dir", options.dataDir}};
    for (const auto& shot : draw.screenshots) outputs.emplace_back("--screenshot", shot.second);
    for (const auto& [option, path] : outputs) {
        if (path.empty()) continue;
        const std::string missing = platform::MissingFolderFor(path);
        if (!missing.empty())
            return option + " " + path + ": the folder " + missing + " does not exist";
    }
    return std::string();
}

}  // namespace

int main(int argc, char** argv) {
    app::RunOptions options;
    app::DrawOptions draw;
    std::string error;
    std::vector<std::string> args(argv, argv + argc);
    app::SweepOptions sweep;
    if (!app::ParseSweepOptions(args, sweep, error)) {
        std::fprintf(stderr, "snacksprint: %s\n(see snacksprint --help)\n", error.c_str());
        return 2;
    }
    if (sweep.sweep || sweep.merge) {
        try {
            return app::ReportErrors(sweep.sweep ? app::RunSweep(sweep) : app::MergeSweeps(sweep));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "snacksprint: internal error: %s\n", e.what());
            return 1;
        }
    }
    const bool drawOptionsOk = app::TakeDrawOptions(args, draw, error);
    std::vector<const char*> rest;
    for (const std::string& a : args) rest.push_back(a.c_str());
    if (!drawOptionsOk ||
        !app::ParseRunOptions(static_cast<int>(rest.size()), rest.data(), options, error)) {
        std::fprintf(stderr, "snacksprint: %s\n(see snacksprint --help)\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(app::UsageText, stdout);
        std::fputs(app::DrawUsageText, stdout);
        std::fputs(app::SweepUsageText, stdout);
        return 0;
    }
    if (const std::string missing = MissingOutputFolder(options, draw); !missing.empty()) {
        std::fprintf(stderr, "snacksprint: %s\n", missing.c_str());
        return 2;
    }
    app::RegisterGameComponents();
    try {
        if (!options.checkScenePath.empty())
            return CheckScene(options.checkScenePath, options.sceneSets);
        if (options.scenePath.empty()) options.scenePath = SNACK_ASSETS_DIR "/scenes/level.json";
        if (!options.raceResultPath.empty()) {
            options.headless = true;  // a sweep's race: never in a window
            return app::RunAndRecordRaces(options);
        }
#ifdef SNACK_HAVE_RENDERER
        if (!options.headless && platform::GameWindow::DisplayPresent()) {
            const int result = app::PlayInWindow(options, draw);
            if (result != app::NoWindow) return result;
            if (!options.player) {
                std::fprintf(stderr,
                             "snacksprint: no window, so the built-in finger plays headless\n");
                if (options.inputPath.empty()) options.autoplay = true;
            }
        }
        std::unique_ptr<app::FrameDrawing> drawing;
        if (draw.DrawsHeadless()) drawing = std::make_unique<app::FrameDrawing>(draw);
#else
        if (draw.DrawsHeadless()) {
            std::fprintf(stderr, "snacksprint: this build has no renderer (see cmake's output)\n");
            return 2;
        }
#endif
        options.headless = true;  // from here on the run has no window, asked for or not
        app::RunnerServices services;
#ifdef SNACK_HAVE_RENDERER
        services.view = drawing.get();
#endif
        app::GameRunner runner(options, std::move(services));
        const int result = runner.Run();
#ifdef SNACK_HAVE_RENDERER
        // A picture asked of a frame the run never reached is an error, not a missing file.
        if (drawing && result == 0) {
            const std::vector<std::string> missed = drawing->MissedScreenshots();
            for (const std::string& shot : missed)
                std::fprintf(stderr,
                             "snacksprint: --screenshot %s: the run ended before that frame\n",
                             shot.c_str());
            if (!missed.empty()) return 2;
        }
        if (result == 0 && drawing && drawing->ScreenshotFailed()) return 1;
#endif
        return result;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "snacksprint: internal error: %s\n", e.what());
        return 1;
    }
}
