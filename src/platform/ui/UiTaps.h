#pragma once

#include <cstdint>

#include "platform/core/Event.h"
#include "platform/ui/UiLayout.h"

namespace platform {

class Engine;

// Presses the screen UI button under the pointer when it goes down, after each frame of one
// engine. Windows and tests use it; a headless run taps its buttons itself.
class UiTaps {
public:
    explicit UiTaps(Engine& engine);
    UiTaps(const UiTaps&) = delete;

    int64_t Presses() const { return _presses; }

private:
    void OnFrameEnded();

    Engine& _engine;
    Connection _frameEnded;  // ends with this object, whichever of it and the engine goes first
    UiLayout _layout;
    int64_t _presses = 0;
};

}  // namespace platform
