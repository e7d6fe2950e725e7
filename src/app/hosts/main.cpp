#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/funnel/Funnel.h"
#include "app/hosts/DrawOptions.h"
#include "app/hosts/ExitCode.h"
#include "app/hosts/SceneCommands.h"
#include "app/runner/GameRunner.h"
#include "app/runner/RunOptions.h"
#include "app/sweep/Sweep.h"
#ifdef SNACK_HAVE_RENDERER
#include "app/hosts/FrameDrawing.h"
#include "app/hosts/WindowHost.h"
#include "platform/render/GameWindow.h"
#endif
#include "app/runner/GameComponents.h"
#include "platform/Engine.h"
#include "platform/text/TextFile.h"

namespace {

#ifndef SNACK_ASSETS_DIR
#define SNACK_ASSETS_DIR "assets"
#endif

// A command about a scene file says what it has to say and ends.
int Said(const app::SceneCommandOutput& said) {
    std::fputs(said.out.c_str(), stdout);
    std::fputs(said.err.c_str(), stderr);
    return said.exitCode;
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

#ifdef SNACK_HAVE_RENDERER
// The headless host: frames of 1/60 s, each drawn offscreen when pictures or statistics are
// asked for.
app::AppErrors PlayHeadless(const app::RunOptions& options, const app::DrawOptions& draw) {
    std::unique_ptr<app::FrameDrawing> drawing;
    if (draw.DrawsHeadless()) drawing = std::make_unique<app::FrameDrawing>(draw);
    app::GameRunner runner(options);
    app::AppErrors errors = runner.Start();
    if (!errors.empty()) return errors;
    while (!runner.Over()) {
        runner.Frame(platform::Engine::DefaultFrameTime);
        if (drawing) drawing->FrameEnded(runner.GetEngine());
    }
    errors = runner.Finish();
    if (!drawing) return errors;
    // A picture asked of a frame the run never reached is an error, not a missing file; of a
    // run that failed, only the pictures that could not be written are said.
    const bool runFailed = !errors.empty();
    for (const app::AppError& shot : drawing->Errors())
        if (!runFailed || shot.kind == app::ErrorKind::ShotNotWritten) errors.push_back(shot);
    return errors;
}
#endif

// Everything the program does but a sweep or a merge: a sweep's races, played by copies of
// the sweeping process, come here with their arguments too, and what the sweep made for them.
int RunProgram(std::vector<std::string> args, const app::SweepCopy* sweepCopy = nullptr) {
    app::RunOptions options;
    app::DrawOptions draw;
    std::string error;
    const bool drawOptionsOk = app::TakeDrawOptions(args, draw, error);
    std::vector<const char*> rest;
    for (const std::string& a : args) rest.push_back(a.c_str());
    if (!drawOptionsOk ||
        !app::ParseRunOptions(static_cast<int>(rest.size()), rest.data(), options, error)) {
        std::fprintf(stderr, "snacksprint: %s\n(see snacksprint --help)\n", error.c_str());
        return app::ExitRefused;
    }
    if (options.help) {
        std::fputs(app::UsageText, stdout);
        std::fputs(app::DrawUsageText, stdout);
        std::fputs(app::SweepUsageText, stdout);
        std::fputs(app::FunnelUsageText, stdout);
        return app::ExitOk;
    }
    if (const std::string missing = MissingOutputFolder(options, draw); !missing.empty()) {
        std::fprintf(stderr, "snacksprint: %s\n", missing.c_str());
        return app::ExitRefused;
    }
    if (!sweepCopy) app::RegisterGameComponents();  // a sweep's copy has the sweep's
    try {
        if (!options.checkScenePath.empty())
            return Said(app::CheckSceneCommand(options.checkScenePath, options.sceneSets));
        if (options.scenePath.empty()) options.scenePath = SNACK_ASSETS_DIR "/scenes/level.json";
        if (options.describe)
            return Said(app::DescribeSceneCommand(options.scenePath, options.sceneSets,
                                                  options.describeObject));
        if (!options.raceResultPath.empty()) {
            options.headless = true;  // a sweep's race: never in a window, nothing drawn
            if (sweepCopy) return app::ReportErrors(sweepCopy->Play(std::move(options)));
            return app::ReportErrors(app::GameRunner(options).Run());
        }
#ifdef SNACK_HAVE_RENDERER
        if (!options.headless && platform::GameWindow::DisplayPresent()) {
            if (const std::optional<app::AppErrors> played = app::PlayInWindow(options, draw))
                return app::ReportErrors(*played);
            if (!options.player) {
                std::fprintf(stderr,
                             "snacksprint: no window, so the built-in finger plays headless\n");
                if (options.inputPath.empty()) options.autoplay = true;
            }
        }
        if (options.watch) {
            std::fprintf(stderr,
                         "snacksprint: --watch needs a window, and none could be opened "
                         "(is there a display?)\n");
            return app::ExitRefused;
        }
        options.headless = true;  // from here on the run has no window, asked for or not
        return app::ReportErrors(PlayHeadless(options, draw));
#else
        if (options.watch) {
            std::fprintf(stderr, "snacksprint: --watch needs a window: this build has none\n");
            return app::ExitRefused;
        }
        if (draw.DrawsHeadless()) {
            std::fprintf(stderr, "snacksprint: this build has no renderer (see cmake's output)\n");
            return app::ExitRefused;
        }
        options.headless = true;  // from here on the run has no window, asked for or not
        return app::ReportErrors(app::GameRunner(options).Run());
#endif
    } catch (const std::exception& e) {
        std::fprintf(stderr, "snacksprint: internal error: %s\n", e.what());
        return app::ExitFailed;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    app::SweepOptions sweep;
    std::string error;
    if (!app::ParseSweepOptions(args, sweep, error)) {
        std::fprintf(stderr, "snacksprint: %s\n(see snacksprint --help)\n", error.c_str());
        return app::ExitRefused;
    }
    app::FunnelOptions funnel;
    if (!sweep.sweep && !sweep.merge && !sweep.compare &&
        !app::ParseFunnelOptions(args, funnel, error)) {
        std::fprintf(stderr, "snacksprint: %s\n(see snacksprint --help)\n", error.c_str());
        return app::ExitRefused;
    }
    if (funnel.funnel) {
        try {
            return app::ReportErrors(app::RunFunnel(funnel));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "snacksprint: internal error: %s\n", e.what());
            return app::ExitFailed;
        }
    }
    if (sweep.sweep || sweep.merge || sweep.compare) {
        try {
            sweep.defaultScenePath = SNACK_ASSETS_DIR "/scenes/level.json";
            // A --vary is checked on the scene before any race; the copies that play the races
            // start with the components registered.
            app::RegisterGameComponents();
            const app::RaceBody race = [](const std::vector<std::string>& argv,
                                          const app::SweepCopy& prepared) {
                return RunProgram(argv, &prepared);
            };
            return app::ReportErrors(sweep.sweep   ? app::RunSweep(sweep, race)
                                     : sweep.merge ? app::MergeSweeps(sweep)
                                                   : app::CompareSweeps(sweep));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "snacksprint: internal error: %s\n", e.what());
            return app::ExitFailed;
        }
    }
    return RunProgram(std::move(args));
}
