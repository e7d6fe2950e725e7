#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

class PhysicsWorld;

// A simulated body. It takes the enabled colliders on its object and on its descendants that
// have no body of their own; with none it still falls, but touches nothing and rays miss it.
// Velocity and forces are read and written here; the physics step moves the object.
class RigidBody : public Component {
public:
    ~RigidBody() override;

    Vector3 Velocity() const { return _velocity; }
    void SetVelocity(const Vector3& velocity) { _velocity = velocity; }
    Vector3 AngularVelocity() const { return _angularVelocity; }  // radians per second
    void SetAngularVelocity(const Vector3& velocity) { _angularVelocity = velocity; }
    void AddImpulse(const Vector3& impulse);  // instant change of momentum: dv = J / m
    void AddForce(const Vector3& force);      // acts during the next physics step only

    float Mass() const { return _mass; }
    void SetMass(float mass);
    float Drag() const { return _drag; }  // per step: v <- v / (1 + drag * dt)
    void SetDrag(float drag) { _drag = drag; }
    float AngularDrag() const { return _angularDrag; }
    void SetAngularDrag(float drag) { _angularDrag = drag; }
    void SetFreezeRotation(bool x, bool y, bool z);
    void FreezeAllRotation() { SetFreezeRotation(true, true, true); }
    bool FreezesRotationX() const { return _freezeRotationX; }
    bool FreezesRotationY() const { return _freezeRotationY; }
    bool FreezesRotationZ() const { return _freezeRotationZ; }
    // A frozen axis of position is never moved by the solver, gravity, impulses or velocity.
    void SetFreezePosition(bool x, bool y, bool z);
    bool FreezesPositionX() const { return _freezePositionX; }
    bool FreezesPositionY() const { return _freezePositionY; }
    bool FreezesPositionZ() const { return _freezePositionZ; }
    bool IsKinematic() const { return _kinematic; }  // moved by its object, not by forces
    void SetKinematic(bool kinematic) { _kinematic = kinematic; }
    bool UseGravity() const { return _useGravity; }
    void SetUseGravity(bool useGravity) { _useGravity = useGravity; }
    Vector3 WorldCenterOfMass() const;  // the middle of its colliders, or its object's position

    void Fields(FieldVisitor& v) override;
    void CheckSetup(std::vector<std::string>& problems) const override;
    void Created() override;
    void Destroyed() override;
    void EnabledChanged() override;

private:
    friend class PhysicsWorld;

    float _mass = 1;
    float _drag = 0;
    float _angularDrag = 0.05f;
    bool _kinematic = false;
    bool _useGravity = true;
    bool _freezeRotationX = false;
    bool _freezeRotationY = false;
    bool _freezeRotationZ = false;
    bool _freezePositionX = false;
    bool _freezePositionY = false;
    bool _freezePositionZ = false;
    Vector3 _velocity;
    Vector3 _angularVelocity;
    Vector3 _force;
    PhysicsWorld* _world = nullptr;  // set while the world knows this body
};

}  // namespace platform
