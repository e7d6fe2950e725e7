#pragma once

#include <memory>
#include <string>

#include "app/hosts/DrawOptions.h"
#include "app/hosts/SceneDrawing.h"
#include "app/runner/AppError.h"

namespace platform {
class Engine;
class OffscreenContext;
}  // namespace platform

namespace app {

// Draws the frames of a headless run offscreen, for screenshots and statistics, and leaves the
// run itself untouched. The statistics are printed when it ends.
class FrameDrawing {
public:
    explicit FrameDrawing(DrawOptions options);
    FrameDrawing(const FrameDrawing&) = delete;
    ~FrameDrawing();

    void FrameEnded(platform::Engine& engine);  // after each frame the runner ran
    AppErrors Errors() const;                   // the screenshots': not written, and never reached

private:
    bool EnsureDrawing();
    void MeasureArcsLit(platform::Engine& engine);  // for the statistics

    DrawOptions _options;
    std::unique_ptr<platform::OffscreenContext> _context;
    std::unique_ptr<SceneDrawing> _drawing;
    bool _failed = false;  // no offscreen frame to draw in: said once
};

}  // namespace app
