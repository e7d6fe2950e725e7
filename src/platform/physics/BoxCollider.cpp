/*
 * Adds the box's size to the fields its base collider gives a visitor.
 */
#include "platform/physics/BoxCollider.h"

namespace platform {

void BoxCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    Field(v, "_size", _size);
}

}  // namespace platform
