#pragma once

#include <optional>

#include "common/SingleBehaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace game {

class FinishController;

// Moves the camera after the player's racer at an offset that grows with its size. While the
// race runs, a bigger racer is also seen from higher and more steeply (from behind at the racer's
// own height a big body would hide the track ahead), and the camera follows the racer's
// sideways moves only in part, so that the far side of the track stays on a narrow screen.
class CameraController : public SingleBehaviour<CameraController> {
public:
    static constexpr float RestTurnSpeed = 30;  // degrees per second, back to the scene's pitch

    platform::Vector3 CurrentOffset() const;
    float CurrentFollowSpeed();  // also remembers the speed while the racer exists
    platform::Vector3 TargetPosition() const;
    platform::Vector3 RaceOffset() const;  // per unit of the racer's size, for its size now
    float RacePitch() const;               // degrees down from level, for the racer's size now

    void Fields(platform::FieldVisitor& v) override;
    void FirstFrame() override;
    void LateUpdate() override;

private:
    void OnLose();
    float PlayerScale() const;  // the racer's local z scale, 1 once it is gone
    float Bigness() const;      // 0 at size 1, 1 at _bigScale and above
    bool Racing() const;        // the player's racer is on the track, short of the finish

    platform::Vector3 _offset;      // per unit of size, once the race is over
    platform::Vector3 _raceOffset;  // per unit of size, in the race at size 1
    platform::Vector3 _bigOffset;   // per unit of size, in the race at _bigScale
    float _racePitch = 0;           // degrees down, in the race at size 1
    float _bigPitch = 0;            // degrees down, in the race at _bigScale
    float _bigScale = 1;
    float _sidewaysFollow = 1;  // the share of the racer's sideways position followed in the race
    platform::Quaternion _restRotation;  // the scene's own, turned back to once the race is over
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
