#include "platform/presentation/Animator.h"

#include "platform/core/Scene.h"

namespace platform {

namespace {

const std::string RunState = "Run";
const std::string BumpState = "Bump";

// Game time, from the clock that the engine keeps in the scene.
double Now(const Component& component) {
    return component.GetScene().Routines().Now();
}

}  // namespace

void Animator::SetTrigger(const std::string& name) {
    ++_triggers[name];
    _lastTrigger = name;
    // A trigger starts its state over even when it fires again, unless a bump holds the state.
    Settle(!GetBool(BumpState));
}

void Animator::SetBool(const std::string& name, bool value) {
    _bools[name] = value;
    Settle(false);
}

// Looks the name up without adding it, so an unknown name reads as false.
bool Animator::GetBool(const std::string& name) const {
    auto it = _bools.find(name);
    return it != _bools.end() && it->second;
}

int Animator::TriggerCount(const std::string& name) const {
    auto it = _triggers.find(name);
    return it == _triggers.end() ? 0 : it->second;
}

void Animator::Settle(bool restart) {
    const std::string& state =
        GetBool(BumpState) ? BumpState : (_lastTrigger.empty() ? RunState : _lastTrigger);
    if (state == _state && !restart) return;
    _state = state;
    _stateTime = Now(*this);
}

}  // namespace platform
