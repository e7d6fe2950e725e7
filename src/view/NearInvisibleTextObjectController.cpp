/*
 * Looks up the label and camera once, then each update moves the label's alpha toward 0 or 1 by
 * the camera's distance, skipping frames where either is gone.
 */
#include "view/NearInvisibleTextObjectController.h"

#include "platform/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/presentation/TextLabel.h"
#include "view/CameraController.h"

namespace game {

using namespace platform;

void NearInvisibleTextObjectController::Fields(FieldVisitor& v) {
    Field(v, "_visibleMinDistance", _visibleMinDistance);
}

void NearInvisibleTextObjectController::FirstFrame() {
    _text = GetComponent<TextLabel>();
    _camera = CameraController::Instance();
}

void NearInvisibleTextObjectController::Update() {
    const CameraController* camera = _camera.Get();
    TextLabel* text = _text.Get();
    if (!camera || !text) return;
    const float distance = Distance(camera->Owner().Position(), Owner().Position());
    const float targetAlpha = distance < _visibleMinDistance ? 0.0f : 1.0f;
    // This is a copy, so the new alpha reaches the label only through SetColor.
    Color color = text->GetColor();
    color.a = MoveTowards(color.a, targetAlpha, Time::DeltaTime());
    text->SetColor(color);
}

}  // namespace game
