/*
 * Opens a window, builds a runner that takes its pointer, then loops: pump events, follow scene
 * edits, play one frame, draw and present it. WindowDrawing is the drawing half; its Open must
 * succeed before its other methods are called, as they use the drawing without checking it. The
 * window's clock gives the time to the frame clock, the scene watch and the statistics alike. When
 * the loop ends, the errors of the screenshots and of the run are joined into one list.
 */
#include "app/hosts/WindowHost.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/hosts/FrameStats.h"
#include "app/hosts/SceneDrawing.h"
#include "app/hosts/SceneWatch.h"
#include "app/hosts/WindowPlay.h"
#include "app/runner/GameRunner.h"
#include "platform/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/ManualInput.h"
#ifdef SNACK_HAVE_SPEAKERS
#include "platform/audio/SpeakerOutput.h"
#endif
#include "platform/render/GameWindow.h"
#include "platform/render/Renderer.h"

namespace app {

using namespace platform;

namespace {

// Draws each frame in the window and shows it, with the screenshots and statistics asked for.
class WindowDrawing {
public:
    WindowDrawing(GameWindow& window, DrawOptions draw) : _window(window), _draw(std::move(draw)) {}
    bool Open();  // false when the window cannot be drawn in, with the reason printed
    void FrameEnded(Engine& engine);  // after each frame the runner ran
    AppErrors End();                  // prints the statistics; the screenshots' errors
    void SetNotice(std::vector<std::string> lines) {
        _drawing->GetRenderer().SetNotice(std::move(lines));
    }

private:
    GameWindow& _window;
    DrawOptions _draw;
    std::unique_ptr<SceneDrawing> _drawing;
    // Only the frames since the last printed line; End prints the statistics that the drawing
    // itself keeps.
    FrameStats _lastSecond;
    double _secondStart = 0;
    bool _statsStarted = false;
};

bool WindowDrawing::Open() {
    try {
        _drawing = std::make_unique<SceneDrawing>(std::make_unique<Renderer>(), _draw);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "snacksprint: cannot draw in the window: %s\n", e.what());
        return false;
    }
    return true;
}

void WindowDrawing::FrameEnded(Engine& engine) {
    // Waits for the first frame, so the time spent starting the runner does not count towards the
    // first interval.
    if (_draw.stats && !_statsStarted) {
        _statsStarted = true;
        std::fprintf(stderr, "stats: drawing %dx%d with %s\n", _window.Width(), _window.Height(),
                     _drawing->GetRenderer().GpuName().c_str());
        _secondStart = _window.Seconds();
    }
    _drawing->Observe(engine);
    const double drawStart = _window.Seconds();
    const double drawSeconds = _drawing->Draw(engine, _window.Width(), _window.Height());
    _window.Present();
    if (!_draw.stats) return;
    _lastSecond.Add(drawSeconds, _drawing->GetRenderer().DrawCalls());
    // Measured between draw starts, so a line covers a second or slightly more: with the interval
    // begun at 0 and draws starting at 0.4, 0.9 and 1.1, the third prints, its own draw included,
    // and the next interval counts from 1.1.
    if (drawStart - _secondStart >= 1) {
        std::fprintf(stderr, "%s\n", _lastSecond.Report().c_str());
        _lastSecond.Reset();
        _secondStart = drawStart;
    }
}

AppErrors WindowDrawing::End() {
    if (_draw.stats) std::fprintf(stderr, "%s\n", _drawing->Stats().Report().c_str());
    return _drawing->Errors();
}

}  // namespace

std::optional<AppErrors> PlayInWindow(const RunOptions& options, const DrawOptions& draw) {
    // Declared in the order they must end in reverse: the game's engine before the speakers,
    // the renderer's GL objects before the window's context, all before SDL closes.
    GameWindow window("Snack Sprint", draw.width, draw.height);
    if (!window.IsOpen()) {
        std::fprintf(stderr, "snacksprint: %s\n", window.Error().c_str());
        // No value means nothing was played, which lets the caller fall back to a headless run; an
        // empty list would mean a run without errors.
        return std::nullopt;
    }
    WindowDrawing drawing(window, draw);
    if (!drawing.Open()) return std::nullopt;
    RunnerServices services;
    AudioOutput* heard = nullptr;  // the speakers, silenced while the game is paused
#ifdef SNACK_HAVE_SPEAKERS
    std::string noSpeakers;
    const std::unique_ptr<AudioOutput> speakers = SpeakerOutput::Open(noSpeakers);
    if (speakers) {
        heard = speakers.get();
        services.speakers.push_back(heard);
    } else {
        Log("snacksprint: no sound: " + noSpeakers);
    }
#endif
    std::unique_ptr<SceneWatch> watch;
    if (options.watch) {
        watch = std::make_unique<SceneWatch>(options.scenePath, options.sceneSets);
        services.sceneBuilder = watch->Builder();
        std::fprintf(stderr, "snacksprint: watching %s: the level starts again when it changes\n",
                     options.scenePath.c_str());
    }
    // MakeWindowRunner points this at the input it hands over with the services, so it is not
    // freed here.
    ManualInput* pointer = nullptr;
    const std::unique_ptr<GameRunner> runner =
        MakeWindowRunner(options, window.Width(), window.Height(), std::move(services), pointer);
    // Returned as a list, even though no frame was played, so the caller reports the errors and
    // does not try again headless.
    if (AppErrors errors = runner->Start(); !errors.empty()) return errors;

    FrameClock clock;
    // Started after the runner, which keeps the runner's own start-up time out of the first frame.
    clock.Start(window.Seconds());
    std::vector<std::string> notice;
    // Events come first, so a frame sees the latest pointer input and a closed window plays no
    // further frame.
    while (window.PumpEvents(*pointer) && !runner->Over()) {
        if (watch &&
            FollowSceneEdits(*runner, *watch, window.Seconds(), notice) != SceneWatch::Change::None)
            drawing.SetNotice(notice);
        // Away, the window waits for the player's return without spinning.
        if (!PlayWindowFrame(*runner, clock, window.Seconds(), window.Away(), heard)) {
            window.WaitForEvent(100);
            continue;
        }
        drawing.FrameEnded(runner->GetEngine());
    }

    // Called before Finish, so the screenshots' errors come ahead of the run's in the list.
    AppErrors errors = drawing.End();
    const AppErrors finished = runner->Finish();
    errors.insert(errors.end(), finished.begin(), finished.end());
    return errors;
}

}  // namespace app
