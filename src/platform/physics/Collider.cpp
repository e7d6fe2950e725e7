/*
 * Ties a collider to its scene's physics world: Created adds it, Destroyed or the destructor
 * removes it, and changes in between only mark it for the world.
 */
#include "platform/physics/Collider.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace platform {

Collider::~Collider() {
    // Covers a collider the world still knows when it is deleted, which would otherwise leave the
    // world a dangling pointer.
    if (_world) _world->Remove(*this);
}

void Collider::SetTrigger(bool trigger) {
    if (_isTrigger == trigger) return;
    _isTrigger = trigger;
    if (_world) _world->MarkChanged(*this);
}

RigidBody* Collider::AttachedBody() const {
    return Owner().GetComponentInParent<RigidBody>();
}

void Collider::Fields(FieldVisitor& v) {
    Field(v, "_isTrigger", _isTrigger);
    Field(v, "_center", _center);
}

void Collider::Created() {
    PhysicsWorld::Of(GetScene()).Add(*this);
}

void Collider::Destroyed() {
    if (_world) _world->Remove(*this);
}

void Collider::EnabledChanged() {
    if (_world) _world->MarkChanged(*this);
}

}  // namespace platform
