#include "view/CrownController.h"

#include <algorithm>

#include "hud/UIProgressController.h"
#include "platform/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/presentation/MeshRenderer.h"
#include "racers/PlayerController.h"

namespace game {

using namespace platform;

void CrownController::Fields(FieldVisitor& v) {
    Field(v, "_scaleSpeed", _scaleSpeed,
          {"1/s per unit of size", "how fast the crown takes its owner's size"});
    Field(v, "_moveSpeed", _moveSpeed,
          {"units/s per unit of height", "how fast the crown drops onto a new leader"});
    Field(v, "_startScale", _startScale, {"owner's sizes", "the size the crown lands with"});
    Field(v, "_startY", _startY,
          {"owner's heights", "how high above a new leader the crown appears"});
}

void CrownController::Update() {
    if (IsRoutineRunning(_fallRoutine)) return;
    // Its wearer was lost: the crown has no head to sit on, so it falls where the racer stood
    // instead of hanging in the air or jumping straight onto the next leader.
    if (_wearing && !_currentOwner && !_crownThrown) {
        _wearing = false;
        _fallRoutine = StartRoutine(FallOff());
        if (IsRoutineRunning(_fallRoutine)) return;
        _fallRoutine = RoutineHandle();
    }
    const UIProgressController* progress = UIProgressController::Instance().Get();
    PlayerController* leader = progress ? progress->Leader() : nullptr;
    if (leader)
        FollowLeader(*leader);
    else if (!_crownThrown)
        Throw();
}

void CrownController::FollowLeader(PlayerController& leader) {
    if (_currentOwner.Get() != &leader) {
        _currentOwner = &leader;
        _wearing = true;
        Show(true);
        // The race's first leader wears it from the first frame: a drop from above the view
        // would look like a crown flying in from far up the track. Later leaders get the drop.
        if (_worn)
            Animate();
        else
            Owner().SetLocalScale(leader.Owner().LocalScale());
        _worn = true;
    }
    Vector3 position = leader.CrownPosition();
    if (!IsRoutineRunning(_scaleRoutine)) Owner().SetLocalScale(leader.Owner().LocalScale());
    // The drop owns the height; x and z follow the owner exactly.
    if (IsRoutineRunning(_moveRoutine)) position.y = Owner().Position().y;
    Owner().SetPosition(position);
    Owner().SetRotation(leader.CrownRotation());
    // Racers are drawn between physics steps; the crown is drawn with its wearer's motion.
    if (!_crownThrown) Owner().SetDrawnWithMotionOf(&leader.Owner());
}

// Hands the crown to physics: the body stops being kinematic and the collider is enabled so that
// it can hit things. The flag keeps Update from repeating this.
void CrownController::Throw() {
    _crownThrown = true;
    Owner().SetDrawnWithMotionOf(nullptr);  // from now on a body of its own
    if (RigidBody* body = Owner().GetComponentInChildren<RigidBody>(true))
        body->SetKinematic(false);
    if (Collider* collider = Owner().GetComponentInChildren<Collider>(true))
        collider->SetEnabled(true);
}

void CrownController::Show(bool shown) {
    if (MeshRenderer* mesh = Owner().GetComponentInChildren<MeshRenderer>(true))
        mesh->SetEnabled(shown);
}

Routine CrownController::FallOff() {
    StopRoutine(_moveRoutine);
    _moveRoutine = RoutineHandle();
    StopRoutine(_scaleRoutine);
    _scaleRoutine = RoutineHandle();
    Owner().SetDrawnWithMotionOf(nullptr);
    const Vector3 startScale = Owner().LocalScale();
    float fallSpeed = 0;
    for (float t = 0; t < FallSeconds; t += Time::DeltaTime()) {
        co_await NextFrame();
        fallSpeed += FallGravity * Time::DeltaTime();
        Vector3 position = Owner().Position();
        position.y = std::max(0.0f, position.y - fallSpeed * Time::DeltaTime());
        Owner().SetPosition(position);
        Owner().SetRotation(Owner().Rotation() *
                            Quaternion::Euler(0, FallSpin * Time::DeltaTime(), 0));
        Owner().SetLocalScale(startScale * std::max(0.0f, 1 - t / FallSeconds));
    }
    Show(false);
    // The next leader gets the crown as any new leader does: dropped from above, popping.
    _fallRoutine = RoutineHandle();
}

void CrownController::Animate() {
    // A routine may end within its first step; its handle is then kept empty, not stale.
    StopRoutine(_moveRoutine);
    _moveRoutine = StartRoutine(ToTargetPosition());
    if (!IsRoutineRunning(_moveRoutine)) _moveRoutine = RoutineHandle();
    StopRoutine(_scaleRoutine);
    _scaleRoutine = StartRoutine(ToTargetScale());
    if (!IsRoutineRunning(_scaleRoutine)) _scaleRoutine = RoutineHandle();
}

Routine CrownController::ToTargetPosition() {
    if (const PlayerController* owner = _currentOwner.Get())
        Owner().SetPosition(owner->CrownPosition() +
                            Vector3::Up() * owner->Owner().LocalScale().y * _startY);
    for (;;) {
        const PlayerController* owner = _currentOwner.Get();
        if (!owner || Equal(Owner().Position(), owner->CrownPosition())) break;
        co_await NextFrame();
        owner = _currentOwner.Get();
        if (!owner) break;
        // Start height and step both scale with the owner, so the drop lasts equally long at any
        // steady size: _startY 3 and _moveSpeed 6 take about half a second.
        const float step = _moveSpeed * owner->Owner().LocalScale().y * Time::DeltaTime();
        Owner().SetPosition(MoveTowards(Owner().Position(), owner->CrownPosition(), step));
    }
    _moveRoutine = RoutineHandle();
}

Routine CrownController::ToTargetScale() {
    if (const PlayerController* owner = _currentOwner.Get())
        Owner().SetLocalScale(Vector3::One() * _startScale * owner->Owner().LocalScale().z);
    // The crown first goes to PopScale times the owner's scale, then settles at the owner's own.
    // Were PopScale 1.2, an owner of scale 2 would take it to 2.4 and back to 2.
    const float phaseScales[] = {PopScale, 1};
    for (const float scale : phaseScales) {
        for (;;) {
            const PlayerController* owner = _currentOwner.Get();
            if (!owner) break;
            // Worked out anew each frame, because the owner may change size during the pop.
            const Vector3 target = owner->Owner().LocalScale() * scale;
            const float step = _scaleSpeed * target.x * Time::DeltaTime();
            Owner().SetLocalScale(MoveTowards(Owner().LocalScale(), target, step));
            // Leaving before the wait lets the second phase take its first step in the same frame.
            if (Equal(Owner().LocalScale(), target)) break;
            co_await NextFrame();
        }
    }
    _scaleRoutine = RoutineHandle();
}

}  // namespace game
