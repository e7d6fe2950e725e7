/*
 * Holds a body's settings and motion, while the PhysicsWorld it joins does the stepping. Created
 * enters the body in its scene's world; Destroyed, or the destructor if it is still held there,
 * takes it out. In between, an impulse changes the velocity at once, whereas forces gather in
 * _force for the next step.
 */
#include "platform/physics/RigidBody.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {

namespace {
// A body never weighs nothing: impulses divide by the mass.
constexpr float MinimumMass = 1e-7f;
}  // namespace

RigidBody::~RigidBody() {
    if (_world) _world->Remove(*this);
}

void RigidBody::AddImpulse(const Vector3& impulse) {
    if (_kinematic) return;
    // An impulse of 6 on a mass of 2 adds 3 to the velocity.
    _velocity += impulse / _mass;
}

// Calls before a step add up; unlike AddImpulse, this also accepts them on a kinematic body.
void RigidBody::AddForce(const Vector3& force) {
    _force += force;
}

void RigidBody::SetMass(float mass) {
    _mass = std::max(mass, MinimumMass);
}

void RigidBody::SetFreezePosition(bool x, bool y, bool z) {
    _freezePositionX = x;
    _freezePositionY = y;
    _freezePositionZ = z;
}

void RigidBody::SetFreezeRotation(bool x, bool y, bool z) {
    _freezeRotationX = x;
    _freezeRotationY = y;
    _freezeRotationZ = z;
}

Vector3 RigidBody::WorldCenterOfMass() const {
    return _world ? _world->CenterOfMass(*this) : Owner().Position();
}

void RigidBody::Fields(FieldVisitor& v) {
    Field(v, "_mass", _mass, {"", "resists impulses and forces"});
    Field(v, "_drag", _drag, {"1/s", "each step v <- v / (1 + drag * dt)"});
    Field(v, "_angularDrag", _angularDrag, {"1/s", "the same for the turning speed"});
    Field(v, "_kinematic", _kinematic, {"", "moved by its object, not by forces"});
    Field(v, "_useGravity", _useGravity, {"", "falls at 9.81 units/s^2"});
    Field(v, "_freezeRotationX", _freezeRotationX);
    Field(v, "_freezeRotationY", _freezeRotationY);
    Field(v, "_freezeRotationZ", _freezeRotationZ);
    Field(v, "_freezePositionX", _freezePositionX);
    Field(v, "_freezePositionY", _freezePositionY);
    Field(v, "_freezePositionZ", _freezePositionZ);
}

// The test is a negation so that a NaN mass is reported too, which _mass <= 0 would let through.
void RigidBody::CheckSetup(std::vector<std::string>& problems) const {
    // Set in code, a mass is kept above nothing; a scene that gives none is wrong, not tiny.
    if (!(_mass > 0))
        problems.push_back("A rigid body's _mass must be above 0: an impulse divides by it.");
}

void RigidBody::Created() {
    // Fields can set _mass without passing through SetMass, so the minimum is applied here before
    // the world gets the body.
    _mass = std::max(_mass, MinimumMass);
    PhysicsWorld::Of(GetScene()).Add(*this);
}

void RigidBody::Destroyed() {
    if (_world) _world->Remove(*this);
}

void RigidBody::EnabledChanged() {
    if (_world) _world->MarkChanged();
}

}  // namespace platform
