#include "app/hosts/WindowHost.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/hosts/FrameStats.h"
#include "app/hosts/WindowPlay.h"
#include "app/runner/GameRunner.h"
#include "platform/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/ManualInput.h"
#ifdef SNACK_HAVE_SPEAKERS
#include "platform/audio/SpeakerOutput.h"
#endif
#include "platform/render/GameWindow.h"
#include "platform/render/PngFile.h"
#include "platform/render/Renderer.h"

namespace app {

using namespace platform;

namespace {

// Draws each frame in the window and shows it, with the screenshots and statistics asked for.
class WindowDrawing : public FrameView {
public:
    WindowDrawing(GameWindow& window, DrawOptions draw) : _window(window), _draw(std::move(draw)) {}
    bool Open();  // false when the window cannot be drawn in, with the reason printed
    void FrameEnded(Engine& engine) override;
    int End(int64_t lastFrame);  // the statistics; 2: a screenshot never reached, 1: one failed

private:
    void TakeScreenshots(int64_t frame);

    GameWindow& _window;
    DrawOptions _draw;
    std::unique_ptr<Renderer> _renderer;
    FrameStats _stats;
    FrameStats _lastSecond;
    double _secondStart = 0;
    bool _statsStarted = false;
    bool _screenshotFailed = false;
};

bool WindowDrawing::Open() {
    try {
        _renderer = std::make_unique<Renderer>();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "snacksprint: cannot draw in the window: %s\n", e.what());
        return false;
    }
    return true;
}

void WindowDrawing::FrameEnded(Engine& engine) {
    if (_draw.stats && !_statsStarted) {
        _statsStarted = true;
        std::fprintf(stderr, "stats: drawing %dx%d with %s\n", _window.Width(), _window.Height(),
                     _renderer->GpuName().c_str());
        _secondStart = _window.Seconds();
    }
    _renderer->Observe(engine);
    // Frame times are the drawing's alone, not the game's frame, screenshots or waiting.
    const double drawStart = _window.Seconds();
    _renderer->Draw(engine, _window.Width(), _window.Height());
    if (_draw.stats) _renderer->Finish();
    const double drawSeconds = _window.Seconds() - drawStart;
    TakeScreenshots(engine.FrameCount());
    _window.Present();
    if (!_draw.stats) return;
    _stats.Add(drawSeconds, _renderer->DrawCalls());
    _lastSecond.Add(drawSeconds, _renderer->DrawCalls());
    if (drawStart - _secondStart >= 1) {
        std::fprintf(stderr, "%s\n", _lastSecond.Report().c_str());
        _lastSecond.Reset();
        _secondStart = drawStart;
    }
}

void WindowDrawing::TakeScreenshots(int64_t frame) {
    for (const auto& [shotFrame, path] : _draw.screenshots) {
        if (shotFrame != frame) continue;
        std::vector<uint8_t> pixels;
        _renderer->ReadPixels(_window.Width(), _window.Height(), pixels);
        if (!WritePng(path, _window.Width(), _window.Height(), pixels)) {
            std::fprintf(stderr, "snacksprint: %s: cannot write the screenshot\n", path.c_str());
            _screenshotFailed = true;
        }
    }
}

int WindowDrawing::End(int64_t lastFrame) {
    if (_draw.stats) std::fprintf(stderr, "%s\n", _stats.Report().c_str());
    // A picture asked of a frame the run never reached is an error, not a missing file.
    bool missed = false;
    for (const auto& [frame, path] : _draw.screenshots)
        if (frame > lastFrame) {
            std::fprintf(stderr,
                         "snacksprint: --screenshot %lld:%s: the run ended before that frame\n",
                         static_cast<long long>(frame), path.c_str());
            missed = true;
        }
    return missed ? 2 : _screenshotFailed ? 1 : 0;
}

}  // namespace

int PlayInWindow(const RunOptions& options, const DrawOptions& draw) {
    // Declared in the order they must end in reverse: the game's engine before the speakers,
    // the renderer's GL objects before the window's context, all before SDL closes.
    GameWindow window("Snack Sprint", draw.width, draw.height);
    if (!window.IsOpen()) {
        std::fprintf(stderr, "snacksprint: %s\n", window.Error().c_str());
        return NoWindow;
    }
    WindowDrawing drawing(window, draw);
    if (!drawing.Open()) return NoWindow;
    RunnerServices services;
    services.view = &drawing;
#ifdef SNACK_HAVE_SPEAKERS
    std::string noSpeakers;
    const std::unique_ptr<AudioOutput> speakers = SpeakerOutput::Open(noSpeakers);
    if (speakers)
        services.speakers.push_back(speakers.get());
    else
        Log("snacksprint: no sound: " + noSpeakers);
#endif
    ManualInput* pointer = nullptr;
    const std::unique_ptr<GameRunner> runner =
        MakeWindowRunner(options, window.Width(), window.Height(), std::move(services), pointer);
    int exitCode = 0;
    if (!runner->Start(exitCode)) return exitCode;

    ManualInput ignored;  // the events of a window that a script or the built-in finger plays
    double last = window.Seconds();
    const auto elapsed = [&] {
        const double now = window.Seconds();
        const double seconds = now - last;
        last = now;
        return static_cast<float>(seconds);
    };
    while (window.PumpEvents(pointer ? *pointer : ignored) && runner->Frame(elapsed())) {
    }

    const int drawn = drawing.End(runner->GetEngine().FrameCount());
    exitCode = runner->Finish();
    return exitCode != 0 ? exitCode : drawn;
}

}  // namespace app
