#pragma once

#include "platform/core/Math.h"

namespace platform {

class Collider;

// Where a ray met a collider.
struct RaycastHit {
    float distance = 0;  // from the ray's origin
    Vector3 point;
    Vector3 normal;  // of the surface, facing the ray
    Collider* collider = nullptr;
};

}  // namespace platform
