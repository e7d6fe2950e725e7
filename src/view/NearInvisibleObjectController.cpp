/*
 * Gathers the materials of an object and its children in the first frame, then each update moves
 * their alphas toward 0 or 1, depending on whether the camera is nearer than the set distance.
 */
#include "view/NearInvisibleObjectController.h"

#include "platform/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/presentation/MeshRenderer.h"
#include "view/CameraController.h"

namespace game {

using namespace platform;

void NearInvisibleObjectController::Fields(FieldVisitor& v) {
    Field(v, "_visibleMinDistance", _visibleMinDistance);
}

void NearInvisibleObjectController::FirstFrame() {
    _materials.clear();
    for (MeshRenderer* renderer : Owner().GetComponentsInChildren<MeshRenderer>())
        for (size_t i = 0; i < renderer->MaterialCount(); ++i) _materials.push_back({renderer, i});
    _camera = CameraController::Instance();
}

void NearInvisibleObjectController::Update() {
    const CameraController* camera = _camera.Get();
    if (!camera) return;
    const float distance = Distance(camera->Owner().Position(), Owner().Position());
    const float targetAlpha = distance < _visibleMinDistance ? 0.0f : 1.0f;
    // The step is the frame's seconds, so a full fade takes one second at any frame rate.
    const float step = Time::DeltaTime();
    for (const MaterialSlot& slot : _materials) {
        MeshRenderer* renderer = slot.renderer.Get();
        // Slots date from the first frame; since then a renderer may have gone or lost materials.
        if (!renderer || slot.index >= renderer->MaterialCount()) continue;
        Color& color = renderer->MaterialAt(slot.index).color;
        color.a = MoveTowards(color.a, targetAlpha, step);
    }
}

}  // namespace game
