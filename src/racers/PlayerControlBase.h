#pragma once

#include "platform/core/Event.h"
#include "platform/core/Routine.h"
#include "racers/PlayerControlSettingsBase.h"

namespace game {

class PlayerController;

// What both kinds of control share: forward movement from size, speed and the eat boost, and a
// lateral target toward which the current x is smoothed in proportion to the track's width.
class PlayerControlBase {
public:
    static constexpr float EatEffectMultiplier = 0.75f;  // share of the movement added after an eat
    static constexpr float EatEffectSeconds = 1;         // how long that boost lasts

    virtual ~PlayerControlBase() = default;

    float Movement();  // copies the target movement into the current one
    float X();         // advances the smoothed x by one physics step
    bool Controlled() const { return _controlled; }
    platform::Event MoveFinishedEvent;

    virtual void ResetMovement();
    void Dispose();

protected:
    PlayerControlBase(PlayerControlSettingsBase& settings, PlayerController& player);

    void DoMoveFinishedEvent();
    virtual void OnStart() = 0;
    virtual void OnUpdate();
    float ClampXInsideBorders(float x) const;
    bool HasEnteredFinish() const;

    PlayerController* _player;
    PlayerControlSettingsBase* _settings;
    float _currentMovement = 0;
    float _targetMovement = 0;
    float _eatEffectSize = 1;
    platform::RoutineHandle _stopEatEffectRoutine;
    float _currentX = 0;
    float _targetX = 0;
    float _lastTargetX = 0;

private:
    void OnPlayerEat();
    platform::Routine StopEatEffect();

    bool _controlled = false;
    platform::Event::Token _updateToken = 0;
};

}  // namespace game
