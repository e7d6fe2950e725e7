#pragma once

#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "racers/PlayerControlBase.h"
#include "racers/PlayerRealControlSettings.h"

namespace game {

// The player's control: horizontal drags move the lateral target, relative to where the last
// drag ended, with a small dead zone and a gain that grows with the racer's size. At the finish
// it takes the steering away and drives the racer to its end point, and through the
// multiplier arcs when the player arrived first.
class PlayerRealControl : public PlayerControlBase {
public:
    static constexpr float DeadZoneFraction = 0.01f;  // of the screen width
    static constexpr float DragGain = 6;              // racer sizes per screen width

    PlayerRealControl(PlayerRealControlSettings& settings, PlayerController& player);

    platform::Event<> GoToMultiplierEvent;

    void ResetMovement() override;  // a push on the finish drive pauses it, never ends it

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    platform::Routine GoToFinishTargetPoint(platform::Vector3 targetPosition,
                                            bool thenToMultiplierPosition);
    PlayerRealControlSettings& RealSettings() const;

    platform::Vector2 _touchPoint;
    bool _controlDisabled = false;
    bool _finishDriving = false;  // on the way to a finish point, before the stop
    float _finishMovement = 0;    // the forward movement of the finish drive
};

}  // namespace game
