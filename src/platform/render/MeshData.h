#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

// One vertex of a built-in mesh: the tint is multiplied with the material colour, so a mesh can
// carry its own pattern (a checker, pupils) under any colour.
struct MeshVertex {
    Vector3 position;
    Vector3 normal;
    Color tint;
};

// Geometry of one built-in mesh, one index range per material slot.
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<std::pair<uint32_t, uint32_t>> slots;  // first index and index count
    float boundingRadius = 1;                          // about the local origin
    bool liesOnGround = false;                         // flat, facing up: under everything

    void BeginSlot();  // the triangles added next belong to a new material slot
    void EndSlot();
};

}  // namespace platform
