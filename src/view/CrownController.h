#pragma once

#include "common/SingleBehaviour.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace game {

class PlayerController;

// The leader's crown: sits on the first leader from the start, drops onto each new leader and pops
// to its size, falls to the ground and shrinks away where its wearer is lost, and falls off under
// physics once no leader is left.
class CrownController : public SingleBehaviour<CrownController> {
public:
    static constexpr float PopScale = 1.2f;      // the pop overshoots to this many times the size
    static constexpr float FallSeconds = 0.5f;   // from a lost wearer's head to the ground, gone
    static constexpr float FallGravity = 9.81f;  // units per second per second
    static constexpr float FallSpin = 360;       // degrees per second

    void Fields(platform::FieldVisitor& v) override;
    void Update() override;

private:
    void FollowLeader(PlayerController& leader);
    void Throw();
    void Animate();
    void Show(bool shown);
    platform::Routine FallOff();
    platform::Routine ToTargetPosition();
    platform::Routine ToTargetScale();

    float _scaleSpeed = 1;
    float _moveSpeed = 1;
    float _startScale = 1;
    float _startY = 1;
    platform::Ref<PlayerController> _currentOwner;
    platform::RoutineHandle _scaleRoutine;
    platform::RoutineHandle _moveRoutine;
    platform::RoutineHandle _fallRoutine;
    bool _crownThrown = false;
    bool _worn = false;     // it has had an owner: the next one gets the drop
    bool _wearing = false;  // on an owner's head, who may since have been lost
};

}  // namespace game
