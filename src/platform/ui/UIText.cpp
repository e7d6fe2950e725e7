/*
 * Hands the text, colour and font size to a visitor by name.
 */
#include "platform/ui/UIText.h"

namespace platform {

void UIText::Fields(FieldVisitor& v) {
    Field(v, "_text", _text);
    Field(v, "_color", _color);
    Field(v, "_fontSize", _fontSize);
}

}  // namespace platform
