/*
 * Stores the hull's mesh name under the key "_mesh" and reports a name ConvexMeshes does not know,
 * for which MakeShape builds the hull of "Cube".
 */
#include "platform/physics/MeshCollider.h"

#include "platform/core/GameObject.h"
#include "platform/physics/ConvexMeshes.h"

namespace platform {

void MeshCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    Field(v, "_mesh", _mesh);
}

void MeshCollider::CheckSetup(std::vector<std::string>& problems) const {
    if (!ConvexMeshes::Find(_mesh))
        problems.push_back("The mesh collider of " + Owner().Path() + " names the unknown mesh \"" +
                           _mesh + "\"; it collides as a cube.");
}

}  // namespace platform
