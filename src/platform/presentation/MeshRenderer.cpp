/*
 * Hands the mesh name and the materials to a field visitor.
 */
#include "platform/presentation/MeshRenderer.h"

namespace platform {

void MeshRenderer::Fields(FieldVisitor& v) {
    Field(v, "_mesh", _mesh);
    Field(v, "_materials", _materials);
}

}  // namespace platform
