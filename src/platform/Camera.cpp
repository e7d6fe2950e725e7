/*
 * Hands the camera's saved fields to a visitor, keeps the focused object, and works out the
 * vertical field of view that suits a given screen shape.
 */
#include "platform/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"

namespace platform {

void Camera::Fields(FieldVisitor& v) {
    Field(v, "_fieldOfView", _fieldOfView);
    Field(v, "_minHorizontalFieldOfView", _minHorizontalFieldOfView);
    Field(v, "_near", _near);
    Field(v, "_far", _far);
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

// Turns the minimum horizontal angle into a vertical one, so narrow screens see more height: 60
// degrees at aspect 0.5 gives about 98.2. The result is never below _fieldOfView, which must not
// exceed the cap of 120.
float Camera::FieldOfViewFor(float aspect) const {
    if (_minHorizontalFieldOfView <= 0 || aspect <= 0) return _fieldOfView;
    constexpr float Radians = 3.14159265358979f / 180;
    const float halfWide = std::tan(_minHorizontalFieldOfView * Radians / 2);
    const float vertical = 2 * std::atan(halfWide / aspect) / Radians;
    return std::clamp(vertical, _fieldOfView, 120.0f);
}

}  // namespace platform
