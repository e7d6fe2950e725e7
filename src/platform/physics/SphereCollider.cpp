/*
 * Adds the radius to the fields every collider hands to a visitor.
 */
#include "platform/physics/SphereCollider.h"

namespace platform {

void SphereCollider::Fields(FieldVisitor& v) {
    Collider::Fields(v);
    Field(v, "_radius", _radius);
}

}  // namespace platform
