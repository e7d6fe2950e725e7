#pragma once

#include <cstdint>
#include <memory>

#include "app/hosts/DrawOptions.h"
#include "app/hosts/FrameStats.h"
#include "app/hosts/Screenshots.h"

namespace platform {
class Engine;
class Renderer;
}  // namespace platform

namespace app {

// How every host draws the game, in a window, offscreen or on the page's canvas: the renderer
// follows each frame the runner ran, draws the frames the host shows, and the screenshots and
// statistics asked for are taken from what it drew. The host owns the surface drawn into.
class SceneDrawing {
public:
    SceneDrawing(std::unique_ptr<platform::Renderer> renderer, const DrawOptions& options);
    SceneDrawing(const SceneDrawing&) = delete;
    ~SceneDrawing();

    void Observe(platform::Engine& engine);  // after each frame the runner ran, drawn or not
    bool Wanted(int64_t frame) const;  // a screenshot or the statistics ask for it to be drawn
    // Draws the engine's frame at that size, then writes its screenshots; with statistics, the
    // seconds the drawing alone took are counted (and returned).
    double Draw(const platform::Engine& engine, int width, int height);
    platform::Renderer& GetRenderer() { return *_renderer; }
    FrameStats& Stats() { return _stats; }
    AppErrors Errors() const { return _screenshots.Errors(); }

private:
    std::unique_ptr<platform::Renderer> _renderer;
    Screenshots _screenshots;
    bool _statsWanted;
    FrameStats _stats;
};

}  // namespace app
