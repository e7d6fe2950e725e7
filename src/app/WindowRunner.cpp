#include "app/WindowRunner.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "app/AutoplayInput.h"
#include "platform/Analytics.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/ManualInput.h"
#include "platform/Random.h"
#include "platform/SceneFile.h"
#include "platform/ScriptedInput.h"
#include "platform/Settings.h"
#include "platform/UiTaps.h"
#include "platform/render/GameWindow.h"
#include "platform/render/PngFile.h"
#include "platform/render/Renderer.h"

namespace app {

using namespace platform;

WindowRunner::WindowRunner(RunOptions options, DrawOptions draw)
    : _options(std::move(options)), _draw(std::move(draw)) {}

WindowRunner::~WindowRunner() {
    // The renderer's GL objects go before the window's context, the taps before the engine.
    _taps.reset();
    _renderer.reset();
    _engine.reset();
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
    if (_options.quiet) SetLogSink({});
    if (_options.seed)
        Random::Seed(*_options.seed);
    else
        Random::SeedFromClock();
    _engine = std::make_unique<Engine>();
    const std::string dataDir =
        _options.dataDir.empty() ? Settings::DefaultDataDir() : _options.dataDir;
    Settings::EnsureDir(dataDir);
    _engine->SetSettings(std::make_unique<Settings>(dataDir + "/settings.json"));
    _engine->SetAnalytics(std::make_unique<FileAnalytics>(dataDir + "/analytics.jsonl"));
    if (!_options.inputPath.empty()) {
        _engine->SetInputSource(ScriptedInput::FromFile(_options.inputPath));
    } else if (_options.autoplay) {
        _engine->SetInputSource(std::make_unique<AutoplayInput>());
    } else {
        auto pointer = std::make_unique<ManualInput>();
        pointer->SetScreen(_window->Width(), _window->Height());
        _pointer = pointer.get();
        _engine->SetInputSource(std::move(pointer));
    }
    _taps = std::make_unique<UiTaps>(*_engine);
    _engine->AddSceneFile(_options.scenePath);
    _engine->LoadScene(0);
    return true;
}

int WindowRunner::Run() {
    try {
        if (!SetUp()) return NoWindow;
    } catch (const SceneError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    } catch (const InputScriptError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    if (_draw.stats)
        std::fprintf(stderr, "stats: drawing %dx%d with %s\n", _window->Width(), _window->Height(),
                     _renderer->GpuName().c_str());
    _lastTime = _secondStart = _window->Seconds();
    while (Frame()) {
    }
    if (_draw.stats) std::fprintf(stderr, "%s\n", _stats.Report().c_str());
    return _screenshotFailed ? 1 : 0;
}

bool WindowRunner::Frame() {
    ManualInput ignored;
    if (!_window->PumpEvents(_pointer ? *_pointer : ignored)) return false;
    const double now = _window->Seconds();
    const double elapsed = now - _lastTime;
    _lastTime = now;
    const float dt = std::clamp(static_cast<float>(elapsed), 0.0f, Engine::MaxFrameTime);
    _engine->RunFrame(dt);
    _renderer->Observe(*_engine);
    _renderer->Draw(*_engine, _window->Width(), _window->Height());
    TakeScreenshots();
    _window->Present();
    if (_draw.stats && _engine->FrameCount() > 1) {
        _stats.Add(elapsed, _renderer->DrawCalls());
        _lastSecond.Add(elapsed, _renderer->DrawCalls());
        if (now - _secondStart >= 1) {
            std::fprintf(stderr, "%s\n", _lastSecond.Report().c_str());
            _lastSecond.Reset();
            _secondStart = now;
        }
    }
    return _options.frames < 0 || _engine->FrameCount() < _options.frames;
}

void WindowRunner::TakeScreenshots() {
    for (const auto& [frame, path] : _draw.screenshots) {
        if (frame != _engine->FrameCount()) continue;
        std::vector<uint8_t> pixels;
        _renderer->ReadPixels(_window->Width(), _window->Height(), pixels);
        if (!WritePng(path, _window->Width(), _window->Height(), pixels)) {
            std::fprintf(stderr, "snacksprint: %s: cannot write the screenshot\n", path.c_str());
            _screenshotFailed = true;
        }
    }
}

}  // namespace app
