/*
 * Turns a pointer event or an action name into at most one button press per call, and returns
 * whether a button was pressed. The two answers that go by position rebuild the shared layout from
 * the active scene and then hit-test it; the other two search the scene's buttons and take the
 * first match. Without an active scene they all return false.
 */
#include "platform/ui/UiTaps.h"

#include "platform/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"

namespace platform {

namespace {

// A button on a screen that is faded in. Buttons outside a screen (a mute toggle) are not.
bool OnShownScreen(const GameObject& object) {
    if (!object.ActiveInHierarchy()) return false;
    bool onScreen = false;
    for (const GameObject* o = &object; o != nullptr; o = o->Parent()) {
        const CanvasGroup* group = o->GetComponent<CanvasGroup>();
        // Each group is tested alone, not multiplied: nested groups at 0.9 and 0.4 fail, two at
        // 0.6 pass.
        if (group && group->Alpha() < 0.5f) return false;
        onScreen = onScreen || group;
    }
    return onScreen;
}

}  // namespace

bool UiTaps::AnswerPointer() {
    const PointerState& pointer = _engine.Pointer();
    const InputSource* source = _engine.GetInputSource();
    if (!pointer.down || !source || !_engine.ActiveScene()) return false;
    // Rebuilt for every press, since objects may have moved or faded since the last one.
    _layout.Build(*_engine.ActiveScene(), source->ScreenWidth(), source->ScreenHeight());
    Button* button = _layout.ButtonAt(pointer.position);
    return button && Press(*button);
}

bool UiTaps::AnswerAnyTap() {
    if (!_engine.Pointer().up || !_engine.ActiveScene()) return false;
    for (Button* button : _engine.ActiveScene()->FindAll<Button>())
        if (OnShownScreen(button->Owner())) return Press(*button);
    return false;
}

bool UiTaps::AnswerOnlooker(const PointerState& finger, int screenWidth, int screenHeight) {
    if (!finger.down || !_engine.ActiveScene()) return false;
    _layout.Build(*_engine.ActiveScene(), screenWidth, screenHeight);
    Button* button = _layout.ButtonAt(finger.position);
    // Only the button the layout returns is considered: if it belongs to a shown screen, nothing
    // is pressed.
    return button && !OnShownScreen(button->Owner()) && Press(*button);
}

bool UiTaps::Press(const std::string& action) {
    if (!_engine.ActiveScene()) return false;
    for (Button* button : _engine.ActiveScene()->FindAll<Button>())
        if (button->Action() == action) return Press(*button);
    return false;
}

// True means a button was found, even if no component took its action.
bool UiTaps::Press(Button& button) {
    button.Press();
    return true;
}

}  // namespace platform
