#include <algorithm>

#include "platform/physics/PhysicsWorldImpl.h"

namespace platform {

using namespace bullet;

ColliderEntry* PhysicsWorld::Impl::Find(const Collider& c) const {
    auto it = colliderIndex.find(&c);
    return it == colliderIndex.end() ? nullptr : it->second;
}

BodyEntry* PhysicsWorld::Impl::Find(const RigidBody& b) const {
    for (const auto& e : bodies)
        if (e->component == &b) return e.get();
    return nullptr;
}

void PhysicsWorld::Impl::AddCollider(Collider& c) {
    auto e = std::make_unique<ColliderEntry>();
    e->collider = &c;
    e->serial = ++nextSerial;
    e->shape = MakeShape(c);
    colliderIndex[&c] = e.get();
    e->slot = colliders.size();
    colliders.push_back(std::move(e));
    dirty = true;
}

void PhysicsWorld::Impl::RemoveCollider(Collider& c) {
    ColliderEntry* e = Find(c);
    if (!e) return;
    Detach(*e);
    colliderIndex.erase(&c);
    // Eaten food goes a few items a frame: shifting thousands of entries each time would not do.
    colliders[e->slot].reset();
    collidersHaveGaps = true;
    dirty = true;
}

void PhysicsWorld::Impl::AddBody(RigidBody& b) {
    auto e = std::make_unique<BodyEntry>();
    e->component = &b;
    e->serial = ++nextSerial;
    e->rigid = std::make_unique<btRigidBody>(
        btRigidBody::btRigidBodyConstructionInfo(1, nullptr, &e->emptyShape));
    e->rigid->setUserPointer(e.get());
    e->rigid->setUserIndex(BodyOwner);
    bodies.push_back(std::move(e));
    ++bodyEpoch;
    dirty = true;
}

void PhysicsWorld::Impl::RemoveBody(RigidBody& b) {
    BodyEntry* entry = Find(b);
    if (!entry) return;
    for (auto& e : colliders) {
        if (!e) continue;
        if (e->body == entry) Detach(*e);
        if (e->attached == entry) e->attached = nullptr;
    }
    if (entry->inWorld) world->removeRigidBody(entry->rigid.get());
    bodies.erase(
        std::find_if(bodies.begin(), bodies.end(),
                     [entry](const std::unique_ptr<BodyEntry>& u) { return u.get() == entry; }));
    ++bodyEpoch;
    dirty = true;
}

// Takes a collider out of the world. A body that loses a collider leaves the world with it and
// is rebuilt at the next sync: its shape may point at the collider's.
void PhysicsWorld::Impl::Detach(ColliderEntry& e) {
    if (e.home == Home::Standalone) {
        world->removeCollisionObject(e.object.get());
    } else if (e.home == Home::Member) {
        BodyEntry& b = *e.body;
        if (b.inWorld) {
            world->removeRigidBody(b.rigid.get());
            b.inWorld = false;
        }
        b.members.erase(std::remove(b.members.begin(), b.members.end(), &e), b.members.end());
    }
    e.home = Home::Out;
    e.body = nullptr;
    Forget(e);
}

void PhysicsWorld::Impl::RefreshAttached(ColliderEntry& e) {
    const uint64_t version = e.collider->Owner().TransformVersion();
    if (e.attachedEpoch == bodyEpoch && e.attachedVersion == version) return;
    const RigidBody* body = e.collider->AttachedBody();
    e.attached = body ? Find(*body) : nullptr;
    e.attachedEpoch = bodyEpoch;
    e.attachedVersion = version;
}

void PhysicsWorld::Impl::PlaceStandalone(ColliderEntry& e, BodyEntry* movingWith) {
    const GameObject& o = e.collider->Owner();
    if (!e.object) {
        e.object = std::make_unique<btCollisionObject>();
        e.object->setUserPointer(&e);
        e.object->setUserIndex(ColliderOwner);
        e.object->setFriction(0);
        e.object->setRestitution(0);
    }
    btCollisionObject& object = *e.object;
    ApplyScaling(e, o.LossyScale());
    object.setCollisionShape(e.shape.get());
    int flags =
        movingWith ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (e.collider->IsTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    object.setCollisionFlags(flags);
    object.setWorldTransform(ColliderFrame(*e.collider));
    object.setInterpolationWorldTransform(object.getWorldTransform());
    e.layer = o.Layer();
    e.trigger = e.collider->IsTrigger();
    e.body = movingWith;
    e.home = Home::Standalone;
    e.version = o.TransformVersion();
    world->addCollisionObject(&object, GroupOf(e.layer), AllGroups);
    // Static colliders sleep, so that each step leaves them alone until they move.
    object.forceActivationState(movingWith ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
}

void PhysicsWorld::Impl::FollowStandalone(ColliderEntry& e) {
    const GameObject& o = e.collider->Owner();
    if (o.Layer() != e.layer) {
        e.layer = o.Layer();
        e.object->getBroadphaseHandle()->m_collisionFilterGroup = GroupOf(e.layer);
    }
    if (o.TransformVersion() == e.version) return;
    e.version = o.TransformVersion();
    ApplyScaling(e, o.LossyScale());
    e.object->setWorldTransform(ColliderFrame(*e.collider));
    world->updateSingleAabb(e.object.get());
}

// Where every collider belongs now: out of the world, part of a body, or on its own (static,
// a trigger, or a trigger that moves with its body).
void PhysicsWorld::Impl::PlaceColliders() {
    for (auto& b : bodies) {
        b->live = IsLive(*b->component);
        b->wanted.clear();
    }
    if (collidersHaveGaps) {
        colliders.erase(std::remove(colliders.begin(), colliders.end(), nullptr), colliders.end());
        for (size_t i = 0; i < colliders.size(); ++i) colliders[i]->slot = i;
        collidersHaveGaps = false;
    }
    for (auto& entry : colliders) {
        ColliderEntry& e = *entry;
        Home home = Home::Out;
        BodyEntry* body = nullptr;
        if (e.shape && IsLive(*e.collider)) {
            if (e.IsPlane()) {
                home = Home::Standalone;
            } else {
                RefreshAttached(e);
                if (!e.attached) {
                    home = Home::Standalone;
                } else if (e.attached->live) {
                    body = e.attached;
                    home = e.collider->IsTrigger() ? Home::Standalone : Home::Member;
                }
            }
        }
        if (home != e.home || body != e.body || e.trigger != e.collider->IsTrigger()) {
            Detach(e);
            if (home == Home::Standalone) PlaceStandalone(e, body);
            if (home == Home::Member) {
                e.home = Home::Member;
                e.body = body;
                e.trigger = false;
            }
        } else if (home == Home::Standalone) {
            FollowStandalone(e);
        }
        if (e.home == Home::Member) e.body->wanted.push_back(&e);
    }
}

void PhysicsWorld::Impl::PlaceBodies() {
    for (auto& entry : bodies) {
        BodyEntry& b = *entry;
        if (!b.live) {
            if (b.inWorld) world->removeRigidBody(b.rigid.get());
            b.inWorld = false;
            b.members.clear();
            continue;
        }
        if (!b.inWorld || b.members != b.wanted || b.kinematic != b.component->IsKinematic()) {
            Rebuild(b);
            continue;
        }
        ApplySettings(b, false);
        if (GeometryChanged(b)) UpdateGeometry(b, false);
        const int group = GroupOfMembers(b);
        if (group != b.group) {
            b.group = group;
            b.rigid->getBroadphaseHandle()->m_collisionFilterGroup = group;
        }
    }
}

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
}

void PhysicsWorld::Impl::ApplySettings(BodyEntry& b, bool rebuilt) {
    const RigidBody& rb = *b.component;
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
    const Quaternion inverse = rotation.Inverse();
    bool rescaled = false;
    btVector3 middle(0, 0, 0);
    std::vector<btTransform> frames;
    frames.reserve(b.members.size());
    for (ColliderEntry* m : b.members) {
        const GameObject& mo = m->collider->Owner();
        rescaled |= ApplyScaling(*m, mo.LossyScale());
        if (&mo == &o) {
            frames.emplace_back(btQuaternion::getIdentity(),
                                ToBullet(m->collider->Center().Scaled(o.LossyScale())));
        } else {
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
}

void PhysicsWorld::Impl::Sync() {
    PlaceColliders();
    PlaceBodies();
    dirty = false;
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
