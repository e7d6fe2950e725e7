#include "app/hosts/FrameDrawing.h"
#include "app/hosts/FrameEffects.h"

#include <cstdio>
#include <exception>

#include "common/FrameFacts.h"
#include "finish/FinishController.h"
#include "platform/Engine.h"
#include "platform/render/OffscreenContext.h"
#include "platform/render/PngFile.h"
#include "platform/render/Renderer.h"

namespace app {

using namespace platform;

FrameDrawing::FrameDrawing(DrawOptions options) : _options(std::move(options)) {}

FrameDrawing::~FrameDrawing() {
    if (_options.stats && _stats.Frames() > 0) {
        std::fprintf(stderr, "%s\n", _stats.Report().c_str());
        const std::string visible = _stats.PlayerVisibleReport();
        if (!visible.empty()) std::fprintf(stderr, "stats: %s\n", visible.c_str());
    }
    _renderer.reset();
    _context.reset();
}

bool FrameDrawing::EnsureRenderer() {
    if (_renderer) return true;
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

void FrameDrawing::FrameEnded(Engine& engine) {
    if (!EnsureRenderer()) return;
    _context->MakeCurrent();
    _renderer->Observe(engine);
    ShowFrameFacts(*_renderer, engine.Record<game::FrameFacts>());
    const int64_t frame = engine.FrameCount();
    bool wanted = _options.stats;
    for (const auto& shot : _options.screenshots) wanted = wanted || shot.first == frame;
    if (!wanted) return;
    // Frame times are the drawing's alone: the game's frame and the PNG files are not counted.
    const auto start = std::chrono::steady_clock::now();
    _renderer->Draw(engine, _options.width, _options.height);
    if (_options.stats) _renderer->Finish();
    const double drawSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (size_t i = 0; i < _options.screenshots.size(); ++i) {
        const auto& [shotFrame, path] = _options.screenshots[i];
        if (shotFrame != frame) continue;
        _shotsTaken.insert(i);
        std::vector<uint8_t> pixels;
        _renderer->ReadPixels(_options.width, _options.height, pixels);
        if (!WritePng(path, _options.width, _options.height, pixels)) {
            std::fprintf(stderr, "snacksprint: %s: cannot write the screenshot\n", path.c_str());
            _screenshotFailed = true;
        }
    }
    if (!_options.stats) return;
    _stats.Add(drawSeconds, _renderer->DrawCalls());
    // The player's racer in view, from the first frame up to its arrival at the finish.
    const game::FinishController* finish = game::FinishController::Instance().Get();
    if (finish && !finish->RealPlayerEnteredFinish()) {
        const float share = _renderer->FocusVisibleShare(_options.width, _options.height);
        if (share >= 0) _stats.AddPlayerVisible(share);
    }
}

std::vector<std::string> FrameDrawing::MissedScreenshots() const {
    std::vector<std::string> missed;
    for (size_t i = 0; i < _options.screenshots.size(); ++i)
        if (!_shotsTaken.count(i))
            missed.push_back(std::to_string(_options.screenshots[i].first) + ":" +
                             _options.screenshots[i].second);
    return missed;
}

}  // namespace app
