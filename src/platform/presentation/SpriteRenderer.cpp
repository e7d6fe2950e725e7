/*
 * Hands the sprite name and the tint to a field visitor.
 */
#include "platform/presentation/SpriteRenderer.h"

namespace platform {

void SpriteRenderer::Fields(FieldVisitor& v) {
    Field(v, "_sprite", _sprite);
    Field(v, "_color", _color);
}

}  // namespace platform
