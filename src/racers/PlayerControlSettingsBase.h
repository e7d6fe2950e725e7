/*
 * Holds the forward and sideways speeds, separately for before and after the finish, and the
 * marker a racer heads for there. Fields() exposes them by name to a visitor.
 */
#pragma once

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace game {

class PlayerController;

// The tuning of one racer's control, set in the scene; each racer has its own record.
class PlayerControlSettingsBase : public platform::Record {
public:
    // Multiplied by the racer's size, unlike the finish speed.
    float MoveSpeed() const { return _moveSpeed; }
    void SetMoveSpeed(float speed) { _moveSpeed = speed; }
    // Scaled by track width and step time, so it sets how quickly the sideways gap closes.
    float XSpeed() const { return _xSpeed; }
    float MoveFinishSpeed() const { return _moveFinishSpeed; }
    float XFinishSpeed() const { return _xFinishSpeed; }
    platform::Vector3 GetInFinishTargetPosition(const PlayerController& player) const;
    platform::GameObject* InFinishTargetPoint() const { return _inFinishTargetPoint.Get(); }

    void Fields(platform::FieldVisitor& v) override;

protected:
    float _moveSpeed = 0;
    float _xSpeed = 0;
    float _moveFinishSpeed = 0;
    float _xFinishSpeed = 0;
    // May be unset.
    platform::Ref<platform::GameObject> _inFinishTargetPoint;
};

}  // namespace game
