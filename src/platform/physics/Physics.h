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
    // Changes whenever a ray on these layers could give another answer (a collider on them
    // came, went, moved, was rescaled, switched on or off or changed layers); never the same
    // for two scenes. 0 with no active scene. Asking brings the world up to date, as a ray does.
    static uint64_t LayerStamp(uint32_t layerMask);
};

}  // namespace platform
