#pragma once

#include <string>

#include "platform/ui/UiLayout.h"

namespace platform {

class Button;
class Engine;
struct PointerState;

// The one way the screen UI's buttons are pressed, after a frame of one engine: a tap on a
// button presses it (a person's, live or a replay of one), a tap anywhere presses the shown
// screen's button where the host shows no buttons, and a player that taps no screen presses
// a button by its action. A person watching the game play itself still has the buttons off the
// screens (the mute toggle): those screens' buttons are the game's own to press.
class UiTaps {
public:
    explicit UiTaps(Engine& engine) : _engine(engine) {}
    UiTaps(const UiTaps&) = delete;

    bool AnswerPointer();  // the button under the pointer as it goes down
    bool AnswerAnyTap();   // a release anywhere: the button of the screen faded in
    bool AnswerOnlooker(const PointerState& finger, int screenWidth, int screenHeight);
    bool Press(const std::string& action);  // the first active button bound to it

private:
    bool Press(Button& button);

    Engine& _engine;
    UiLayout _layout;
};

}  // namespace platform
