#pragma once

#include <cstdint>
#include <string>

// A function the page's scripts call as Module._Name: kept in the build however little the
// game itself calls it. Declare it extern "C".
#define WEB_PAGE_EXPORT __attribute__((used))

namespace platform {

// The browser page the game runs in: its canvas's WebGL2 context, its main loop, its clock, and
// what it shows its own scripts and tests (the window.snackSprint... values). Browser build only.
class WebPage {
public:
    static bool MakeGlContext(const char* canvasSelector);  // WebGL2, made current; false if none
    static void CanvasSize(const char* canvasSelector, int& width, int& height);  // in pixels
    static double Seconds();                   // the page's clock, from an arbitrary start
    static void RunMainLoop(void (*frame)());  // frame once per animation frame, from now on
    static void StopMainLoop();
    // Called with true as the page is hidden (another tab, a minimised window) and false as it
    // shows again, from the page's visibilitychange events.
    static void WatchVisibility(void (*changed)(bool hidden));

    static void AppendTraceLine(const std::string& line);  // to window.snackSprintTrace
    static void MarkFrameDrawn(int64_t frame, bool drawn);
    static void MarkRunOver();
    static void ShowMessage(const std::string& text);  // over the canvas, for the player
    static void ShowNotice(const std::string& text);   // as the game plays on; empty hides it
    static void PublishPixels(int width, int height, int lit, int colours);
};

}  // namespace platform
