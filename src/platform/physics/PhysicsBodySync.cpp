// A body's side of bringing the world up to date: its shape, switches, inertia and pose, and its
// velocities to Bullet before a step and back after it.

#include <algorithm>

#include "platform/physics/PhysicsWorldImpl.h"

namespace platform {

using namespace bullet;

int PhysicsWorld::Impl::GroupOfMembers(const BodyEntry& b) const {
    int group = 0;
    for (const ColliderEntry* m : b.members) group |= GroupOf(m->collider->Owner().Layer());
    return group;
}

bool PhysicsWorld::Impl::GeometryChanged(const BodyEntry& b) const {
    if (b.component->Owner().TransformVersion() != b.version) return true;
    for (const ColliderEntry* m : b.members)
        if (m->collider->Owner().TransformVersion() != m->version) return true;
    return false;
}

// Out of the world, a new shape, flags, mass and filter, and back in: Bullet leaves a body
// that changes these in place frozen.
void PhysicsWorld::Impl::Rebuild(BodyEntry& b) {
    btRigidBody& rigid = *b.rigid;
    if (b.inWorld) world->removeRigidBody(&rigid);
    b.inWorld = false;
    TouchMembersLayers(b);
    b.members = b.wanted;
    std::unique_ptr<btCompoundShape> compound;
    if (b.members.empty()) {
        rigid.setCollisionShape(&b.emptyShape);
    } else if (b.members.size() == 1) {
        rigid.setCollisionShape(b.members.front()->shape.get());
    } else {
        compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.members.size()));
        for (ColliderEntry* m : b.members)
            compound->addChildShape(btTransform::getIdentity(), m->shape.get());
        rigid.setCollisionShape(compound.get());
    }
    b.compound = std::move(compound);
    for (size_t i = 0; i < b.members.size(); ++i) b.members[i]->childIndex = static_cast<int>(i);

    b.kinematic = b.component->IsKinematic();
    int flags = rigid.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rigid.setCollisionFlags(flags);
    rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rigid.setFriction(0);
    rigid.setRestitution(0);
    rigid.setDamping(0, 0);
    UpdateGeometry(b, true);
    ApplySettings(b, true);

    b.group = b.members.empty() ? 0 : GroupOfMembers(b);
    // With no collider the body still falls, but nothing touches it and rays pass through.
    world->addRigidBody(&rigid, b.group, b.members.empty() ? 0 : AllGroups);
    rigid.forceActivationState(DISABLE_DEACTIVATION);
    b.inWorld = true;
    TouchMembersLayers(b);
}

namespace {

// A body's switches as Bullet is given them: gravity on, then the frozen axes.
unsigned SettingBits(const RigidBody& rb, bool kinematic) {
    return (rb.UseGravity() && !kinematic ? 1u : 0u) | (rb.FreezesRotationX() ? 2u : 0u) |
           (rb.FreezesRotationY() ? 4u : 0u) | (rb.FreezesRotationZ() ? 8u : 0u) |
           (rb.FreezesPositionX() ? 16u : 0u) | (rb.FreezesPositionY() ? 32u : 0u) |
           (rb.FreezesPositionZ() ? 64u : 0u);
}

}  // namespace

// Every sync looks at every body: one whose switches and mass are as last given is left alone.
void PhysicsWorld::Impl::ApplySettings(BodyEntry& b, bool rebuilt) {
    const RigidBody& rb = *b.component;
    const unsigned bits = SettingBits(rb, b.kinematic);
    if (!rebuilt && bits == b.settings && (b.kinematic || rb.Mass() == b.mass)) return;
    b.settings = bits;
    btRigidBody& rigid = *b.rigid;
    if (rebuilt || (!b.kinematic && rb.Mass() != b.mass)) {
        b.mass = rb.Mass();
        UpdateInertia(b);
    }
    const btVector3 gravity(0, rb.UseGravity() && !b.kinematic ? PhysicsWorld::Gravity : 0, 0);
    if (rebuilt || gravity != b.gravity) {
        b.gravity = gravity;
        rigid.setGravity(gravity);
    }
    const btVector3 factor(rb.FreezesRotationX() ? 0 : 1, rb.FreezesRotationY() ? 0 : 1,
                           rb.FreezesRotationZ() ? 0 : 1);
    if (rebuilt || factor != b.angularFactor) {
        b.angularFactor = factor;
        rigid.setAngularFactor(factor);
    }
    const btVector3 linear(rb.FreezesPositionX() ? 0 : 1, rb.FreezesPositionY() ? 0 : 1,
                           rb.FreezesPositionZ() ? 0 : 1);
    if (rebuilt || linear != b.linearFactor) {
        b.linearFactor = linear;
        rigid.setLinearFactor(linear);
    }
}

void PhysicsWorld::Impl::UpdateInertia(BodyEntry& b) {
    btRigidBody& rigid = *b.rigid;
    btVector3 inertia(0, 0, 0);
    if (b.kinematic) {
        rigid.setMassProps(0, inertia);
    } else {
        if (!b.members.empty()) rigid.getCollisionShape()->calculateLocalInertia(b.mass, inertia);
        rigid.setMassProps(b.mass, inertia);
    }
    rigid.updateInertiaTensor();
}

// Rescales the body's shapes, places them within it and the body in the world, all from the
// objects: the body's frame sits at the middle of its colliders, in its object's unscaled frame.
void PhysicsWorld::Impl::UpdateGeometry(BodyEntry& b, bool rebuilt) {
    const GameObject& o = b.component->Owner();
    const Vector3 position = o.Position();
    const Quaternion rotation = o.Rotation();
    bool rescaled = false;
    btVector3 middle(0, 0, 0);
    std::vector<btTransform>& frames = memberFrames;
    frames.clear();
    for (ColliderEntry* m : b.members) {
        const GameObject& mo = m->collider->Owner();
        rescaled |= ApplyScaling(*m, mo.LossyScale());
        if (&mo == &o) {
            frames.emplace_back(btQuaternion::getIdentity(),
                                ToBullet(m->collider->Center().Scaled(o.LossyScale())));
        } else {
            const Quaternion inverse = rotation.Inverse();
            frames.emplace_back(
                ToBullet(inverse * mo.Rotation()),
                ToBullet(inverse * (mo.TransformPoint(m->collider->Center()) - position)));
        }
        middle += frames.back().getOrigin();
        m->version = mo.TransformVersion();
    }
    if (frames.size() == 1) {
        b.local = frames.front();
    } else if (frames.empty()) {
        b.local.setIdentity();
    } else {
        middle /= static_cast<btScalar>(frames.size());
        b.local = btTransform(btQuaternion::getIdentity(), middle);
        for (size_t i = 0; i < frames.size(); ++i) {
            frames[i].setOrigin(frames[i].getOrigin() - middle);
            b.compound->updateChildTransform(static_cast<int>(i), frames[i], false);
        }
        b.compound->recalculateLocalAabb();
    }
    b.version = o.TransformVersion();

    btRigidBody& rigid = *b.rigid;
    const btTransform placed = Pose(rotation, position) * b.local;
    rigid.setWorldTransform(placed);
    // A kinematic body that moves keeps the step's start, so that Bullet gives it a velocity.
    if (rebuilt || !b.kinematic) rigid.setInterpolationWorldTransform(placed);
    b.placed = placed;
    if (rescaled && !rebuilt && !b.kinematic) UpdateInertia(b);
    if (b.inWorld) world->updateSingleAabb(&rigid);
    TouchMembersLayers(b);
}

void PhysicsWorld::Impl::PushVelocities() {
    for (auto& entry : bodies) {
        BodyEntry& b = *entry;
        RigidBody& rb = *b.component;
        if (b.inWorld && b.kinematic) {
            // Its object moves it; a velocity set meanwhile is not kept for a later switch.
            rb._velocity = Vector3::Zero();
            rb._angularVelocity = Vector3::Zero();
        } else if (b.inWorld) {
            const btVector3 angular = ToBullet(rb._angularVelocity) * b.angularFactor;
            rb._angularVelocity = FromBullet(angular);
            const btVector3 linear = ToBullet(rb._velocity) * b.linearFactor;
            rb._velocity = FromBullet(linear);
            b.rigid->setLinearVelocity(linear);
            b.rigid->setAngularVelocity(angular);
            if (!(rb._force == Vector3::Zero())) b.rigid->applyCentralForce(ToBullet(rb._force));
        }
        rb._force = Vector3::Zero();
    }
}

// Moves the dynamic bodies' objects to where the step took them and reads their velocities,
// then applies the drag rule, v <- v / (1 + drag * dt), to what the step left.
void PhysicsWorld::Impl::WriteBack(float dt) {
    for (auto& entry : bodies) {
        BodyEntry& b = *entry;
        if (!b.inWorld || b.kinematic) continue;
        btRigidBody& rigid = *b.rigid;
        const btTransform& now = rigid.getWorldTransform();
        const bool moved = now.getOrigin() != b.placed.getOrigin();
        const bool turned = !(now.getBasis() == b.placed.getBasis());
        if (moved || turned) {
            GameObject& o = b.component->Owner();
            const btTransform objectFrame = now * b.local.inverse();
            if (turned) o.SetRotation(FromBullet(objectFrame.getRotation()));
            if (moved || !(b.local.getOrigin() == btVector3(0, 0, 0)))
                o.SetPosition(FromBullet(objectFrame.getOrigin()));
            b.placed = now;
            b.version = o.TransformVersion();
            for (ColliderEntry* m : b.members) m->version = m->collider->Owner().TransformVersion();
            world->updateSingleAabb(&rigid);
            TouchMembersLayers(b);
        }
        RigidBody& rb = *b.component;
        Vector3 velocity = FromBullet(rigid.getLinearVelocity() * b.linearFactor);
        Vector3 angular = FromBullet(rigid.getAngularVelocity() * b.angularFactor);
        if (rb._drag > 0) velocity = velocity / (1 + rb._drag * dt);
        if (rb._angularDrag > 0) angular = angular / (1 + rb._angularDrag * dt);
        rb._velocity = velocity;
        rb._angularVelocity = angular;
    }
}

}  // namespace platform
