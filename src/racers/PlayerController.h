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

using namespace platform;

class PlayerControlBase;
class StarController;

// The racer body: its size, its reaction to food, its velocity, its name label and the
// registry of the scene's racers. All racers carry the player's size.
class PlayerController : public Component {
public:
    static constexpr float InFinishRotationSpeed = 500;  // degrees per second
    static constexpr float SizeReduceStep = 1.25f;
    static constexpr float MaxSize = 12;
    static constexpr float MinSize = 1;
    static constexpr float ScaleSpeed = 3;
    static constexpr float ReduceScaleSpeed = 0.025f;
    static constexpr float EatGrowth = 0.5f;  // of the eaten food's size
    static constexpr float DamagePush = 6;
    static constexpr float XVelocityGain = 10;
    static constexpr float PushSeconds = 0.3f;
    static constexpr float BumpClearSeconds = 1.5f;
    static constexpr float FinishYaw = 180;
    static constexpr int RegistrySlots = 3;
    static const std::array<const char*, 10> Names;

    PlayerController();
    ~PlayerController() override;

    static const std::vector<Ref<PlayerController>>& Players();  // empty when absent
    static bool HasRegistry();

    void Eat(float foodSize);
    void ReceiveDamage(std::optional<Vector3> otherPlayerPosition = std::nullopt);

    std::string Name() const;
    Vector3 CrownPosition() const;
    Quaternion CrownRotation() const;
    const Vector3& TargetScale() const { return _targetScale; }
    bool MovementFinished() const { return _movementFinished; }
    PlayerControlType ControlType() const { return _controlType; }
    PlayerControlBase* Control() const { return _control.get(); }
    RigidBody* Body() const { return _rigidBody.Get(); }
    PlayerRealControlSettings& RealControlSettings() { return _realControlSettings; }
    PlayerFakeControlSettings& FakeControlSettings() { return _fakeControlSettings; }

    Event EverythingVomitedEvent;
    Event ControlledEvent;
    Event EatEvent;
    Event DamageEvent;  // each damage taken, the last one included
    Event StartEvent;
    Event UpdateEvent;

    void Fields(FieldVisitor& v) override;
    void Created() override;
    void FirstFrame() override;
    void Update() override;
    void PhysicsStep() override;
    void CheckSetup(std::vector<std::string>& problems) const override;

private:
    void SetTargetScale(const Vector3& scale) { _targetScale = scale; }
    void UpdateTargetScales();
    void ReduceTargetScale();
    void StepVisibleScale();
    void ApplyVelocity();
    void ReturnInsideBorders();  // after a push carried the racer through a border
    void OnMovementFinished();
    void OnRealPlayerGoToMuliplier();
    Routine Restore();
    Routine Rotate();
    Routine DestroyMe(float delay);
    void PlayDamageEffect();
    void Push(const std::optional<Vector3>& otherPlayerPosition);
    void Register();
    void Unregister();
    std::string ChooseName() const;
    static void SceneUnloaded();
    static bool RegistryIsLive();

    static std::vector<Ref<PlayerController>> _players;
    // The registry lives as long as this does: it ends on the scene-unloaded notification, and
    // with the engine that raises it, should that go without unloading its scene.
    static platform::Connection _sceneUnloadedConnection;

    std::vector<Ref<StarController>> _stars;
    Ref<TextLabel> _nameField;
    Ref<GameObject> _crownPoint;
    Ref<GameObject> _receiveDamageEffectTemplate;
    PlayerControlType _controlType = PlayerControlType::Real;
    PlayerRealControlSettings _realControlSettings;
    PlayerFakeControlSettings _fakeControlSettings;
    Ref<Animator> _animator;
    Vector3 _targetScale = Vector3::One();
    Ref<RigidBody> _rigidBody;
    std::unique_ptr<PlayerControlBase> _control;
    bool _controlled = false;
    bool _bump = false;
    bool _movementFinished = false;
    bool _vomited = false;  // lost: food and damage before the removal are ignored
};

}  // namespace game
