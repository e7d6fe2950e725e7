/*
 * Drives one racer from registration to removal and keeps the scene's list of racers. Food and
 * damage change a target scale; each frame the visible scale closes on it, and the player's racer
 * copies its target to the others. Each physics step turns the control's smoothed x and movement
 * into a body velocity. Three flags gate this: _bump pauses that velocity after a push, _vomited
 * marks the loss and shuts out further damage, and _leaving, set at the next physics step, shuts
 * out food. The registry is static and counts as live while its scene-unloaded connection holds.
 */
#include "racers/PlayerController.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/FrameFacts.h"
#include "finish/FinishController.h"
#include "level/LevelController.h"
#include "platform/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/presentation/Animator.h"
#include "platform/presentation/MeshRenderer.h"
#include "platform/presentation/ParticleSystem.h"
#include "platform/presentation/TextLabel.h"
#include "racers/PlayerControlBase.h"
#include "racers/PlayerFakeControl.h"
#include "racers/PlayerRealControl.h"
#include "racers/StarController.h"
#include "view/CameraController.h"

namespace game {

using namespace platform;

namespace {

// Stricter than a comparison by value: 0 and -0 differ here, which at worst costs one needless
// turn of the label.
bool SameBits(const Quaternion& a, const Quaternion& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

const std::array<const char*, 10> PlayerController::Names = {
    "James",    "Mary",    "Robert", "Patricia", "John",
    "Jennifer", "Michael", "Linda",  "David",    "Susan"};

// Slots, not a dense list: a slot is empty before a racer takes it and after that racer is
// destroyed, so readers test each one.
std::vector<Ref<PlayerController>> PlayerController::_players;
Connection PlayerController::_sceneUnloadedConnection;

PlayerController::PlayerController() = default;
namespace {
// Good for comparing, not for counting: one removal raises it in Unregister and again in the
// destructor.
uint64_t rosterVersion = 0;
}  // namespace

PlayerController::~PlayerController() {
    ++rosterVersion;  // a reference to it reads empty from now on
}

uint64_t PlayerController::RosterVersion() {
    return rosterVersion;
}

// The result is a reference, so the empty list has to be static. It also hides slots left in
// _players when the connection ended without SceneUnloaded.
const std::vector<Ref<PlayerController>>& PlayerController::Players() {
    static const std::vector<Ref<PlayerController>> absent;
    return RegistryIsLive() ? _players : absent;
}

// Null as soon as the player's racer has unregistered, which comes before its object is destroyed.
PlayerController* PlayerController::RealPlayer() {
    for (const Ref<PlayerController>& racer : Players())
        if (racer && racer->ControlType() == PlayerControlType::Real) return racer.Get();
    return nullptr;
}

bool PlayerController::HasRegistry() {
    return RegistryIsLive();
}

bool PlayerController::RegistryIsLive() {
    return _sceneUnloadedConnection.Connected();
}

void PlayerController::Eat(float foodSize) {
    // A food in the step of the loss is eaten as any other; in a later step before the removal
    // (a long frame holds several) the racer is on its way out, and the size no longer its to set.
    if (_leaving) return;

    // A bot gains no size of its own from food; its size comes from the player's racer. With a
    // target of 10, food of size 2 gives 11; with 11.5 it would give 12.5, so the target stays
    // 11.5.
    if (_controlType == PlayerControlType::Real) {
        const float size = _targetScale.z + foodSize * EatGrowth;
        // A growth that would pass the maximum is dropped whole, not clamped.
        if (size <= MaxSize) _targetScale = Vector3(size, size, size);
        UpdateTargetScales();
    }
    // Raised for bots too, and also when the growth was dropped.
    EatEvent.Raise();
}

void PlayerController::ReceiveDamage(std::optional<Vector3> otherPlayerPosition) {
    // The racer has lost already and is about to be removed: one loss, one removal.
    if (_vomited) return;

    DamageEvent.Raise();
    PlayDamageEffect();
    // The player's target of 1.25 becomes 1 and survives; 1.2 becomes 0.96 and loses. A bot's size
    // is not divided, so a hit removes it only while its target is already below MinSize, as after
    // the player's loss has been copied to it.
    if (_controlType == PlayerControlType::Real) {
        _targetScale = _targetScale / SizeReduceStep;
        UpdateTargetScales();
    }
    if (_targetScale.z < MinSize) {
        // Set before the event is raised, so a handler that deals damage again returns at the top.
        _vomited = true;
        Color color(1, 1, 1, 1);
        // White stands in when there is no mesh or it has no material; the alpha is then forced to
        // opaque.
        if (const MeshRenderer* body = Owner().GetComponentInChildren<MeshRenderer>())
            if (body->MaterialCount()) color = body->MaterialAt(0).color;
        color.a = 1;
        // Copied out as plain values now, because the racer itself is about to go.
        FrameFacts::Current().racersLost.push_back({Name(), _controlType == PlayerControlType::Real,
                                                    _targetScale.z, Owner().Position(),
                                                    Owner().LocalScale().z, color});
        EverythingVomitedEvent.Raise();
        StartRoutine(DestroyMe(0));
        return;
    }

    Push(otherPlayerPosition);
    if (_animator) _animator->SetBool("Bump", true);
    // Without this the next physics step would overwrite the velocity that the push has just
    // given. Restore clears it.
    _bump = true;
    StartRoutine(Restore());
}

std::string PlayerController::Name() const {
    return _nameField ? _nameField->Text() : std::string();
}

Vector3 PlayerController::CrownPosition() const {
    return _crownPoint ? _crownPoint->Position() : Owner().Position();
}

Quaternion PlayerController::CrownRotation() const {
    return _crownPoint ? _crownPoint->Rotation() : Owner().Rotation();
}

// Both settings records are listed whatever the control type, though FirstFrame hands just the
// matching one to the control.
void PlayerController::Fields(FieldVisitor& v) {
    Field(v, "_stars", _stars, {"", "the stars shown when a push ends"});
    Field(v, "_nameField", _nameField, {"", "the label with the racer's name"});
    Field(v, "_crownPoint", _crownPoint, {"", "where the leader's crown sits"});
    Field(v, "_receiveDamageEffectTemplate", _receiveDamageEffectTemplate,
          {"", "the puff copied at each damage"});
    EnumField(v, "_controlType", _controlType, PlayerControlTypeNames,
              {"", "who steers: Real (the player's finger) or Fake (a bot)"});
    Field(v, "_realControlSettings", _realControlSettings);
    Field(v, "_fakeControlSettings", _fakeControlSettings);
}

// The racer is listed from here on, while Control() stays null until FirstFrame, so users of
// Players() must allow for that.
void PlayerController::Created() {
    _targetScale = Vector3::One();
    Register();
}

void PlayerController::FirstFrame() {
    _rigidBody = GetComponent<RigidBody>();
    if (_controlType == PlayerControlType::Fake)
        _control = std::make_unique<PlayerFakeControl>(_fakeControlSettings, *this);
    else
        _control = std::make_unique<PlayerRealControl>(_realControlSettings, *this);
    // The control has to exist by now, since it listens to this racer's events and would miss its
    // start. Handlers run before the animator is found and before the subscriptions below.
    StartEvent.Raise();
    _animator = Owner().GetComponentInChildren<Animator>();
    _control->MoveFinishedEvent.Subscribe(*this, [this] { OnMovementFinished(); });
    if (auto* realControl = dynamic_cast<PlayerRealControl*>(_control.get()))
        realControl->GoToMultiplierEvent.Subscribe(*this, [this] { OnRealPlayerGoToMuliplier(); });
    if (_nameField) _nameField->SetText(ChooseName());
}

void PlayerController::Update() {
    UpdateEvent.Raise();
    // The visible scale moves first, toward the target as it stood before this frame's shrinking.
    // UpdateTargetScales comes last: bots shrink their own copies too, and the player's value then
    // replaces them.
    StepVisibleScale();
    const Ref<FinishController>& finish = FinishController::Instance();
    if (!finish || !finish->WasPlayerEntered(this)) ReduceTargetScale();
    TurnNameToCamera();
    UpdateTargetScales();
}

void PlayerController::PhysicsStep() {
    if (_vomited) _leaving = true;  // this step comes after the one of the loss
    // Runs during a bump as well, when a push can carry the racer out. It comes before
    // ApplyVelocity, which otherwise sets a fresh sideways speed over the cleared one.
    ReturnInsideBorders();
    if (!_bump) ApplyVelocity();
    // A latch: the event is raised once per racer, at the first step that finds its control in
    // charge.
    if (!_controlled && _control && _control->Controlled()) {
        _controlled = true;
        ControlledEvent.Raise();
    }
}

void PlayerController::LayersLookedFor(std::vector<std::string>& names) const {
    if (_controlType == PlayerControlType::Fake) names.push_back(PlayerFakeControl::FoodLayer);
}

// Gathers each problem instead of stopping at the first.
void PlayerController::CheckSetup(std::vector<std::string>& problems) const {
    const std::string racer = "The racer \"" + Owner().Path() + "\"";
    if (!GetComponent<RigidBody>()) problems.push_back(racer + " has no rigid body.");
    if (!GetComponent<Collider>())
        problems.push_back(racer + " has no collider of its own, so food and the finish miss it.");
    if (!Owner().GetComponentInChildren<Animator>())
        problems.push_back(racer + " has no animator on itself or an active child.");
    if (!_nameField) problems.push_back(racer + " has no name label (_nameField).");
    if (!_crownPoint) problems.push_back(racer + " has no crown point (_crownPoint).");
    if (!_receiveDamageEffectTemplate)
        problems.push_back(racer + " has no damage effect (_receiveDamageEffectTemplate).");
    const bool real = _controlType == PlayerControlType::Real;
    // The two records have different types, so both arms are cast to the shared base to give the
    // conditional one type without a copy.
    const PlayerControlSettingsBase& settings =
        real ? static_cast<const PlayerControlSettingsBase&>(_realControlSettings)
             : static_cast<const PlayerControlSettingsBase&>(_fakeControlSettings);
    if (!settings.InFinishTargetPoint())
        problems.push_back(racer + " has no finish target point in its control settings.");
    if (real && !_realControlSettings.InFinishRealPlayerMultiplierPoint())
        problems.push_back(racer + " is the player's but has no multiplier point.");
    // The level ends only when the player's racer has run to its end point, or lost.
    if (real && !(_realControlSettings.MoveSpeed() > 0))
        problems.push_back(racer +
                           " never reaches the finish: _realControlSettings._moveSpeed "
                           "must be above 0.");
    // Written as !(x > 0), the test also catches NaN, which x <= 0 would let through.
    if (real && !(_realControlSettings.MoveFinishSpeed() > 0))
        problems.push_back(racer +
                           " never runs on to its end point: _realControlSettings._moveFinishSpeed "
                           "must be above 0.");
}

// A bot's call does nothing, so the size flows one way, from the player's racer to the rest.
void PlayerController::UpdateTargetScales() {
    if (_controlType != PlayerControlType::Real) return;
    for (const Ref<PlayerController>& player : Players())
        if (player) player->SetTargetScale(_targetScale);
}

void PlayerController::ReduceTargetScale() {
    const float size = _targetScale.z;
    // The loss is in proportion to the excess over MinSize: at size 5 and a frame of 0.02 s it is
    // 0.025 * 4 * 0.02 = 0.002. The max keeps a size already below MinSize, such as 0.96, from
    // growing back.
    const float reduced =
        size - ReduceScaleSpeed * std::max(size - MinSize, 0.0f) * Time::DeltaTime();
    _targetScale = Vector3(reduced, reduced, reduced);
}

void PlayerController::StepVisibleScale() {
    const Vector3& scale = Owner().LocalScale();
    // Whole units of remaining distance: the farther from the target, the faster it closes.
    const float steps = std::ceil(Distance(scale, _targetScale));
    // The distance spans all three axes: a gap of 1 on each is about 1.73, rounded up to 2, so a
    // frame of 0.02 s moves 2 * 0.02 * 3 = 0.12 along the diagonal. At the target the step is 0.
    Owner().SetLocalScale(MoveTowards(scale, _targetScale, steps * Time::DeltaTime() * ScaleSpeed));
}

void PlayerController::ApplyVelocity() {
    if (!_control || !_rigidBody) return;
    // X first: reading it advances the control's smoothing.
    const float x = _control->X();
    const Vector3 position = Owner().Position();
    const float forward = _control->Movement() * Time::FixedDeltaTime();
    // Sideways speed follows the gap: 0.3 units away gives 3 units/s. The whole velocity is
    // replaced, so any vertical speed is cleared too.
    _rigidBody->SetVelocity(Vector3((x - position.x) * XVelocityGain, 0, forward));
}

// The label's turn is worked out again only when the camera, the racer or the label itself has
// turned since: the same rotations give the same local rotation, bit for bit.
void PlayerController::TurnNameToCamera() {
    const Ref<CameraController>& camera = CameraController::Instance();
    if (!_nameField || !camera) return;
    GameObject& label = _nameField->Owner();
    const Quaternion facing = camera->Owner().Rotation();
    // A label without a parent has its local rotation equal to its world one, hence the identity.
    const Quaternion above = label.Parent() ? label.Parent()->Rotation() : Quaternion::Identity();
    if (_nameTurn.known && SameBits(_nameTurn.facing, facing) && SameBits(_nameTurn.above, above) &&
        SameBits(_nameTurn.local, label.LocalRotation()))
        return;
    label.SetRotation(facing);
    // The local rotation is read back after the turn, so the next bitwise comparison sees exactly
    // what the label holds; a turn made by other code then shows up as a difference.
    _nameTurn = {true, facing, above, label.LocalRotation()};
}

void PlayerController::ReturnInsideBorders() {
    // The borders hold a racer that is steered; one pushed while it swerves at full speed can
    // pass through one in a single step and would then run on outside the track for good.
    const Vector3 position = Owner().Position();
    // The ray starts at x = 0, so the hit distance can be compared directly with the size of the
    // racer's x. This needs the track to be centred on x = 0.
    const Vector3 middle(0, 0, position.z);
    const Vector3 side = position.x > 0 ? Vector3::Right() : Vector3::Left();
    RaycastHit border;
    if (!Physics::Raycast(middle, side, border, Physics::Infinity, LevelController::BorderLayers()))
        return;
    if (std::fabs(position.x) <= border.distance) return;
    // Brought back by half its width: with a border at 4 and a scale of 2, a racer at -4.5 lands
    // at -3. One too wide for that is put in the middle.
    const float inside = std::max(border.distance - Owner().LocalScale().x * 0.5f, 0.0f);
    Owner().SetPosition(Vector3(position.x > 0 ? inside : -inside, position.y, position.z));
    if (_rigidBody) {
        const Vector3 velocity = _rigidBody->Velocity();
        // Drops the sideways speed, which would carry the racer out again, and keeps the rest.
        _rigidBody->SetVelocity(Vector3(0, velocity.y, velocity.z));
    }
}

void PlayerController::OnMovementFinished() {
    if (_animator) _animator->SetTrigger("Jump");
    _movementFinished = true;
    StartRoutine(Rotate());
}

void PlayerController::OnRealPlayerGoToMuliplier() {
    if (_animator) _animator->SetTrigger("Roll");
}

Routine PlayerController::Restore() {
    co_await Seconds(PushSeconds);
    // The racer may have lost during the wait, and DestroyMe then has already reset the control.
    if (!_control) co_return;
    // The control is reset before _bump is cleared, so velocity control does not resume from its
    // state before the push.
    _control->ResetMovement();
    _bump = false;
    for (const Ref<StarController>& star : _stars)
        if (star) star->Show();
    // The animator's flag outlasts the pause: it clears 0.3 + 1.5 = 1.8 s after the hit.
    co_await Seconds(BumpClearSeconds);
    if (_animator) _animator->SetBool("Bump", false);
}

Routine PlayerController::Rotate() {
    const Quaternion target = Quaternion::Euler(0, FinishYaw, 0);
    // Turns a step per frame until the rotations match; a half turn at 500 degrees per second
    // takes about 0.36 s.
    while (!Equal(Owner().Rotation(), target)) {
        Owner().SetRotation(
            RotateTowards(Owner().Rotation(), target, InFinishRotationSpeed * Time::DeltaTime()));
        co_await NextFrame();
    }
}

Routine PlayerController::DestroyMe(float delay) {
    co_await Seconds(delay);
    if (_control) {
        // Order matters: Dispose ends the control's updates and routines while it still exists,
        // and the racer leaves the registry before its object is destroyed.
        _control->Dispose();
        _control.reset();
    }
    Unregister();
    GetScene().Destroy(Owner());
}

void PlayerController::PlayDamageEffect() {
    if (!_receiveDamageEffectTemplate) return;
    GameObject* effect = GetScene().Instantiate(*_receiveDamageEffectTemplate);
    // Sized by the visible scale, not the target, so the puff matches the racer as drawn.
    effect->SetLocalScale(Owner().LocalScale());
    effect->SetPosition(_rigidBody ? _rigidBody->WorldCenterOfMass() : Owner().Position());
    if (auto* particles = effect->GetComponentInChildren<ParticleSystem>()) particles->Play();
}

void PlayerController::Push(const std::optional<Vector3>& otherPlayerPosition) {
    Vector3 direction = -Owner().Forward();
    if (otherPlayerPosition) {
        direction = Owner().Position() - *otherPlayerPosition;
        // Keeps the push level when the two racers stand at different heights.
        direction.y = 0;
    }
    // Normalizing drops the distance between the racers, so strength depends on visible size
    // alone: at scale 2 the impulse is 12.
    if (_rigidBody)
        _rigidBody->AddImpulse(direction.Normalized() * DamagePush * Owner().LocalScale().z);
}

void PlayerController::Register() {
    ++rosterVersion;
    // The first racer of a scene sets up the registry, replacing any slots left from before.
    if (!RegistryIsLive()) {
        _players.assign(RegistrySlots, Ref<PlayerController>());
        _sceneUnloadedConnection = SceneManager::SceneUnloadedEvent().Connect(&SceneUnloaded);
    }
    // Takes the first empty slot; when none is free, the racer stays unlisted.
    for (Ref<PlayerController>& slot : _players) {
        if (slot) continue;
        slot = Ref<PlayerController>(this);
        return;
    }
}

void PlayerController::Unregister() {
    if (!RegistryIsLive()) return;
    ++rosterVersion;
    // The racer's slot goes with it, so the list gets shorter. The vector is replaced, so
    // iterators into Players() do not survive a removal.
    std::vector<Ref<PlayerController>> others;
    others.reserve(_players.size());
    for (const Ref<PlayerController>& player : _players)
        if (player.Get() != this) others.push_back(player);
    _players = std::move(others);
}

std::string PlayerController::ChooseName() const {
    if (_controlType == PlayerControlType::Real) return "You";
    // Each bot draws on its own, so two can share a name.
    return Names[static_cast<size_t>(Random::Range(0, static_cast<int>(Names.size())))];
}

void PlayerController::SceneUnloaded() {
    ++rosterVersion;
    _players.clear();
    // Disconnecting is what marks the registry as gone; the next Register then builds a new one.
    _sceneUnloadedConnection.Disconnect();
}

}  // namespace game
