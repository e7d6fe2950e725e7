#include "platform/presentation/MeshRenderer.h"

namespace platform {

std::vector<Material>& MeshRenderer::Painted() const {
    if (LatePainter* painter = _painter) {
        _painter = nullptr;  // it paints through these very calls
        painter->PaintNow();
    }
    return _materials;
}

void MeshRenderer::Fields(FieldVisitor& v) {
    Painted();
    Field(v, "_mesh", _mesh);
    Field(v, "_materials", _materials);
}

}  // namespace platform
