#pragma once

#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

// The built-in convex hulls that mesh colliders name, as point clouds within a unit box.
class ConvexMeshes {
public:
    static const std::vector<Vector3>* Find(const std::string& name);  // null when unknown
    static std::vector<std::string> Names();
};

}  // namespace platform
