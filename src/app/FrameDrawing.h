#pragma once

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/DrawOptions.h"
#include "app/FrameStats.h"
#include "platform/core/Event.h"

namespace platform {
class Engine;
class OffscreenContext;
class Renderer;
}  // namespace platform

namespace app {

// Draws the frames of a headless run offscreen, for screenshots and statistics. It attaches to
// each engine as it starts and leaves the run itself untouched.
class FrameDrawing {
public:
    explicit FrameDrawing(DrawOptions options);
    FrameDrawing(const FrameDrawing&) = delete;
    ~FrameDrawing();

    const std::string& Error() const { return _error; }  // the first thing that went wrong
    bool ScreenshotFailed() const { return _screenshotFailed; }
    const FrameStats& Stats() const { return _stats; }
    std::vector<std::string> MissedScreenshots() const;  // asked for, never reached

private:
    void OnEngineStarted();
    void OnFrameEnded(platform::Engine& engine);
    bool EnsureRenderer();

    DrawOptions _options;
    platform::Event::Token _startedToken;
    std::unique_ptr<platform::OffscreenContext> _context;
    std::unique_ptr<platform::Renderer> _renderer;
    std::string _error;
    FrameStats _stats;
    std::set<size_t> _shotsTaken;  // indexes into the options' screenshots
    std::chrono::steady_clock::time_point _lastFrame;
    bool _haveLastFrame = false;
    bool _screenshotFailed = false;
};

}  // namespace app
