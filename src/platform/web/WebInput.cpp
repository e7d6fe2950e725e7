/*
 * Turns the browser's touch and mouse events into one pointer. The callbacks registered by the
 * constructor unpack each event and call the On... methods, which decide whether a finger or the
 * mouse holds the pointer, convert the position to canvas pixels and queue a press, move or
 * release in _events. Sample then passes those on to the engine's pointer state. Touch and mouse
 * share _events, so the _touching and _mouseDown flags keep stray events out of it.
 */
#ifdef __EMSCRIPTEN__

#include "platform/web/WebInput.h"

#include <emscripten/html5.h>

#include <utility>

namespace platform {

namespace {

// Returning true keeps the browser from scrolling and from sending the mouse events it
// would otherwise make up from the touch.
EM_BOOL TouchCallback(int eventType, const EmscriptenTouchEvent* event, void* userData) {
    WebInput& input = *static_cast<WebInput*>(userData);
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& touch = event->touches[i];
        // The event also lists fingers that merely rest on the screen; handling those would repeat
        // their last action.
        if (!touch.isChanged) continue;
        const float x = static_cast<float>(touch.targetX);
        const float y = static_cast<float>(touch.targetY);
        switch (eventType) {
            case EMSCRIPTEN_EVENT_TOUCHSTART:
                input.OnTouchStart(touch.identifier, x, y);
                break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE:
                input.OnTouchMove(touch.identifier, x, y);
                break;
            // End and cancel both come here, so a touch the browser takes away still releases the
            // pointer.
            default:
                input.OnTouchEnd(touch.identifier);
                break;
        }
    }
    return EM_TRUE;
}

EM_BOOL MouseCallback(int eventType, const EmscriptenMouseEvent* event, void* userData) {
    WebInput& input = *static_cast<WebInput*>(userData);
    const float x = static_cast<float>(event->targetX);
    const float y = static_cast<float>(event->targetY);
    if (eventType == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        input.OnMouseMove(x, y);
        // A move is not consumed, so the page keeps its default handling of it.
        return EM_FALSE;
    }
    // Button 0 is the left one; the others keep their browser behaviour.
    if (event->button != 0) return EM_FALSE;
    if (eventType == EMSCRIPTEN_EVENT_MOUSEDOWN)
        input.OnMouseDown(x, y);
    else
        input.OnMouseUp();
    return EM_TRUE;
}

}  // namespace

// The callbacks hold this object's address as their user data, so it must stay in place while they
// are registered.
WebInput::WebInput(std::string canvasSelector) : _canvas(std::move(canvasSelector)) {
    const char* canvas = _canvas.c_str();
    emscripten_set_touchstart_callback(canvas, this, EM_TRUE, TouchCallback);
    emscripten_set_touchmove_callback(canvas, this, EM_TRUE, TouchCallback);
    emscripten_set_touchend_callback(canvas, this, EM_TRUE, TouchCallback);
    emscripten_set_touchcancel_callback(canvas, this, EM_TRUE, TouchCallback);
    emscripten_set_mousedown_callback(canvas, this, EM_TRUE, MouseCallback);
    emscripten_set_mousemove_callback(canvas, this, EM_TRUE, MouseCallback);
    // A button let go outside the canvas still ends the drag.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, MouseCallback);
}

// A null callback unregisters the listener. Each one set in the constructor needs its counterpart
// here, or a later event would reach a destroyed object.
WebInput::~WebInput() {
    const char* canvas = _canvas.c_str();
    emscripten_set_touchstart_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchmove_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchend_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchcancel_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousedown_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousemove_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
}

void WebInput::Sample(int64_t frame, double time, PointerState& state) {
    // The size is refreshed on every sample, so a resized canvas takes effect before the events
    // are read.
    _events.SetScreen(ScreenWidth(), ScreenHeight());
    _events.Sample(frame, time, state);
}

int WebInput::ScreenWidth() const {
    int width = 0;
    int height = 0;
    emscripten_get_canvas_element_size(_canvas.c_str(), &width, &height);
    return width;
}

int WebInput::ScreenHeight() const {
    int width = 0;
    int height = 0;
    emscripten_get_canvas_element_size(_canvas.c_str(), &width, &height);
    return height;
}

void WebInput::OnTouchStart(int id, float cssX, float cssY) {
    if (_touching) return;  // only the first finger steers
    _touching = true;
    _touchId = id;
    const Vector2 p = ToPixels(cssX, cssY);
    _events.Press(p.x, p.y);
}

void WebInput::OnTouchMove(int id, float cssX, float cssY) {
    if (!_touching || id != _touchId) return;
    const Vector2 p = ToPixels(cssX, cssY);
    _events.Move(p.x, p.y);
}

void WebInput::OnTouchEnd(int id) {
    // Lifting a second finger must not release the first, hence the check of the id.
    if (!_touching || id != _touchId) return;
    _touching = false;
    _events.Release();
}

void WebInput::OnMouseDown(float cssX, float cssY) {
    // A finger that already steers keeps the pointer; the mouse cannot press over it.
    if (_touching || _mouseDown) return;
    _mouseDown = true;
    const Vector2 p = ToPixels(cssX, cssY);
    _events.Press(p.x, p.y);
}

void WebInput::OnMouseMove(float cssX, float cssY) {
    if (!_mouseDown) return;
    const Vector2 p = ToPixels(cssX, cssY);
    _events.Move(p.x, p.y);
}

void WebInput::OnMouseUp() {
    // The listener is on the whole window, so releases of clicks that began outside the canvas
    // arrive too and are dropped.
    if (!_mouseDown) return;
    _mouseDown = false;
    _events.Release();
}

// Scales by the ratio of the canvas's pixel size to its CSS size: on a canvas 1200 pixels wide
// shown at 400, x 100 becomes 300. A canvas with no CSS size returns the position unscaled, which
// avoids a division by zero.
Vector2 WebInput::ToPixels(float cssX, float cssY) const {
    double cssWidth = 0;
    double cssHeight = 0;
    emscripten_get_element_css_size(_canvas.c_str(), &cssWidth, &cssHeight);
    if (cssWidth <= 0 || cssHeight <= 0) return {cssX, cssY};
    return {static_cast<float>(cssX * ScreenWidth() / cssWidth),
            static_cast<float>(cssY * ScreenHeight() / cssHeight)};
}

}  // namespace platform

#endif
