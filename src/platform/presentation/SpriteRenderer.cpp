#include "platform/presentation/SpriteRenderer.h"

namespace platform {

void SpriteRenderer::Paint() const {
    if (LatePainter* painter = _painter) {
        _painter = nullptr;  // it paints through these very calls
        painter->PaintNow();
    }
}

void SpriteRenderer::Fields(FieldVisitor& v) {
    Paint();
    Field(v, "_sprite", _sprite);
    Field(v, "_color", _color);
}

}  // namespace platform
