#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "racers/PlayerControlType.h"
#include "racers/PlayerFakeControlSettings.h"
#include "racers/PlayerRealControlSettings.h"

namespace platform {
class Animator;
class ParticleSystem;
class RigidBody;
class TextLabel;
}  // namespace platform

namespace game {

class PlayerControlBase;
class StarController;

// The racer body: its size, its reaction to food, its velocity, its name label and the
// registry of the scene's racers. All racers carry the player's size.
class PlayerController : public platform::Component {
public:
    static constexpr float InFinishRotationSpeed = 500;  // degrees per second
    static constexpr float SizeReduceStep = 1.25f;       // a damage divides the size by this
    static constexpr float MaxSize = 12;                 // size: the scale along z
    static constexpr float MinSize = 1;                  // size; below it a damage loses the level
    static constexpr float ScaleSpeed = 3;  // scale units per second, per whole unit still to go
    static constexpr float ReduceScaleSpeed = 0.025f;  // share per second of the size above MinSize
    static constexpr float EatGrowth = 0.5f;           // of the eaten food's size
    static constexpr float DamagePush = 6;             // impulse per unit of the racer's size
    static constexpr float XVelocityGain = 10;  // 1/s: sideways speed per unit of distance to X
    static constexpr float PushSeconds = 0.3f;  // velocity control paused after a push
    static constexpr float BumpClearSeconds = 1.5f;
    static constexpr float FinishYaw = 180;  // degrees: facing back down the track
    static constexpr int RegistrySlots = 3;  // racers in a scene
    static const std::array<const char*, 10> Names;

    PlayerController();
    ~PlayerController() override;

    static const std::vector<platform::Ref<PlayerController>>& Players();  // empty when absent
    static PlayerController* RealPlayer();  // the player's own racer; null when there is none
    // Changes whenever Players() may answer differently: racers joining, leaving or going.
    static uint64_t RosterVersion();
    static bool HasRegistry();

    void Eat(float foodSize);
    void ReceiveDamage(std::optional<platform::Vector3> otherPlayerPosition = std::nullopt);

    std::string Name() const;
    platform::Vector3 CrownPosition() const;
    platform::Quaternion CrownRotation() const;
    const platform::Vector3& TargetScale() const { return _targetScale; }
    bool MovementFinished() const { return _movementFinished; }
    bool TakesFood() const { return !_leaving; }    // what Eat heeds
    bool TakesDamage() const { return !_vomited; }  // what ReceiveDamage heeds
    PlayerControlType ControlType() const { return _controlType; }
    PlayerControlBase* Control() const { return _control.get(); }
    platform::RigidBody* Body() const { return _rigidBody.Get(); }
    PlayerRealControlSettings& RealControlSettings() { return _realControlSettings; }
    PlayerFakeControlSettings& FakeControlSettings() { return _fakeControlSettings; }

    platform::Event<> EverythingVomitedEvent;
    platform::Event<> ControlledEvent;
    platform::Event<> EatEvent;
    platform::Event<> DamageEvent;  // each damage taken, the last one included
    platform::Event<> StartEvent;
    platform::Event<> UpdateEvent;

    void Fields(platform::FieldVisitor& v) override;
    void Created() override;
    void FirstFrame() override;
    void Update() override;
    void PhysicsStep() override;
    void CheckSetup(std::vector<std::string>& problems) const override;
    void LayersLookedFor(std::vector<std::string>& names) const override;

private:
    void SetTargetScale(const platform::Vector3& scale) { _targetScale = scale; }
    void UpdateTargetScales();
    void ReduceTargetScale();
    void StepVisibleScale();
    void ApplyVelocity();
    void TurnNameToCamera();     // the name label faces the camera
    void ReturnInsideBorders();  // after a push carried the racer through a border
    void OnMovementFinished();
    void OnRealPlayerGoToMuliplier();
    platform::Routine Restore();
    platform::Routine Rotate();
    platform::Routine DestroyMe(float delay);
    void PlayDamageEffect();
    void Push(const std::optional<platform::Vector3>& otherPlayerPosition);
    void Register();
    void Unregister();
    std::string ChooseName() const;
    static void SceneUnloaded();
    static bool RegistryIsLive();

    static std::vector<platform::Ref<PlayerController>> _players;
    // The registry lives as long as this does: it ends on the scene-unloaded notification, and
    // with the engine that raises it, should that go without unloading its scene.
    static platform::Connection _sceneUnloadedConnection;

    std::vector<platform::Ref<StarController>> _stars;
    platform::Ref<platform::TextLabel> _nameField;
    platform::Ref<platform::GameObject> _crownPoint;
    platform::Ref<platform::GameObject> _receiveDamageEffectTemplate;
    PlayerControlType _controlType = PlayerControlType::Real;
    PlayerRealControlSettings _realControlSettings;
    PlayerFakeControlSettings _fakeControlSettings;
    platform::Ref<platform::Animator> _animator;
    platform::Vector3 _targetScale = platform::Vector3::One();
    platform::Ref<platform::RigidBody> _rigidBody;
    std::unique_ptr<PlayerControlBase> _control;
    // The rotations the name label was last turned from, and the local rotation it was given.
    struct NameTurn {
        bool known = false;
        platform::Quaternion facing;  // the camera's
        platform::Quaternion above;   // the label's parent's
        platform::Quaternion local;
    };
    NameTurn _nameTurn;
    bool _controlled = false;
    bool _bump = false;
    bool _movementFinished = false;
    bool _vomited = false;  // lost: a damage before the removal is ignored
    bool _leaving = false;  // a physics step has begun since the loss: food is ignored too
};

}  // namespace game
