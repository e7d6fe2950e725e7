/*
 * Computes a racer's forward movement and smoothed sideways position. The racer's update event
 * refreshes _targetMovement, which Movement() hands out, while X() moves _currentX toward
 * _targetX, the value derived controls steer by. Eating raises _eatEffectSize until a routine on
 * the racer restores it. Dispose() ends the updates and routines and freezes x.
 */
#include "racers/PlayerControlBase.h"

#include <algorithm>

#include "finish/FinishController.h"
#include "level/LevelController.h"
#include "platform/Engine.h"
#include "platform/core/GameObject.h"
#include "racers/PlayerController.h"

namespace game {

using namespace platform;

PlayerControlBase::PlayerControlBase(PlayerControlSettingsBase& settings, PlayerController& player)
    : _player(player), _settings(settings) {
    _eatEffectSize = 1;
    _startConnection = player.StartEvent.Connect([this] { OnStart(); });
    _updateConnection = player.UpdateEvent.Connect([this] { OnUpdate(); });
    _eatConnection = player.EatEvent.Connect([this] { OnPlayerEat(); });
}

float PlayerControlBase::Movement() {
    _currentMovement = _targetMovement;
    return _currentMovement;
}

float PlayerControlBase::X() {
    // After Dispose() the last x is returned without consulting the racer or moving toward the
    // reset target.
    if (_disposed) return _currentX;
    const float rate = HasEnteredFinish() ? _settings.XFinishSpeed() : _settings.XSpeed();
    const float width = LevelController::GetGroundWidthFor(_player.Owner().Position().z);
    // The share of the remaining gap closed in this step: rate 0.5, width 10 and a step of 0.02
    // give 0.1, so a gap of 3 shrinks by 0.3. The clamp to 1 prevents overshooting the target.
    const float t = Clamp01(rate * width * Time::DeltaTime());
    _currentX = _currentX + (_targetX - _currentX) * t;
    return _currentX;
}

void PlayerControlBase::ResetMovement() {
    _currentMovement = 0;
    _targetMovement = 0;
}

void PlayerControlBase::Dispose() {
    _updateConnection.Disconnect();
    _targetMovement = 0;
    _disposed = true;
    _targetX = 0;
    // The routines work on this control, and the racer lets it go as soon as it is disposed.
    for (const RoutineHandle routine : _routines) _player.StopRoutine(routine);
    _routines.clear();
    _stopEatEffectRoutine = RoutineHandle();
}

RoutineHandle PlayerControlBase::StartRoutine(Routine routine) {
    // A bot starts a routine for every way point: forget the ones that have ended.
    _routines.erase(
        std::remove_if(_routines.begin(), _routines.end(),
                       [this](RoutineHandle r) { return !_player.IsRoutineRunning(r); }),
        _routines.end());
    const RoutineHandle handle = _player.StartRoutine(std::move(routine));
    // A routine that has already ended by now needs no stopping later, so it is not recorded.
    if (_player.IsRoutineRunning(handle)) _routines.push_back(handle);
    return handle;
}

void PlayerControlBase::DoMoveFinishedEvent() {
    MoveFinishedEvent.Raise();
}

// With size 2, speed 3 and the boost at 1.75, the target is 10.5 before the finish.
void PlayerControlBase::OnUpdate() {
    const float size = _player.Owner().LocalScale().z;
    if (!HasEnteredFinish())
        _targetMovement = size * _eatEffectSize * _settings.MoveSpeed();
    else
        // Past the finish every racer runs alike: the size cancels out.
        _targetMovement = _eatEffectSize * _settings.MoveFinishSpeed();
    // Latches at the first difference between target and current x; nothing here clears it again.
    if (!_controlled && _targetX != _currentX) _controlled = true;
}

// Keeps the whole body on the track: width 10 and x scale 1 allow centres from -4.5 to 4.5.
float PlayerControlBase::ClampXInsideBorders(float x) const {
    const float half = LevelController::GetGroundWidthFor(_player.Owner().Position().z) * 0.5f;
    const float radius = _player.Owner().LocalScale().x * 0.5f;
    const float low = radius - half;
    const float high = half - radius;
    if (x < low) return low;
    if (x > high) return high;
    return x;
}

bool PlayerControlBase::HasEnteredFinish() const {
    const Ref<FinishController>& finish = FinishController::Instance();
    return finish && finish->WasPlayerEntered(&_player);
}

void PlayerControlBase::OnPlayerEat() {
    // Assigned, not added, so eating again during a boost does not stack; stopping the pending
    // routine restarts the full duration instead.
    _eatEffectSize = 1 + EatEffectMultiplier;
    if (_stopEatEffectRoutine) _player.StopRoutine(_stopEatEffectRoutine);
    _stopEatEffectRoutine = StartRoutine(StopEatEffect());
}

Routine PlayerControlBase::StopEatEffect() {
    co_await Seconds(EatEffectSeconds);
    _eatEffectSize = 1;
    // Cleared so the next eat does not try to stop a routine that has finished.
    _stopEatEffectRoutine = RoutineHandle();
}

}  // namespace game
