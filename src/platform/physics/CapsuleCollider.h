#pragma once

#include "platform/physics/Collider.h"

namespace platform {

// A capsule along its object's local y: _height from end to end, caps included.
class CapsuleCollider : public Collider {
public:
    CapsuleCollider() : Collider(ShapeKind::Capsule) {}
    float Radius() const { return _radius; }
    float Height() const { return _height; }
    void Fields(FieldVisitor& v) override;

private:
    float _radius = 0.5f;
    float _height = 2;
};

}  // namespace platform
