/*
 * Hands the rectangle's anchor, offset, size and pivot to a visitor, each under its field name.
 */
#include "platform/ui/RectTransform.h"

namespace platform {

void RectTransform::Fields(FieldVisitor& v) {
    Field(v, "_anchor", _anchor);
    Field(v, "_anchoredPosition", _anchoredPosition);
    Field(v, "_width", _width);
    Field(v, "_height", _height);
    Field(v, "_pivot", _pivot);
}

}  // namespace platform
