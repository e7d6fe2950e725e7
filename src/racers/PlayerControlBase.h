#pragma once

#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Routine.h"
#include "racers/PlayerControlSettingsBase.h"

namespace game {

class PlayerController;

// What both kinds of control share: forward movement from size, speed and the eat boost, and a
// lateral target toward which the current x is smoothed in proportion to the track's width.
// Owned by its racer; its subscriptions to the racer's events end with it.
class PlayerControlBase {
public:
    static constexpr float EatEffectMultiplier = 0.75f;  // share of the movement added after an eat
    static constexpr float EatEffectSeconds = 1;         // how long that boost lasts

    PlayerControlBase(const PlayerControlBase&) = delete;
    PlayerControlBase& operator=(const PlayerControlBase&) = delete;
    virtual ~PlayerControlBase() = default;

    float Movement();  // copies the target movement into the current one
    float X();         // advances the smoothed x by one physics step
    bool Controlled() const { return _controlled; }
    platform::Event<> MoveFinishedEvent;

    virtual void ResetMovement();
    void Dispose();  // the racer is about to go: no more updates, and its routines end
    bool Disposed() const { return _disposed; }

protected:
    PlayerControlBase(PlayerControlSettingsBase& settings, PlayerController& player);

    PlayerController& Player() const { return _player; }
    PlayerControlSettingsBase& Settings() const { return _settings; }
    platform::RoutineHandle StartRoutine(platform::Routine routine);  // on the racer, till Dispose
    void DoMoveFinishedEvent();
    virtual void OnStart() = 0;
    virtual void OnUpdate();
    float ClampXInsideBorders(float x) const;
    bool HasEnteredFinish() const;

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

    PlayerController& _player;             // not owned: the racer owns this control
    PlayerControlSettingsBase& _settings;  // the racer's record for this kind of control
    bool _controlled = false;
    bool _disposed = false;
    std::vector<platform::RoutineHandle> _routines;  // started on the racer, still running
    platform::Connection _startConnection;
    platform::Connection _updateConnection;
    platform::Connection _eatConnection;
};

}  // namespace game
