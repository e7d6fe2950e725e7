#pragma once

#include "platform/physics/Collider.h"

namespace platform {

// A box of _size around its centre, scaled with its object.
class BoxCollider : public Collider {
public:
    BoxCollider() : Collider(ShapeKind::Box) {}
    const Vector3& Size() const { return _size; }
    void Fields(FieldVisitor& v) override;

private:
    Vector3 _size = Vector3::One();
};

}  // namespace platform
