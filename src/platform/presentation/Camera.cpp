/*
 * Exposes a camera's settings as fields, tracks its focus object and fits the view angle to the
 * screen's shape.
 */
#include "platform/presentation/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"

namespace platform {

void Camera::Fields(FieldVisitor& v) {
    Field(v, "_fieldOfView", _fieldOfView, {"degrees", "vertical field of view"});
    Field(v, "_frameHalfWidth", _frameHalfWidth,
          {"units", "kept in view either side on a narrow screen; 0: none"});
    Field(v, "_near", _near, {"units", "nearest distance drawn"});
    Field(v, "_far", _far, {"units", "farthest distance drawn"});
    Field(v, "_background", _background);
}

}  // namespace platform

namespace platform {

GameObject* Camera::Focus() const {
    return _focus.Get();
}

void Camera::SetFocus(GameObject* object) {
    _focus = object;
}

// With half width 5, depth 10 and aspect 0.5 the ratio is 1, giving 90 degrees; at aspect 2 it
// gives about 28, so a _fieldOfView of 60 wins. std::clamp requires _fieldOfView to be at most
// 110.
float Camera::FieldOfViewFor(float aspect, float focusDepth) const {
    if (_frameHalfWidth <= 0 || aspect <= 0 || focusDepth <= 0) return _fieldOfView;
    constexpr float Degrees = 180 / 3.14159265358979f;
    const float vertical = 2 * std::atan(_frameHalfWidth / (focusDepth * aspect)) * Degrees;
    return std::clamp(vertical, _fieldOfView, 110.0f);
}

}  // namespace platform
