/*
 * Adds the capsule's radius and height to the fields its base collider gives a visitor.
 */
#include "platform/physics/CapsuleCollider.h"

namespace platform {

void CapsuleCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    Field(v, "_radius", _radius);
    Field(v, "_height", _height);
}

}  // namespace platform
