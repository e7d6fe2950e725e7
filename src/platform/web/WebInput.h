#pragma once

#include <string>

#include "platform/input/Input.h"
#include "platform/input/ManualInput.h"

namespace platform {

// The browser's pointer: the first touch on the canvas, or the left mouse button on a desktop.
// Positions are in the canvas's own pixels (CSS pixels times the device's pixel ratio). Browser
// build only: the callbacks come from emscripten's html5 events.
class WebInput : public InputSource {
public:
    explicit WebInput(std::string canvasSelector = "#canvas");
    WebInput(const WebInput&) = delete;
    ~WebInput() override;  // stops listening

    void Sample(int64_t frame, double time, PointerState& state) override;
    int ScreenWidth() const override;
    int ScreenHeight() const override;

    void OnTouchStart(int id, float cssX, float cssY);
    void OnTouchMove(int id, float cssX, float cssY);
    void OnTouchEnd(int id);  // also a cancelled touch
    void OnMouseDown(float cssX, float cssY);
    void OnMouseMove(float cssX, float cssY);
    void OnMouseUp();

private:
    Vector2 ToPixels(float cssX, float cssY) const;

    std::string _canvas;
    ManualInput _events;
    bool _touching = false;
    int _touchId = 0;
    bool _mouseDown = false;
};

}  // namespace platform
