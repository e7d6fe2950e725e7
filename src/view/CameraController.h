#pragma once

#include <optional>

#include "common/SingleBehaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace game {

class FinishController;

// Moves the camera after the player's racer at an offset that grows with its size.
class CameraController : public SingleBehaviour<CameraController> {
public:
    platform::Vector3 CurrentOffset() const;
    float CurrentFollowSpeed();  // also remembers the speed while the racer exists
    platform::Vector3 TargetPosition() const;

    void Fields(platform::FieldVisitor& v) override;
    void FirstFrame() override;
    void LateUpdate() override;

private:
    void OnLose();
    float PlayerScale() const;  // the racer's local z scale, 1 once it is gone

    platform::Vector3 _offset;
    float _finishZOffset = 0;
    platform::Vector3
        _finishOffset;      // for a racer of scale 1, in place of _offset after the finish
    float _finishRise = 0;  // world units up after the finish, not scaled
    float _followSpeed = 1;
    float _finishFollowSpeed = 1;
    float _lastFollowSpeed = 0;
    platform::Ref<platform::GameObject> _playerTransform;
    platform::Ref<FinishController> _finish;
    platform::Vector3 _smoothVelocity;
    std::optional<platform::Vector3> _losePosition;
};

}  // namespace game
