/*
 * Passes a component's requests on to its scene, which it reaches through the owning object. The
 * owner is set when the component is added to an object, so these calls, apart from SetEnabled,
 * need that to have happened.
 */
#include "platform/core/Component.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace platform {

Scene& Component::GetScene() const {
    return _owner->GetScene();
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    if (_created) EnabledChanged();  // before its created hook nothing has been set up yet
}

// The object's half already takes in its parents' active flags.
bool Component::IsActiveAndEnabled() const {
    return _enabled && _owner->ActiveInHierarchy();
}

void Component::RestUpdates() {
    GetScene().RestUpdates(*this);
}

void Component::WakeUpdates() {
    GetScene().WakeUpdates(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return GetScene().Routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    GetScene().Routines().Stop(handle);
}

bool Component::IsRoutineRunning(RoutineHandle handle) const {
    return GetScene().Routines().IsRunning(handle);
}

}  // namespace platform
