#pragma once

#include <cstdint>

#include "platform/core/Math.h"

namespace platform {

// The primary pointer (mouse button 0 or the first touch) as seen in one frame.
struct PointerState {
    bool down = false;  // went down this frame
    bool held = false;  // is down now
    bool up = false;    // went up this frame
    Vector2 position;   // pixels, origin at the top left
};

// Where pointer input comes from: a script, the window, the browser, a test.
class InputSource {
public:
    // Pixels of a phone held upright: the screen of a source not told its own, or of no source.
    static constexpr int DefaultScreenWidth = 1080;
    static constexpr int DefaultScreenHeight = 1920;

    virtual ~InputSource() = default;
    virtual void Sample(int64_t frame, double time, PointerState& state) = 0;
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
};

// The game's view of input, for the current frame.
class Input {
public:
    static bool PointerDown();
    static bool PointerHeld();
    static bool PointerUp();
    static Vector2 PointerPosition();
    static int ScreenWidth();
    static int ScreenHeight();
};

}  // namespace platform
