/*
 * Turns touch drags into the player's sideways target until the finish takes over, then drives the
 * racer by routine to its finish point and, if no other racer has entered yet, on to the
 * multiplier point. The handover happens once, in OnUpdate, and touch is ignored from then on.
 */
#include "racers/PlayerRealControl.h"

#include <cmath>

#include "finish/FinishController.h"
#include "platform/Engine.h"
#include "platform/core/GameObject.h"
#include "racers/PlayerController.h"

namespace game {

using namespace platform;

PlayerRealControl::PlayerRealControl(PlayerRealControlSettings& settings, PlayerController& player)
    : PlayerControlBase(settings, player) {}

void PlayerRealControl::OnStart() {}

void PlayerRealControl::ResetMovement() {
    PlayerControlBase::ResetMovement();
    // Once the finish has taken over, no per-frame update computes the movement again: the
    // drive's own movement comes back, or the racer would stand short of its point for good.
    if (_finishDriving) _targetMovement = _finishMovement;
}

void PlayerRealControl::OnUpdate() {
    if (_controlDisabled) return;
    PlayerControlBase::OnUpdate();

    const Ref<FinishController>& finish = FinishController::Instance();
    if (finish && finish->RealPlayerEnteredFinish()) {
        _controlDisabled = true;
        _finishDriving = true;
        // Saved after the base update above has run, so that ResetMovement can bring it back when
        // a push interrupts the drive.
        _finishMovement = _targetMovement;
        const Vector3 target = Settings().GetInFinishTargetPosition(Player());
        const bool thenToMultiplier = !finish->OtherEntered();
        StartRoutine(GoToFinishTargetPoint(target, thenToMultiplier));
        return;
    }

    if (Input::PointerDown()) {
        _touchPoint = Input::PointerPosition();
    } else if (Input::PointerHeld()) {
        const int screenWidth = Input::ScreenWidth();
        const float dx = Input::PointerPosition().x - _touchPoint.x;
        const float deadZone = std::ceil(static_cast<float>(screenWidth) * DeadZoneFraction);
        if (std::fabs(dx) > deadZone) {
            const float size = Player().Owner().LocalScale().z;
            // The offset is measured from the touch-down point, so holding still adds nothing. On
            // a screen 1000 wide, a drag of 100 at size 2 adds 0.1 * 2 * DragGain to the last
            // released target.
            _targetX = ClampXInsideBorders(_lastTargetX + (dx / static_cast<float>(screenWidth)) *
                                                              size * DragGain);
        }
    } else if (Input::PointerUp()) {
        _lastTargetX = _targetX;
        _touchPoint = Vector2();
    }
}

Routine PlayerRealControl::GoToFinishTargetPoint(Vector3 targetPosition,
                                                 bool thenToMultiplierPosition) {
    _targetX = targetPosition.x;
    while (Player().Owner().Position().z < targetPosition.z) co_await NextFrame();

    if (!thenToMultiplierPosition) {
        // Cleared before the movement is zeroed; otherwise a push during the slowdown would
        // restore the drive's movement and the racer would set off again.
        _finishDriving = false;
        _targetMovement = 0;
        while (_currentMovement > 0) co_await NextFrame();
        DoMoveFinishedEvent();
        co_return;
    }

    GoToMultiplierEvent.Raise();
    const Vector3 multiplierPosition = RealSettings().GetInFinishRealPlayerMultiplierPosition();
    // The second leg passes false, so the slowdown and the finished event come once, at the last
    // point.
    co_await Finished(StartRoutine(GoToFinishTargetPoint(multiplierPosition, false)));
}

PlayerRealControlSettings& PlayerRealControl::RealSettings() const {
    return static_cast<PlayerRealControlSettings&>(Settings());
}

}  // namespace game
