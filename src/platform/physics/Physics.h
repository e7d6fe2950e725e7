#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/RaycastHit.h"

namespace platform {

// Ray casts against the colliders of the active scene. Rays hit triggers too; the layer mask
// holds the layers wanted (Layers::Mask({"Border"})). A ray that starts inside a collider does
// not hit it. Colliders that came, went or were switched on or off count at once; objects moved,
// rescaled or deactivated since the frame began or the last physics step count from the next.
class Physics {
public:
    static constexpr float Infinity = std::numeric_limits<float>::infinity();  // unbounded ray
    static constexpr uint32_t AllLayers = 0xffffffff;

    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = Infinity, uint32_t layerMask = AllLayers);
    // Every hit, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                              float maxDistance = Infinity,
                                              uint32_t layerMask = AllLayers);
};

}  // namespace platform
