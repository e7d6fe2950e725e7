#pragma once

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/hosts/DrawOptions.h"
#include "app/hosts/FrameStats.h"
#include "app/runner/GameRunner.h"

namespace platform {
class Engine;
class OffscreenContext;
class Renderer;
}  // namespace platform

namespace app {

// Draws the frames of a headless run offscreen, for screenshots and statistics, and leaves the
// run itself untouched. The statistics are printed when it ends.
class FrameDrawing : public FrameView {
public:
    explicit FrameDrawing(DrawOptions options);
    FrameDrawing(const FrameDrawing&) = delete;
    ~FrameDrawing() override;

    void FrameEnded(platform::Engine& engine) override;
    const std::string& Error() const { return _error; }  // the first thing that went wrong
    bool ScreenshotFailed() const { return _screenshotFailed; }
    const FrameStats& Stats() const { return _stats; }
    std::vector<std::string> MissedScreenshots() const;  // asked for, never reached

private:
    bool EnsureRenderer();

    DrawOptions _options;
    std::unique_ptr<platform::OffscreenContext> _context;
    std::unique_ptr<platform::Renderer> _renderer;
    std::string _error;
    FrameStats _stats;
    std::set<size_t> _shotsTaken;  // indexes into the options' screenshots
    bool _screenshotFailed = false;
};

}  // namespace app
