#pragma once

#include "platform/physics/Collider.h"

namespace platform {

// A ball around its centre; its radius grows with the largest axis of its object's scale.
class SphereCollider : public Collider {
public:
    SphereCollider() : Collider(ShapeKind::Sphere) {}
    float Radius() const { return _radius; }
    void Fields(FieldVisitor& v) override;

private:
    float _radius = 0.5f;
};

}  // namespace platform
