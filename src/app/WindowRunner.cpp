/*
 * Runs the windowed game from opening the window to the exit code. Run calls SetUp, repeats Frame
 * until the window or the game ends, then reports and finishes the game. Each Frame passes events
 * and elapsed time to the WindowGame, draws its engine and takes screenshots before the picture is
 * presented.
 */
#include "app/WindowRunner.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "app/WindowGame.h"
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

WindowRunner::WindowRunner(RunOptions options, DrawOptions draw)
    : _options(std::move(options)), _draw(std::move(draw)) {}

WindowRunner::~WindowRunner() {
    // The renderer's GL objects go before the window's context, the speakers after the game's
    // engine and before SDL closes with the window.
    _renderer.reset();
    _game.reset();
    _speakers.reset();
    _window.reset();
}

bool WindowRunner::SetUp() {
    _window = std::make_unique<GameWindow>("Snack Sprint", _draw.width, _draw.height);
    if (!_window->IsOpen()) {
        std::fprintf(stderr, "snacksprint: %s\n", _window->Error().c_str());
        return false;
    }
    try {
        _renderer = std::make_unique<Renderer>();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "snacksprint: cannot draw in the window: %s\n", e.what());
        return false;
    }
    _game = std::make_unique<WindowGame>(_options, _window->Width(), _window->Height());
    // On failure _startFailure holds the exit code, and _game stays set so that Run can tell this
    // case from a missing window.
    if (!_game->Start(_startFailure)) return false;
#ifdef SNACK_HAVE_SPEAKERS
    std::string noSpeakers;
    _speakers = SpeakerOutput::Open(noSpeakers);
    // Failing to open the speakers is only logged; the game plays on silently.
    if (_speakers)
        _game->GetEngine().GetAudio().AddOutput(_speakers.get());
    else
        Log("snacksprint: no sound: " + noSpeakers);
#endif
    return true;
}

int WindowRunner::Run() {
    // _game is created only after the window and renderer succeed, so null here means there was
    // nothing to draw in.
    if (!SetUp()) return _game ? _startFailure : NoWindow;
    if (_draw.stats)
        std::fprintf(stderr, "stats: drawing %dx%d with %s\n", _window->Width(), _window->Height(),
                     _renderer->GpuName().c_str());
    // Both clocks start after setup, so loading time is not counted in the first frame.
    _lastTime = _secondStart = _window->Seconds();
    while (Frame()) {
    }
    if (_draw.stats) std::fprintf(stderr, "%s\n", _stats.Report().c_str());
    // A picture asked of a frame the run never reached is an error, not a missing file.
    bool missed = false;
    // If the run ends at frame 320, a screenshot asked of frame 500 is missed and one of frame 320
    // is not.
    for (const auto& [frame, path] : _draw.screenshots)
        if (frame > _game->GetEngine().FrameCount()) {
            std::fprintf(stderr,
                         "snacksprint: --screenshot %lld:%s: the run ended before that frame\n",
                         static_cast<long long>(frame), path.c_str());
            missed = true;
        }
    const int exitCode = _game->Finish();
    // The game's own failure code comes first, then 2 for a missed screenshot, then 1 for one that
    // could not be written.
    if (exitCode != 0) return exitCode;
    return missed ? 2 : _screenshotFailed ? 1 : 0;
}

bool WindowRunner::Frame() {
    // Events are pumped even when no person plays, since that is also how closing the window is
    // noticed; this object takes the unused input.
    ManualInput ignored;
    ManualInput* pointer = _game->Pointer();
    if (!_window->PumpEvents(pointer ? *pointer : ignored)) return false;
    const double now = _window->Seconds();
    const double elapsed = now - _lastTime;
    _lastTime = now;
    // The result is held until the end, so the run's last frame is still drawn, captured and
    // counted.
    const bool more = _game->Frame(elapsed);
    Engine& engine = _game->GetEngine();
    _renderer->Observe(engine);
    // Frame times are the drawing's alone, not the game's frame, screenshots or waiting.
    const double drawStart = _window->Seconds();
    _renderer->Draw(engine, _window->Width(), _window->Height());
    if (_draw.stats) _renderer->Finish();
    const double drawSeconds = _window->Seconds() - drawStart;
    TakeScreenshots();
    _window->Present();
    if (_draw.stats) {
        _stats.Add(drawSeconds, _renderer->DrawCalls());
        _lastSecond.Add(drawSeconds, _renderer->DrawCalls());
        // With frames 0.4 s apart, the report comes at 1.2 s and the next interval starts from
        // there.
        if (now - _secondStart >= 1) {
            std::fprintf(stderr, "%s\n", _lastSecond.Report().c_str());
            _lastSecond.Reset();
            _secondStart = now;
        }
    }
    return more;
}

// Several paths may name the same frame, and each gets its own file. A failed write is remembered
// for the exit code while play continues.
void WindowRunner::TakeScreenshots() {
    for (const auto& [frame, path] : _draw.screenshots) {
        if (frame != _game->GetEngine().FrameCount()) continue;
        std::vector<uint8_t> pixels;
        _renderer->ReadPixels(_window->Width(), _window->Height(), pixels);
        if (!WritePng(path, _window->Width(), _window->Height(), pixels)) {
            std::fprintf(stderr, "snacksprint: %s: cannot write the screenshot\n", path.c_str());
            _screenshotFailed = true;
        }
    }
}

}  // namespace app
