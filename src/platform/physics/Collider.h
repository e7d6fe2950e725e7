#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

class PhysicsWorld;
class RigidBody;

enum class ShapeKind { Box, Sphere, Capsule, ConvexMesh, GroundPlane };

// Base of the shapes that take part in physics. A collider follows its object's world position,
// rotation and scale at every physics step; SetEnabled takes it out of the world and back.
// Contacts and trigger entries are delivered to the components on its object (and on its body's
// object when that differs), disabled components included, never to an object being destroyed.
class Collider : public Component {
public:
    ~Collider() override;

    ShapeKind Kind() const { return _kind; }
    bool IsTrigger() const { return _isTrigger; }  // a trigger reports entries and never pushes
    void SetTrigger(bool trigger);
    const Vector3& Center() const { return _center; }  // in its object's own space
    RigidBody* AttachedBody() const;  // on its object or nearest ancestor; null when static

    void Fields(FieldVisitor& v) override;
    void Created() override;
    void Destroyed() override;
    void EnabledChanged() override;

protected:
    explicit Collider(ShapeKind kind) : _kind(kind) {}  // only its shapes are made

private:
    friend class PhysicsWorld;

    const ShapeKind _kind;
    bool _isTrigger = false;
    Vector3 _center;
    PhysicsWorld* _world = nullptr;  // set while the world knows this collider
};

}  // namespace platform
