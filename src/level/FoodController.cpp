#include "level/FoodController.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/FrameFacts.h"
#include "platform/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/presentation/MeshRenderer.h"
#include "platform/presentation/SpriteRenderer.h"
#include "racers/PlayerController.h"
#include "session/GameController.h"

namespace game {

using namespace platform;

FoodController::FoodController() = default;

FoodController::~FoodController() {
    LeaveRest();
}

// The resting items of one player's racer (or of none), by size: those resting on an eatable
// answer, and those resting on a too-large one.
struct FoodController::RestingGroup {
    Ref<PlayerController> realPlayer;
    std::multimap<float, FoodController*> eatable;
    std::multimap<float, FoodController*> warning;
    bool wasPlaying = false;  // what the last check saw of realPlayer
};

// A scene's resting items. An item's answer is its real player being there, a first racer, and
// its size below EatLimit times the racer's: the check wakes the items of every group whose
// answer is no longer the one they rest on, when any of those has changed since it last looked.
struct FoodController::Resting : Scene::UpdateWatch {
    std::vector<std::unique_ptr<RestingGroup>> groups;  // items keep pointers to them
    const PlayerController* racer = nullptr;
    float limit = 0;
    bool checked = false;
    uint64_t seenRoster = 0;     // the racers' roster as last looked at
    uint64_t seenTransform = 0;  // the first racer's transform as last looked at

    RestingGroup& GroupOf(const PlayerController* realPlayer) {
        for (const std::unique_ptr<RestingGroup>& group : groups)
            if (group->realPlayer.Get() == realPlayer) return *group;
        groups.push_back(std::make_unique<RestingGroup>());
        RestingGroup& group = *groups.back();
        group.realPlayer = Ref<PlayerController>(const_cast<PlayerController*>(realPlayer));
        group.wasPlaying = realPlayer != nullptr;
        return group;
    }

    void Check() override {
        // Run after every update: while the racers are the same ones and the first one has not
        // been moved or rescaled, nothing it looks at can have changed.
        const uint64_t roster = PlayerController::RosterVersion();
        if (checked && roster == seenRoster &&
            (!racer || racer->Owner().TransformVersion() == seenTransform))
            return;
        seenRoster = roster;
        const PlayerController* first = FirstRacer();
        seenTransform = first ? first->Owner().TransformVersion() : 0;
        const float now = first ? EatLimit * first->Owner().LocalScale().z : 0;
        bool changed = !checked || first != racer || std::memcmp(&now, &limit, sizeof now) != 0;
        for (const std::unique_ptr<RestingGroup>& group : groups)
            changed = changed || static_cast<bool>(group->realPlayer) != group->wasPlaying;
        if (!changed) return;
        checked = true;
        racer = first;
        limit = now;
        std::vector<FoodController*> woken;
        for (const std::unique_ptr<RestingGroup>& each : groups) {
            RestingGroup& group = *each;
            group.wasPlaying = static_cast<bool>(group.realPlayer);
            if (!group.wasPlaying || !first) {
                for (const auto& [size, item] : group.eatable) woken.push_back(item);
                continue;
            }
            // Eatable while its size is below the limit: the same comparison as the eat test's.
            for (auto it = group.eatable.lower_bound(now); it != group.eatable.end(); ++it)
                woken.push_back(it->second);
            for (auto it = group.warning.begin(); it != group.warning.lower_bound(now); ++it)
                woken.push_back(it->second);
        }
        for (FoodController* item : woken) {
            item->LeaveRest();
            item->WakeUpdates();
        }
    }
};

namespace {

const char restingKey = 0;  // the scene keeps its resting items under this key

}  // namespace

PlayerController* FoodController::FirstRacer() {
    for (const Ref<PlayerController>& player : PlayerController::Players())
        if (player) return player.Get();
    return nullptr;
}

bool FoodController::CanPlayerEatIt(const GameObject& food) {
    const PlayerController* racer = FirstRacer();
    if (!racer) return false;
    return food.LocalScale().z < EatLimit * racer->Owner().LocalScale().z;
}

bool FoodController::CanPlayerEatItAfterScale(const GameObject& food) {
    const PlayerController* racer = FirstRacer();
    if (!racer) return false;
    return food.LocalScale().z < EatLimit * racer->TargetScale().z;
}

std::vector<FoodController*> FoodController::GetAllFoods() {
    return SceneManager::ActiveScene().FindAll<FoodController>();
}

Color FoodController::EatableColor() const {
    return _defaultColors.empty() ? _circleDefaultColor : _defaultColors.front();
}

Color FoodController::WarningColor() const {
    return _warningColors.empty() ? _circleWarrningColor : _warningColors.front();
}

void FoodController::Fields(FieldVisitor& v) {
    Field(v, "_circle", _circle);
    Field(v, "_circleDefaultColor", _circleDefaultColor);
    Field(v, "_circleWarrningColor", _circleWarrningColor);
    Field(v, "_warningCircleSprite", _warningCircleSprite);
    Field(v, "_defaultColors", _defaultColors);
    Field(v, "_warningColors", _warningColors);
}

void FoodController::CheckSetup(std::vector<std::string>& problems) const {
    if (!_circle) problems.push_back("A food item has no circle sprite (_circle).");
    const MeshRenderer* renderer = Owner().GetComponentInChildren<MeshRenderer>();
    if (!renderer) {
        problems.push_back("A food item has no mesh renderer on it or its children.");
        return;
    }
    if (_defaultColors.size() != renderer->MaterialCount() ||
        _warningColors.size() != renderer->MaterialCount())
        problems.push_back(
            "A food item needs one default and one warning colour per material of its mesh.");
}

// Every item made is a fact of its frame, templates included: whoever reads the facts asks
// whether it is in play. A burst's pieces say so themselves (Slice).
void FoodController::Created() {
    FrameFacts::Current().newItems.push_back({Ref<GameObject>(&Owner()), false});
}

void FoodController::FirstFrame() {
    const Ref<GameController>& session = GameController::Instance();
    _realPlayer = session ? session->RealPlayer() : nullptr;
    _materials = Owner().GetComponentInChildren<MeshRenderer>();
    if (SpriteRenderer* circle = _circle.Get()) {
        circle->SetColor(circle->GetColor().WithAlpha(0));
        // A piece is copied from a burst item whose circle wore the warning look: it brings the
        // eatable look along instead of taking it from that circle.
        if (_circleSprite.empty()) _circleSprite = circle->Sprite();
    }
}

namespace {

// Bit for bit: a colour that only compares equal (a zero of the other sign) still takes one more
// step, which lands it exactly on the target.
bool OnTarget(const Color& color, const Color& target) {
    return std::memcmp(&color, &target, sizeof(Color)) == 0;
}

}  // namespace

void FoodController::Update() {
    if (_restGroup) LeaveRest();  // woken by a move of its own
    const bool eatable = _realPlayer && CanPlayerEatIt(Owner());
    if (_colorsAtRest && eatable == _restingEatable) {
        Rest();
        return;
    }
    _colorsAtRest = StepColors(eatable);
    _restingEatable = eatable;
    if (_colorsAtRest) Rest();
}

void FoodController::Rest() {
    const float size = Owner().LocalScale().z;
    if (std::isnan(size)) return;  // it has no place by size
    if (!_restingIn) {
        Scene& scene = GetScene();
        _restingIn = static_cast<Resting*>(scene.FindUpdateWatch(&restingKey));
        if (!_restingIn) {
            auto resting = std::make_unique<Resting>();
            _restingIn = resting.get();
            scene.AddUpdateWatch(&restingKey, std::move(resting));
        }
    }
    RestUpdates();
    // Its answer was taken against what the scene's check last saw: the check wakes it on any
    // change from there.
    if (!UpdatesResting()) return;  // it stays in the walk this frame
    RestingGroup& group = _restingIn->GroupOf(_realPlayer.Get());
    _restGroup = &group;
    _restEntry = (_restingEatable ? group.eatable : group.warning).emplace(size, this);
}

void FoodController::LeaveRest() {
    if (!_restGroup) return;
    (_restingEatable ? _restGroup->eatable : _restGroup->warning).erase(_restEntry);
    _restGroup = nullptr;
}

bool FoodController::StepColors(bool eatable) {
    const float step = ColorChangeSpeed * Time::DeltaTime();
    const std::vector<Color>& colors = eatable ? _defaultColors : _warningColors;
    bool atRest = true;
    if (MeshRenderer* renderer = _materials.Get()) {
        // A colour list longer than the mesh's materials has nothing to paint beyond them.
        const size_t count = std::min(colors.size(), renderer->MaterialCount());
        for (size_t i = 0; i < count; ++i) {
            Material& material = renderer->MaterialAt(i);
            material.color = MoveTowards(material.color, colors[i], step);
            atRest = atRest && OnTarget(material.color, colors[i]);
        }
    }
    if (!_showCircle) return atRest;
    if (SpriteRenderer* circle = _circle.Get()) {
        const Color target = eatable ? _circleDefaultColor : _circleWarrningColor;
        circle->SetColor(MoveTowards(circle->GetColor(), target, step));
        atRest = atRest && OnTarget(circle->GetColor(), target);
        if (!_warningCircleSprite.empty())
            circle->SetSprite(eatable ? _circleSprite : _warningCircleSprite);
    }
    return atRest;
}

void FoodController::Slice() {
    const int pieces = Random::Range(MinPieces, MaxPieces + 1);
    const Vector3 position = Owner().Position();
    const Quaternion rotation = Owner().Rotation();
    for (int i = 0; i < pieces; ++i) {
        GameObject* piece = GetScene().Instantiate(Owner(), position, rotation);
        FrameFacts::Current().newItems.back().piece = true;  // the copy's own, just written
        if (MeshCollider* collider = piece->GetComponentInChildren<MeshCollider>())
            collider->SetEnabled(false);
        FoodController* pieceFood = piece->GetComponent<FoodController>();
        pieceFood->_showCircle = false;
        pieceFood->_circleSprite = _circleSprite;
        RigidBody* body = piece->GetComponent<RigidBody>();
        if (!body) body = piece->AddComponent<RigidBody>();
        // The piece flies on its own routine: this item is destroyed right after the burst.
        pieceFood->StartRoutine(
            pieceFood->Throw(Ref<GameObject>(piece), Ref<RigidBody>(body), position));
    }
}

Routine FoodController::Throw(Ref<GameObject> food, Ref<RigidBody> rigidbody, Vector3 position) {
    co_await NextPhysicsStep();
    if (!food || !rigidbody) co_return;

    rigidbody->SetDrag(0);
    rigidbody->SetAngularDrag(0);
    rigidbody->FreezeAllRotation();
    if (const PlayerController* racer = FirstRacer())
        food->SetLocalScale(racer->TargetScale() * EatableRange.x);
    const Vector3 scale = food->LocalScale();
    _fullSize = scale.z;
    food->SetPosition(position + Vector3::Up() * scale.y);
    rigidbody->SetMass(PieceMassPerSize * scale.z);
    const float a = Random::Range(-1.0f, 1.0f);
    const float b = Random::Range(-1.0f, 1.0f);
    rigidbody->AddImpulse(Vector3(a, 1, b) * (scale.z * PartsThrowForce));

    while (true) {
        if (rigidbody->Velocity().y < 0)
            rigidbody->AddForce(Vector3::Down() * (scale.z * PieceFallForcePerSize));
        co_await NextPhysicsStep();
        if (!food || !rigidbody) co_return;
        // With its collider off the piece falls through the ground; this is what stops it.
        if (food->Position().y < 0) {
            Land(*food, *rigidbody);
            co_return;
        }
    }
}

void FoodController::Land(GameObject& food, RigidBody& rigidbody) {
    const Vector3 p = food.Position();
    food.SetPosition(Vector3(p.x, 0, p.z));
    if (MeshCollider* collider = food.GetComponentInChildren<MeshCollider>())
        collider->SetEnabled(true);
    GetScene().DestroyComponent(rigidbody);
    _showCircle = true;
    _colorsAtRest = false;  // the circle was left where the burst found it
    LeaveRest();
    WakeUpdates();
}

}  // namespace game
