#include "view/CameraController.h"

#include "platform/presentation/Camera.h"

#include "finish/FinishController.h"
#include "platform/Engine.h"
#include "platform/core/GameObject.h"
#include "racers/PlayerController.h"
#include "session/GameController.h"

namespace game {

using namespace platform;

Vector3 CameraController::CurrentOffset() const {
    if (Racing()) return RaceOffset() * PlayerScale();
    const FinishController* finish = _finish.Get();
    if (!finish || !finish->RealPlayerEnteredFinish()) return _offset * PlayerScale();
    // Over the arcs and back from them: the run through the row is seen from above it, with
    // the row ahead of the racer in the picture, not from inside it.
    return _finishOffset * PlayerScale() + Vector3::Forward() * _finishZOffset +
           Vector3::Up() * _finishRise;
}

float CameraController::CurrentFollowSpeed() {
    // Once the racer is gone the last speed stays in use, so the camera's motion does not change
    // pace.
    if (!_playerTransform) return _lastFollowSpeed;
    const FinishController* finish = _finish.Get();
    _lastFollowSpeed =
        finish && finish->RealPlayerEnteredFinish() ? _finishFollowSpeed : _followSpeed;
    return _lastFollowSpeed;
}

Vector3 CameraController::TargetPosition() const {
    if (_losePosition) return *_losePosition;
    const GameObject* player = _playerTransform.Get();
    // Without a racer and without a lose position there is nothing to follow: stay put.
    if (!player) return Owner().Position();
    Vector3 target = player->Position() + CurrentOffset();
    if (Racing()) target.x = player->Position().x * _sidewaysFollow + CurrentOffset().x;
    return target;
}

Vector3 CameraController::RaceOffset() const {
    return Lerp(_raceOffset, _bigOffset, Bigness());
}

float CameraController::RacePitch() const {
    return LerpScalar(_racePitch, _bigPitch, Bigness());
}

void CameraController::Fields(FieldVisitor& v) {
    Field(v, "_offset", _offset,
          {"units", "from the racer to the camera after a loss, for a racer of size 1"});
    Field(v, "_raceOffset", _raceOffset,
          {"units", "from the racer to the camera in the race, for a racer of size 1"});
    Field(v, "_bigOffset", _bigOffset,
          {"units", "the race offset at _bigScale and above, for a racer of size 1"});
    Field(v, "_racePitch", _racePitch, {"degrees", "the camera's pitch in the race at size 1"});
    Field(v, "_bigPitch", _bigPitch, {"degrees", "the pitch at _bigScale and above"});
    Field(v, "_bigScale", _bigScale,
          {"size", "where the big racer's framing is reached (blended from size 1)"});
    Field(v, "_sidewaysFollow", _sidewaysFollow,
          {"share", "of the racer's sideways place that the camera follows in the race"});
    Field(v, "_finishOffset", _finishOffset,
          {"units", "from the racer to the camera once past the finish, for a racer of size 1"});
    Field(v, "_finishZOffset", _finishZOffset,
          {"units of z", "added to the offset once past the finish"});
    Field(v, "_finishRise", _finishRise,
          {"units", "the camera's rise once past the finish, whatever the racer's size"});
    Field(v, "_followSpeed", _followSpeed,
          {"1/s", "follow speed in the race (smoothing time is its reciprocal)"});
    Field(v, "_finishFollowSpeed", _finishFollowSpeed,
          {"1/s", "follow speed once past the finish"});
}

void CameraController::FirstFrame() {
    const GameController* session = GameController::Instance().Get();
    PlayerController* player = session ? session->RealPlayer() : nullptr;
    _playerTransform = player ? &player->Owner() : nullptr;
    _finish = FinishController::Instance();
    // The drawing frames and measures the view around the player's racer.
    if (Camera* camera = Owner().GetComponent<Camera>())
        camera->SetFocus(player ? &player->Owner() : nullptr);
    if (player) player->EverythingVomitedEvent.Subscribe(*this, [this] { OnLose(); });
    _restRotation = Owner().Rotation();
    if (Racing()) Owner().SetRotation(Quaternion::Euler(RacePitch(), 0, 0));
}

void CameraController::LateUpdate() {
    Vector3 current = Owner().Position();
    // Each frame's smoothing starts from the racer's sideways place (or, in the race, the share
    // of it the camera follows): a sideways move is taken at once.
    if (const GameObject* player = _playerTransform.Get())
        current.x = player->Position().x * (Racing() ? _sidewaysFollow : 1);
    const Vector3 target = TargetPosition();
    const float speed = CurrentFollowSpeed();
    Owner().SetPosition(SmoothDamp(current, target, _smoothVelocity, 1 / speed, Time::DeltaTime()));
    // The racer grows smoothly, so the pitch that goes with its size needs no smoothing of its own.
    // Once the race is over the view turns back to the scene's own pitch.
    if (Racing())
        Owner().SetRotation(Quaternion::Euler(RacePitch(), 0, 0));
    else
        Owner().SetRotation(
            RotateTowards(Owner().Rotation(), _restRotation, RestTurnSpeed * Time::DeltaTime()));
}

// Picks a point on the line to the current target, one racer scale away from the camera. With the
// camera at (0, 10, 0), the target at (0, 10, 5) and scale 2, that is (0, 10, 2).
void CameraController::OnLose() {
    const Vector3 camera = Owner().Position();
    const Vector3 heading = TargetPosition() - camera;
    _losePosition = camera + heading.Normalized() * PlayerScale();
}

float CameraController::Bigness() const {
    if (_bigScale <= 1) return 0;
    return Clamp01((PlayerScale() - 1) / (_bigScale - 1));
}

bool CameraController::Racing() const {
    if (!_playerTransform || _losePosition) return false;
    const FinishController* finish = _finish.Get();
    return !finish || !finish->RealPlayerEnteredFinish();
}

float CameraController::PlayerScale() const {
    const GameObject* player = _playerTransform.Get();
    return player ? player->LocalScale().z : 1;
}

}  // namespace game
