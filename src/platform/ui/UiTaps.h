#pragma once

#include "platform/core/Event.h"
#include "platform/ui/UiLayout.h"

namespace platform {

class Engine;

// Presses the screen UI button under the pointer when it goes down, after each frame of one
// engine. Windows, tests and the replay of a person's recorded race use it; any other headless
// run taps its buttons itself.
class UiTaps {
public:
    explicit UiTaps(Engine& engine);
    UiTaps(const UiTaps&) = delete;

private:
    void OnFrameEnded();

    Engine& _engine;
    Connection _frameEnded;  // ends with this object, whichever of it and the engine goes first
    UiLayout _layout;
};

}  // namespace platform
