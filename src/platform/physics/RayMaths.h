#pragma once

#include "platform/core/Math.h"

namespace platform::rays {

// Rays against shapes in the shape's own frame, solved exactly. The ray starts at origin and runs
// along direction (a unit vector); distance is how far along it the ray meets the surface, normal
// the surface's outward normal there. A ray that starts inside a shape does not hit it.
bool HitsBox(const Vector3& halfExtents, const Vector3& origin, const Vector3& direction,
             float& distance, Vector3& normal);  // centred on the origin
bool HitsBall(const Vector3& centre, float radius, const Vector3& origin, const Vector3& direction,
              float& distance, Vector3& normal);
// Upright along y, centred on the origin; halfHeight is that of the straight part between the
// round ends.
bool HitsCapsule(float radius, float halfHeight, const Vector3& origin, const Vector3& direction,
                 float& distance, Vector3& normal);
bool HitsGround(const Vector3& origin, const Vector3& direction, float& distance,
                Vector3& normal);  // the plane y = 0, from either side

}  // namespace platform::rays
