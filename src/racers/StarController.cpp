/*
 * Shows the star for one run of its particle effect, then deactivates the object. Show restarts
 * both the effect and the hide routine, while Update spins the object and keeps the effect at the
 * star's position.
 */
#include "racers/StarController.h"

#include "platform/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/presentation/ParticleSystem.h"

namespace game {

using namespace platform;

void StarController::Show() {
    if (_effect) {
        if (_effect->IsPlaying()) _effect->Stop();
        _effect->Play();
    }
    Owner().SetActive(true);
    // A hide still pending from an earlier Show would cut this showing short.
    if (_hideRoutine) StopRoutine(_hideRoutine);
    _hideRoutine = StartRoutine(Hide(_effect ? _effect->Duration() : 0.0f));
}

void StarController::Fields(FieldVisitor& v) {
    Field(v, "_effect", _effect, {"", "the trail that plays once"});
    Field(v, "_starView", _starView, {"", "the star that spins"});
    Field(v, "_rotateSpeed", _rotateSpeed, {"degrees/s", "spin about its up axis"});
}

void StarController::Update() {
    Owner().RotateLocal(Vector3::Up(), _rotateSpeed * Time::DeltaTime());
    if (_effect && _starView) _effect->Owner().SetPosition(_starView->Position());
}

Routine StarController::Hide(float delay) {
    co_await Seconds(delay);
    Owner().SetActive(false);
    // Cleared so that the next Show does not stop a routine that has ended.
    _hideRoutine = RoutineHandle();
}

}  // namespace game
