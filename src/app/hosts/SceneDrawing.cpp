/*
 * Passes each frame of the engine to the renderer in two steps, observing and drawing, and takes
 * screenshots and timings from the drawn result.
 */
#include "app/hosts/SceneDrawing.h"

#include <chrono>

#include "app/hosts/FrameEffects.h"
#include "common/FrameFacts.h"
#include "platform/Engine.h"
#include "platform/render/Renderer.h"

namespace app {

SceneDrawing::SceneDrawing(std::unique_ptr<platform::Renderer> renderer, const DrawOptions& options)
    : _renderer(std::move(renderer)),
      _screenshots(options.screenshots),
      _statsWanted(options.stats) {}

// Defined here because the header only declares Renderer, and destroying it needs the full type.
SceneDrawing::~SceneDrawing() = default;

void SceneDrawing::Observe(platform::Engine& engine) {
    _renderer->Observe(engine);
    // The effects come second, as they act on a renderer that has already taken in this frame.
    ShowFrameFacts(*_renderer, engine.Record<game::FrameFacts>());
}

bool SceneDrawing::Wanted(int64_t frame) const {
    return _statsWanted || _screenshots.AskedOf(frame);
}

double SceneDrawing::Draw(const platform::Engine& engine, int width, int height) {
    // Frame times are the drawing's alone: not the game's frame, the PNG files or the waiting.
    const auto start = std::chrono::steady_clock::now();
    _renderer->Draw(engine, width, height);
    // Waits inside the timed span, so the time covers the finished drawing and not just the
    // handing over of its commands.
    if (_statsWanted) _renderer->Finish();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    _screenshots.Take(*_renderer, engine.FrameCount(), width, height);
    if (_statsWanted) _stats.Add(seconds, _renderer->DrawCalls());
    return seconds;
}

}  // namespace app
