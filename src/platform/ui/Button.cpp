/*
 * Forwards a press to the target's components by action name, and reports at setup a binding that
 * no component would answer.
 */
#include "platform/ui/Button.h"

#include "platform/audio/Audio.h"
#include "platform/audio/SoundCues.h"
#include "platform/core/GameObject.h"

namespace platform {

void Button::Press() {
    GameObject* target = _target.Get();
    if (!target) return;
    // Played before a handler is looked for, so a press whose action nobody takes is still heard.
    Sound::Play(SoundCues::ButtonPress);
    for (const auto& component : target->Components())
        if (component->InvokeAction(_action)) return;
}

void Button::Fields(FieldVisitor& v) {
    Field(v, "_target", _target);
    Field(v, "_action", _action);
}

void Button::CheckSetup(std::vector<std::string>& problems) const {
    const GameObject* target = _target.Get();
    if (!target) {
        problems.push_back("the button has no target");
        return;
    }
    // HasAction only asks; InvokeAction, as in Press, would run the action during the check.
    for (const auto& component : target->Components())
        if (component->HasAction(_action)) return;
    problems.push_back("no component of '" + target->Path() + "' handles the action '" + _action +
                       "'");
}

}  // namespace platform
