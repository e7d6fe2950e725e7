#pragma once

#include "common/SingleBehaviour.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace game {

class PlayerController;

// The leader's crown: sits on the first leader from the start, drops onto each new leader and pops
// to its size, and falls off under physics once no leader is left.
class CrownController : public SingleBehaviour<CrownController> {
public:
    static constexpr float PopScale = 1.2f;  // the pop overshoots to this many times the size

    void Fields(platform::FieldVisitor& v) override;
    void Update() override;

private:
    void FollowLeader(PlayerController& leader);
    void Throw();
    void Animate();
    platform::Routine ToTargetPosition();
    platform::Routine ToTargetScale();

    float _scaleSpeed = 1;
    float _moveSpeed = 1;
    float _startScale = 1;
    float _startY = 1;
    platform::Ref<PlayerController> _currentOwner;
    platform::RoutineHandle _scaleRoutine;
    platform::RoutineHandle _moveRoutine;
    bool _crownThrown = false;
    bool _worn = false;  // it has had an owner: the next one gets the drop
};

}  // namespace game
