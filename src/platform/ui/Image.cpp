/*
 * Hands the picture's colour and sprite to a visitor by field name.
 */
#include "platform/ui/Image.h"

namespace platform {

void Image::Fields(FieldVisitor& v) {
    Field(v, "_color", _color);
    Field(v, "_sprite", _sprite);
}

}  // namespace platform
