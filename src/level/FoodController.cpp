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
    PaintLater(nullptr);
}

PlayerController* FoodController::FirstRacer() {
    for (const Ref<PlayerController>& player : PlayerController::Players())
        if (player) return player.Get();
    return nullptr;
}

float FoodController::EatSizeOf(const GameObject& food) {
    return food.LocalScale().z;
}

EatAnswer FoodController::EatAnswerBy(const PlayerController* racer) {
    if (!racer) return {};
    return {true, EatLimit * racer->Owner().LocalScale().z};
}

bool FoodController::CanPlayerEatIt(const GameObject& food) {
    return EatAnswerBy(FirstRacer()).Eatable(EatSizeOf(food));
}

bool FoodController::CanPlayerEatItAfterScale(const GameObject& food) {
    const PlayerController* racer = FirstRacer();
    if (!racer) return false;
    return EatAnswer{true, EatLimit * racer->TargetScale().z}.Eatable(EatSizeOf(food));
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
    PaintNow();   // the frames it rested through on the way
    EndFade();    // from here it paints in the walk
    LeaveRest();  // woken by a move of its own
    const bool eatable = _realPlayer && CanPlayerEatIt(Owner());
    if (_colorsAtRest && eatable == _restingEatable) {
        Rest();
        return;
    }
    _colorsAtRest = StepColors(eatable, Time::DeltaTime());
    _restingEatable = eatable;
    if (_colorsAtRest)
        Rest();
    else
        RestOnTheWay();
}

// Its renderers are read, or it is woken: the steps of the update walks that have passed its
// place since it last painted, each with its walk's frame time, on the answer it rests on.
void FoodController::PaintNow() {
#if SNACK_MANY_RESTING
    if (!_fade.UnderWay()) return;
    PaintLater(nullptr);  // it paints them itself now
    const uint64_t through = GetScene().UpdateWalksPast(*this);
    // Each step moves a colour straight on by its length, or onto the target once it is that
    // near, and a colour on its target stays there: steps that reach past the farthest colour
    // with two steps and a thousandth to spare leave every colour on its target, to the bit.
    float longest = 0;
    const double owed = _fade.OwedTime(through, longest);
    const double farthest = FarthestColor(_restingEatable);
    if (owed > 0 && ColorChangeSpeed * (owed - 2.0 * longest) >= farthest * 1.001 + 1e-3) {
        PaintTargets(_restingEatable);
        _fade.End();
        _colorsAtRest = true;
        return;
    }
    if (_fade.CatchUp(through,
                      [this](float frameTime) { return StepColors(_restingEatable, frameTime); })) {
        _colorsAtRest = true;
        return;
    }
    PaintLater(this);
#endif
}

void FoodController::EndFade() {
    if (!_fade.UnderWay()) return;
    _fade.End();
    PaintLater(nullptr);
}

void FoodController::RestOnTheWay() {
#if SNACK_MANY_RESTING
    Rest();
    if (!UpdatesResting()) return;  // it steps in the walk again next frame
    _fade.Begin(GetScene(), *this);
    PaintLater(this);
#endif
}

void FoodController::PaintLater(LatePainter* painter) {
    if (MeshRenderer* renderer = _materials.Get()) renderer->PaintLater(painter);
    if (SpriteRenderer* circle = _circle.Get()) circle->PaintLater(painter);
}

void FoodController::Rest() {
    _restPlace.Rest(*this, EatSizeOf(Owner()), _realPlayer.Get(), _restingEatable);
}

void FoodController::LeaveRest() {
    _restPlace.Leave();
}

bool FoodController::StepColors(bool eatable, float frameTime) {
    const float step = ColorChangeSpeed * frameTime;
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

float FoodController::FarthestColor(bool eatable) const {
    auto distance = [](const Color& a, const Color& b) {
        const float dr = b.r - a.r, dg = b.g - a.g, db = b.b - a.b, da = b.a - a.a;
        return std::sqrt(dr * dr + dg * dg + db * db + da * da);
    };
    float farthest = 0;  // a NaN stays: no sum of steps is then enough
    const std::vector<Color>& colors = eatable ? _defaultColors : _warningColors;
    if (const MeshRenderer* renderer = _materials.Get()) {
        const size_t count = std::min(colors.size(), renderer->MaterialCount());
        for (size_t i = 0; i < count; ++i) {
            const float d = distance(renderer->MaterialAt(i).color, colors[i]);
            farthest = std::isnan(d) || std::isnan(farthest) ? NAN : std::max(farthest, d);
        }
    }
    if (!_showCircle) return farthest;
    if (const SpriteRenderer* circle = _circle.Get()) {
        const float d =
            distance(circle->GetColor(), eatable ? _circleDefaultColor : _circleWarrningColor);
        farthest = std::isnan(d) || std::isnan(farthest) ? NAN : std::max(farthest, d);
    }
    return farthest;
}

void FoodController::PaintTargets(bool eatable) {
    const std::vector<Color>& colors = eatable ? _defaultColors : _warningColors;
    if (MeshRenderer* renderer = _materials.Get()) {
        const size_t count = std::min(colors.size(), renderer->MaterialCount());
        for (size_t i = 0; i < count; ++i) renderer->MaterialAt(i).color = colors[i];
    }
    if (!_showCircle) return;
    if (SpriteRenderer* circle = _circle.Get()) {
        circle->SetColor(eatable ? _circleDefaultColor : _circleWarrningColor);
        if (!_warningCircleSprite.empty())
            circle->SetSprite(eatable ? _circleSprite : _warningCircleSprite);
    }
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
    PaintNow();  // what it owes from before it shows its circle
    EndFade();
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
