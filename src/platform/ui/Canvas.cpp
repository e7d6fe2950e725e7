/*
 * Hands the canvas's reference size to a visitor by field name.
 */
#include "platform/ui/Canvas.h"

namespace platform {

void Canvas::Fields(FieldVisitor& v) {
    Field(v, "_referenceWidth", _referenceWidth);
    Field(v, "_referenceHeight", _referenceHeight);
}

}  // namespace platform
