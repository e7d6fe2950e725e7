/*
 * Each frame, tests whether the owner's body hides part of any food item just in front of it, and
 * eases the alpha of the owner's materials towards see-through or opaque. The first frame gathers
 * the material slots and the camera that later updates rely on.
 */
#include "view/AheadSightController.h"

#include "level/FoodController.h"
#include "platform/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/presentation/MeshRenderer.h"
#include "view/CameraController.h"
#include "view/SightLine.h"

namespace game {

using namespace platform;

bool AheadSightController::CoversFoodAhead() const {
    const CameraController* camera = _camera.Get();
    // With no camera nothing counts as covered, so Update fades the body back to opaque.
    if (!camera) return false;
    const Vector3 eye = camera->Owner().Position();
    const std::vector<SightBlocker> body{SightLine::BodyOf(Owner())};
    const float z = Owner().Position().z + body[0].radius;  // the front of the body
    // Whether any item is partly hidden does not depend on the order they are asked in.
    return GetScene().AnyNearZ<FoodController>(
        z, z + SightLine::AheadDistance, [&](const FoodController& item) {
            const GameObject& food = item.Owner();
            const float ahead = food.Position().z - z;
            // An item level with the body's front is left out; one exactly AheadDistance away
            // still counts.
            if (ahead <= 0 || ahead > SightLine::AheadDistance) return false;
            return SightLine::UnhiddenShare(eye, food.Position(), SightLine::ItemRadius(food),
                                            body) < 1;
        });
}

void AheadSightController::Fields(FieldVisitor& v) {
    Field(v, "_seeThroughAlpha", _seeThroughAlpha);
    Field(v, "_fadeSpeed", _fadeSpeed);
}

void AheadSightController::FirstFrame() {
    _materials.clear();
    for (MeshRenderer* renderer : Owner().GetComponentsInChildren<MeshRenderer>())
        for (size_t i = 0; i < renderer->MaterialCount(); ++i) _materials.push_back({renderer, i});
    _camera = CameraController::Instance();
}

void AheadSightController::Update() {
    const float targetAlpha = CoversFoodAhead() ? _seeThroughAlpha : 1.0f;
    // With the default fields, going from 1 to 0.35 at 4 per second takes about 0.16 s.
    const float step = _fadeSpeed * Time::DeltaTime();
    for (const MaterialSlot& slot : _materials) {
        MeshRenderer* renderer = slot.renderer.Get();
        // The renderer or its material count may have changed since the slots were gathered.
        if (!renderer || slot.index >= renderer->MaterialCount()) continue;
        Color& color = renderer->MaterialAt(slot.index).color;
        color.a = MoveTowards(color.a, targetAlpha, step);
    }
}

}  // namespace game
