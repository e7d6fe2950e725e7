/*
 * Draws an engine's frames offscreen to write screenshots and gather frame statistics. The
 * constructor listens for an engine start, and the start handler then listens for the end of each
 * frame. Frame ends create the context and renderer on first use, and draw only when statistics or
 * a screenshot call for it. The statistics are printed on destruction.
 */
#include "app/FrameDrawing.h"

#include <cstdio>
#include <exception>

#include "platform/Engine.h"
#include "platform/render/OffscreenContext.h"
#include "platform/render/PngFile.h"
#include "platform/render/Renderer.h"

namespace app {

using namespace platform;

FrameDrawing::FrameDrawing(DrawOptions options) : _options(std::move(options)) {
    // The callback holds this, so the token is kept for the destructor to unsubscribe with.
    _startedToken = Engine::StartedEvent().Subscribe([this] { OnEngineStarted(); });
}

FrameDrawing::~FrameDrawing() {
    Engine::StartedEvent().Unsubscribe(_startedToken);
    if (_options.stats && _stats.Frames() > 0)
        std::fprintf(stderr, "%s\n", _stats.Report().c_str());
    // The renderer was created on top of the context, so it is released first.
    _renderer.reset();
    _context.reset();
}

void FrameDrawing::OnEngineStarted() {
    // The engine lives shorter than this object, so its event is left to die with it.
    Engine* engine = Engine::CurrentOrNull();
    engine->FrameEndedEvent().Subscribe([this, engine] { OnFrameEnded(*engine); });
}

bool FrameDrawing::EnsureRenderer() {
    if (_renderer) return true;
    // A stored error means an earlier attempt failed. Returning here keeps later frames from
    // retrying and printing the message again.
    if (!_error.empty()) return false;
    _context = std::make_unique<OffscreenContext>(_options.width, _options.height);
    if (!_context->IsReady()) {
        _error = "cannot draw offscreen: " + _context->Error();
        std::fprintf(stderr, "snacksprint: %s\n", _error.c_str());
        return false;
    }
    try {
        _renderer = std::make_unique<Renderer>();
        if (_options.stats)
            std::fprintf(stderr, "stats: drawing %dx%d offscreen with %s\n", _options.width,
                         _options.height, _renderer->GpuName().c_str());
    } catch (const std::exception& e) {
        _error = std::string("cannot draw offscreen: ") + e.what();
        std::fprintf(stderr, "snacksprint: %s\n", _error.c_str());
        return false;
    }
    return true;
}

void FrameDrawing::OnFrameEnded(Engine& engine) {
    if (!EnsureRenderer()) return;
    _context->MakeCurrent();
    // Runs before the early return below, so the renderer observes frames that are not drawn too.
    _renderer->Observe(engine);
    const int64_t frame = engine.FrameCount();
    bool wanted = _options.stats;
    // Without statistics, screenshots listed for frames 10 and 50 cause just those two frames to
    // be drawn.
    for (const auto& shot : _options.screenshots) wanted = wanted || shot.first == frame;
    if (!wanted) return;
    _renderer->Draw(engine, _options.width, _options.height);
    for (const auto& [shotFrame, path] : _options.screenshots) {
        // The loop goes on after a match, so one frame can be written to several paths, and a
        // failed write does not stop the rest.
        if (shotFrame != frame) continue;
        std::vector<uint8_t> pixels;
        _renderer->ReadPixels(_options.width, _options.height, pixels);
        if (!WritePng(path, _options.width, _options.height, pixels)) {
            std::fprintf(stderr, "snacksprint: %s: cannot write the screenshot\n", path.c_str());
            _screenshotFailed = true;
        }
    }
    if (_options.stats) {
        const auto now = std::chrono::steady_clock::now();
        // A duration needs an earlier frame end to measure from, so three drawn frames give two
        // samples.
        if (_haveLastFrame)
            _stats.Add(std::chrono::duration<double>(now - _lastFrame).count(),
                       _renderer->DrawCalls());
        _lastFrame = now;
        _haveLastFrame = true;
    }
}

}  // namespace app
