#pragma once

#include "platform/physics/Collider.h"

namespace platform {

// The ground: an endless static plane through its object's position, facing its object's up
// (y = 0 for an object at the origin). It never joins a body.
class GroundPlane : public Collider {
public:
    GroundPlane() : Collider(ShapeKind::GroundPlane) {}
};

}  // namespace platform
