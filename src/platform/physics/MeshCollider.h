#pragma once

#include <string>

#include "platform/physics/Collider.h"

namespace platform {

// The convex hull of a built-in mesh (ConvexMeshes), scaled with its object.
class MeshCollider : public Collider {
public:
    MeshCollider() : Collider(ShapeKind::ConvexMesh) {}
    const std::string& Mesh() const { return _mesh; }
    void Fields(FieldVisitor& v) override;
    void CheckSetup(std::vector<std::string>& problems) const override;

private:
    std::string _mesh = "Cube";
};

}  // namespace platform
