#include <algorithm>

#include "platform/core/GapSort.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace platform {

using namespace bullet;

btCollisionObject* ObjectPool::Make() {
    Slot* slot = nullptr;
    if (!_free.empty()) {
        slot = _free.back();
        _free.pop_back();
    } else {
        if (_usedInLast == ChunkSlots) {
            _chunks.push_back(std::make_unique<Slot[]>(ChunkSlots));
            _usedInLast = 0;
        }
        slot = &_chunks.back()[_usedInLast++];
    }
    return ::new (static_cast<void*>(slot->bytes)) btCollisionObject();
}

void ObjectPool::Free(btCollisionObject* object) {
    if (!object) return;
    object->~btCollisionObject();
    _free.push_back(reinterpret_cast<Slot*>(object));
}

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
    GameObject& owner = c.Owner();
    std::vector<ColliderEntry*>& onOwner = byObject[&owner];  // stays where it is until erased
    onOwner.push_back(e.get());
    owner.SetWatcher(this, &onOwner);
    e->watchedLayer = owner.Layer();
    e->slot = colliders.size();
    Queue(*e);
    colliders.push_back(std::move(e));
    dirty = true;
}

void PhysicsWorld::Impl::RemoveCollider(Collider& c) {
    ColliderEntry* e = Find(c);
    if (!e) return;
    if (e->queued) queued.erase(std::find(queued.begin(), queued.end(), e));
    if (e->home == Home::Member) {
        std::vector<ColliderEntry*>& wanted = e->body->wanted;
        wanted.erase(std::remove(wanted.begin(), wanted.end(), e), wanted.end());
    }
    Detach(*e);
    SetAttached(*e, nullptr);
    colliderIndex.erase(&c);
    GameObject& owner = c.Owner();
    std::vector<ColliderEntry*>& onOwner = byObject[&owner];
    onOwner.erase(std::remove(onOwner.begin(), onOwner.end(), e), onOwner.end());
    if (onOwner.empty()) {
        byObject.erase(&owner);
        owner.SetWatcher(nullptr);
    }
    // Eaten food goes a few items a frame: shifting thousands of entries each time would not do.
    colliders[e->slot].reset();
    ++gaps;
    dirty = true;
}

void PhysicsWorld::Impl::Queue(ColliderEntry& e) {
    if (e.queued) return;
    e.queued = true;
    queued.push_back(&e);
}

// A layer changed is seen by rays at once, before any sync: both layers may answer differently.
// A part of a body that is still live and under the same body needs no placing: its move reaches
// Bullet through its body, which the sync looks at anyway.
void PhysicsWorld::Impl::ObjectChanged(GameObject& object) {
    const auto* entries = static_cast<const std::vector<ColliderEntry*>*>(object.WatchNote());
    if (!entries) return;
    for (ColliderEntry* e : *entries) {
        if (e->watchedLayer != object.Layer()) {
            TouchLayer(e->watchedLayer);
            TouchLayer(object.Layer());
            e->watchedLayer = object.Layer();
        }
        if (StaysMember(*e)) continue;
        Queue(*e);
    }
}

// Whether placing the collider again would leave it as it is, a part of the same body: it is
// live, its line of ancestors is as when its body was looked up, and that body's switch is
// seen by the sync on its own (a body switched on or off has every collider placed again).
bool PhysicsWorld::Impl::StaysMember(const ColliderEntry& e) const {
    return e.home == Home::Member && e.attachedKnown && e.attached == e.body &&
           e.attachedParenting == GameObject::ParentingStamp() && IsLive(*e.collider) &&
           !e.collider->IsTrigger();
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
    // The colliders on its object and below it may belong to it now: those of its tree, not a
    // walk over every collider (a piece of food takes a body among thousands of items).
    std::vector<const GameObject*> below{&b.Owner()};
    while (!below.empty()) {
        const GameObject* o = below.back();
        below.pop_back();
        auto on = byObject.find(o);
        if (on != byObject.end())
            for (ColliderEntry* c : on->second) {
                c->attachedKnown = false;
                Queue(*c);
            }
        below.insert(below.end(), o->Children().begin(), o->Children().end());
    }
    dirty = true;
}

void PhysicsWorld::Impl::RemoveBody(RigidBody& b) {
    BodyEntry* entry = Find(b);
    if (!entry) return;
    // A collider's body is the one it is attached to, if any: its riders are all it holds. They
    // let go in creation order, and each looks for the body above it at the next sync.
    std::vector<ColliderEntry*> riders = std::move(entry->riders);
    GapSort(riders, [](const ColliderEntry* x, const ColliderEntry* y) {
        return x->serial < y->serial;  // no two alike
    });
    for (ColliderEntry* e : riders) {
        if (e->body == entry) Detach(*e);
        e->attached = nullptr;
        e->attachedKnown = false;
        Queue(*e);
    }
    if (entry->inWorld) {
        world->removeRigidBody(entry->rigid.get());
        TouchMembersLayers(*entry);
    }
    bodies.erase(
        std::find_if(bodies.begin(), bodies.end(),
                     [entry](const std::unique_ptr<BodyEntry>& u) { return u.get() == entry; }));
    dirty = true;
}

// Takes a collider out of the world. A body that loses a collider leaves the world with it and
// is rebuilt at the next sync: its shape may point at the collider's.
void PhysicsWorld::Impl::Detach(ColliderEntry& e) {
    if (e.home == Home::Standalone) {
        world->removeCollisionObject(e.object.get());
        TouchLayer(e.layer);
    } else if (e.home == Home::Member) {
        BodyEntry& b = *e.body;
        if (b.inWorld) {
            world->removeRigidBody(b.rigid.get());
            b.inWorld = false;
            TouchMembersLayers(b);
        }
        b.members.erase(std::remove(b.members.begin(), b.members.end(), &e), b.members.end());
    }
    e.home = Home::Out;
    e.body = nullptr;
    Forget(e);
}

// The body found above a collider depends only on its line of ancestors and on the bodies the
// world holds: a body that comes marks the colliders below it, one that goes those it held.
void PhysicsWorld::Impl::RefreshAttached(ColliderEntry& e) {
    const uint64_t parenting = GameObject::ParentingStamp();
    if (e.attachedKnown && e.attachedParenting == parenting) return;
    const RigidBody* body = e.collider->AttachedBody();
    SetAttached(e, body ? Find(*body) : nullptr);
    e.attachedKnown = true;
    e.attachedParenting = parenting;
}

void PhysicsWorld::Impl::SetAttached(ColliderEntry& e, BodyEntry* body) {
    if (e.attached == body) return;
    if (e.attached) {
        std::vector<ColliderEntry*>& riders = e.attached->riders;
        *std::find(riders.begin(), riders.end(), &e) = riders.back();
        riders.pop_back();
    }
    e.attached = body;
    if (body) body->riders.push_back(&e);
}

void PhysicsWorld::Impl::PlaceStandalone(ColliderEntry& e, BodyEntry* movingWith) {
    const GameObject& o = e.collider->Owner();
    if (!e.object) {
        e.object = PooledObject(objectPool.Make(), PooledObjectDeleter{&objectPool});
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
    // Static colliders rest, asleep, so that each step leaves them alone until they move.
    if (movingWith) {
        world->addCollisionObject(&object, GroupOf(e.layer), AllGroups);
        object.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        world->AddResting(&object, GroupOf(e.layer), AllGroups);
    }
    TouchLayer(e.layer);
}

void PhysicsWorld::Impl::FollowStandalone(ColliderEntry& e) {
    const GameObject& o = e.collider->Owner();
    if (o.Layer() != e.layer) {
        TouchLayer(e.layer);
        e.layer = o.Layer();
        e.object->getBroadphaseHandle()->m_collisionFilterGroup = GroupOf(e.layer);
        TouchLayer(e.layer);
    }
    if (o.TransformVersion() == e.version) return;
    e.version = o.TransformVersion();
    ApplyScaling(e, o.LossyScale());
    e.object->setWorldTransform(ColliderFrame(*e.collider));
    world->updateSingleAabb(e.object.get());
    TouchLayer(e.layer);
}

void PhysicsWorld::Impl::CompactColliders() {
    colliders.erase(std::remove(colliders.begin(), colliders.end(), nullptr), colliders.end());
    for (size_t i = 0; i < colliders.size(); ++i) colliders[i]->slot = i;
    gaps = 0;
}

// Only the colliders queued since the last sync, in creation order, as a walk over all of them
// would place them: the others would not change. Each body's wanted members stay in creation
// order.
void PhysicsWorld::Impl::PlaceChanged() {
    // Eaten food leaves gaps a few at a time; they are closed once they are many.
    if (gaps > colliders.size() / 4) CompactColliders();
    std::sort(queued.begin(), queued.end(),
              [](const ColliderEntry* a, const ColliderEntry* b) { return a->serial < b->serial; });
    for (ColliderEntry* entry : queued) {
        ColliderEntry& e = *entry;
        e.queued = false;
        BodyEntry* before = e.home == Home::Member ? e.body : nullptr;
        PlaceCollider(e);
        BodyEntry* after = e.home == Home::Member ? e.body : nullptr;
        if (before == after) continue;
        if (before)
            before->wanted.erase(std::remove(before->wanted.begin(), before->wanted.end(), &e),
                                 before->wanted.end());
        if (after) {
            std::vector<ColliderEntry*>& wanted = after->wanted;
            wanted.insert(std::upper_bound(wanted.begin(), wanted.end(), &e,
                                           [](const ColliderEntry* a, const ColliderEntry* b) {
                                               return a->serial < b->serial;
                                           }),
                          &e);
        }
    }
    queued.clear();
}

// Where one collider belongs now: out of the world, part of a body, or on its own (static, a
// trigger, or a trigger that moves with its body).
void PhysicsWorld::Impl::PlaceCollider(ColliderEntry& e) {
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
}

void PhysicsWorld::Impl::PlaceBodies() {
    for (auto& entry : bodies) {
        BodyEntry& b = *entry;
        if (!b.live) {
            if (b.inWorld) {
                world->removeRigidBody(b.rigid.get());
                TouchMembersLayers(b);
            }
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
            TouchLayers(b.group | group);
            b.group = group;
            b.rigid->getBroadphaseHandle()->m_collisionFilterGroup = group;
        }
    }
}

// A body switched on or off takes or lets go of the colliders attached to it; one that came has
// had those below it queued, one that went those it held.
void PhysicsWorld::Impl::Sync() {
    for (const auto& b : bodies) {
        const bool live = IsLive(*b->component);
        if (live == b->live) continue;
        b->live = live;
        for (ColliderEntry* e : b->riders) Queue(*e);
    }
    PlaceChanged();
    PlaceBodies();
    dirty = false;
}

}  // namespace platform
