/*
 * Hands the text, its colour and size to a field visitor.
 */
#include "platform/presentation/TextLabel.h"

namespace platform {

void TextLabel::Fields(FieldVisitor& v) {
    Field(v, "_text", _text);
    Field(v, "_color", _color);
    Field(v, "_size", _size);
}

}  // namespace platform
