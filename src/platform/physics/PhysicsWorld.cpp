#include "platform/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/ConvexMeshes.h"
#include "platform/physics/GroundPlane.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"

namespace platform {

namespace {

// A collider scaled to nothing keeps a sliver of a shape: Bullet divides by the old scale.
constexpr float MinimumScale = 1e-4f;
constexpr int AllGroups = -1;
// What a collision object's user pointer points at.
constexpr int ColliderOwner = 1;
constexpr int BodyOwner = 2;

btVector3 ToBullet(const Vector3& v) {
    return btVector3(v.x, v.y, v.z);
}
btQuaternion ToBullet(const Quaternion& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
Vector3 FromBullet(const btVector3& v) {
    return Vector3(v.x(), v.y(), v.z());
}
Quaternion FromBullet(const btQuaternion& q) {
    return Quaternion(q.x(), q.y(), q.z(), q.w());
}

btTransform Pose(const Quaternion& rotation, const Vector3& position) {
    return btTransform(ToBullet(rotation), ToBullet(position));
}

bool IsLive(const Component& c) {
    const GameObject& o = c.Owner();
    return c.Enabled() && !o.IsDestroying() && o.ActiveInHierarchy();
}

int GroupOf(int layer) {
    return static_cast<int>(Layers::Bit(layer));
}

enum class Home { Out, Member, Standalone };

struct BodyEntry;

// The world's view of one collider: its shape, and where it is placed.
struct ColliderEntry {
    Collider* collider = nullptr;
    uint64_t serial = 0;
    size_t slot = 0;  // its place in the world's list
    std::unique_ptr<btCollisionShape> shape;
    bool isPlane = false;
    std::unique_ptr<btCollisionObject> object;  // its own, when standalone
    Home home = Home::Out;
    BodyEntry* body = nullptr;  // the body it is part of, or moves with as a trigger
    int childIndex = 0;         // in that body's compound shape
    bool trigger = false;       // as placed
    int layer = 0;              // as placed
    btVector3 scaling{1, 1, 1};
    uint64_t version = ~0ull;  // its object's transform version when last placed
    // The body above it, looked up again when its object changes or bodies come and go.
    BodyEntry* attached = nullptr;
    uint64_t attachedVersion = ~0ull;
    uint64_t attachedEpoch = ~0ull;
};

// The world's view of one rigid body.
struct BodyEntry {
    RigidBody* component = nullptr;
    uint64_t serial = 0;
    btEmptyShape emptyShape;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rigid;
    std::vector<ColliderEntry*> members;  // as placed, in creation order
    std::vector<ColliderEntry*> wanted;   // gathered by the current sync
    bool live = false;
    bool inWorld = false;
    bool kinematic = false;
    float mass = 0;
    btVector3 gravity{0, 0, 0};
    btVector3 angularFactor{1, 1, 1};
    btVector3 linearFactor{1, 1, 1};
    int group = 0;
    btTransform local = btTransform::getIdentity();   // centre-of-mass frame in the object's frame
    btTransform placed = btTransform::getIdentity();  // world transform as last set or read
    uint64_t version = ~0ull;
};

struct Pair {
    ColliderEntry* a;
    ColliderEntry* b;
    bool operator<(const Pair& o) const {
        return a->serial != o.a->serial ? a->serial < o.a->serial : b->serial < o.b->serial;
    }
    bool operator==(const Pair& o) const { return a == o.a && b == o.b; }
    bool Has(const ColliderEntry* e) const { return a == e || b == e; }
};

std::unique_ptr<btCollisionShape> MakeShape(const Collider& c, bool& isPlane) {
    isPlane = false;
    if (dynamic_cast<const GroundPlane*>(&c)) {
        isPlane = true;
        return std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0);
    }
    if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        const Vector3 s = box->Size();
        return std::make_unique<btBoxShape>(
            btVector3(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)) * 0.5f);
    }
    if (const auto* sphere = dynamic_cast<const SphereCollider*>(&c))
        return std::make_unique<btSphereShape>(std::fabs(sphere->Radius()));
    if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
        const float radius = std::fabs(capsule->Radius());
        return std::make_unique<btCapsuleShape>(
            radius, std::max(0.0f, std::fabs(capsule->Height()) - 2 * radius));
    }
    if (const auto* mesh = dynamic_cast<const MeshCollider*>(&c)) {
        const std::vector<Vector3>* points = ConvexMeshes::Find(mesh->Mesh());
        if (!points) points = ConvexMeshes::Find("Cube");
        auto hull = std::make_unique<btConvexHullShape>();
        for (const Vector3& p : *points) hull->addPoint(ToBullet(p), false);
        hull->recalcLocalAabb();
        return hull;
    }
    return nullptr;
}

// Bullet's scaling for a shape on an object of the given world scale: balls stay round and
// capsules keep round ends, taking the largest of the axes across them.
btVector3 ScalingFor(const ColliderEntry& e, const Vector3& lossy) {
    const float x = std::max(std::fabs(lossy.x), MinimumScale);
    const float y = std::max(std::fabs(lossy.y), MinimumScale);
    const float z = std::max(std::fabs(lossy.z), MinimumScale);
    if (dynamic_cast<const SphereCollider*>(e.collider)) {
        const float m = std::max({x, y, z});
        return btVector3(m, m, m);
    }
    if (dynamic_cast<const CapsuleCollider*>(e.collider)) {
        const float r = std::max(x, z);
        return btVector3(r, y, r);
    }
    return btVector3(x, y, z);
}

// Sets the shape's scale when it changed; true when it did.
bool ApplyScaling(ColliderEntry& e, const Vector3& lossy) {
    if (e.isPlane) return false;
    const btVector3 scaling = ScalingFor(e, lossy);
    if (scaling == e.scaling) return false;
    e.shape->setLocalScaling(scaling);
    e.scaling = scaling;
    return true;
}

// Ray tests against one shape placed in the world. The primitives are solved exactly, since
// Bullet's iterative casts stray by millimetres near a long box's edges; hulls go to Bullet.
// A ray that starts inside a shape does not hit it.
bool RayAgainstBox(const btBoxShape& box, const btVector3& o, const btVector3& d, btScalar& t,
                   btVector3& normal) {
    const btVector3 h = box.getHalfExtentsWithMargin();
    btScalar enter = -BT_LARGE_FLOAT;
    btScalar leave = BT_LARGE_FLOAT;
    int axis = -1;
    btScalar side = 0;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) {
            if (o[i] < -h[i] || o[i] > h[i]) return false;
            continue;
        }
        btScalar near = (-h[i] - o[i]) / d[i];
        btScalar far = (h[i] - o[i]) / d[i];
        btScalar face = -1;
        if (near > far) {
            std::swap(near, far);
            face = 1;
        }
        if (near > enter) {
            enter = near;
            axis = i;
            side = face;
        }
        leave = std::min(leave, far);
        if (enter > leave) return false;
    }
    if (axis < 0 || enter < 0) return false;
    t = enter;
    normal.setZero();
    normal[axis] = side;
    return true;
}

bool RayAgainstBall(const btVector3& centre, btScalar radius, const btVector3& o,
                    const btVector3& d, btScalar& t, btVector3& normal) {
    const btVector3 oc = o - centre;
    const btScalar b = oc.dot(d);
    const btScalar c = oc.length2() - radius * radius;
    if (c < 0) return false;
    const btScalar disc = b * b - c;
    if (disc < 0 || b > 0) return false;
    t = -b - std::sqrt(disc);
    normal = (oc + d * t) / radius;
    return t >= 0;
}

bool RayAgainstCapsule(const btCapsuleShape& capsule, const btVector3& o, const btVector3& d,
                       btScalar& t, btVector3& normal) {
    const btScalar r = capsule.getRadius();
    const btScalar half = capsule.getHalfHeight();
    const btScalar along = std::max(-half, std::min(half, o.y()));
    if ((o - btVector3(0, along, 0)).length2() < r * r) return false;
    bool found = false;
    const btScalar a = d.x() * d.x() + d.z() * d.z();
    if (a > 0) {
        const btScalar b = o.x() * d.x() + o.z() * d.z();
        const btScalar c = o.x() * o.x() + o.z() * o.z() - r * r;
        const btScalar disc = b * b - a * c;
        if (disc >= 0) {
            const btScalar side = (-b - std::sqrt(disc)) / a;
            const btScalar y = o.y() + d.y() * side;
            if (side >= 0 && y >= -half && y <= half) {
                t = side;
                const btVector3 p = o + d * side;
                normal = btVector3(p.x(), 0, p.z()) / r;
                found = true;
            }
        }
    }
    for (const btScalar end : {-half, half}) {
        btScalar cap;
        btVector3 capNormal;
        const btVector3 centre(0, end, 0);
        if (!RayAgainstBall(centre, r, o, d, cap, capNormal)) continue;
        if ((o.y() + d.y() * cap - end) * (end < 0 ? -1 : 1) < 0) continue;
        if (!found || cap < t) {
            t = cap;
            normal = capNormal;
            found = true;
        }
    }
    return found;
}

bool RayAgainstShape(const btCollisionShape& shape, const btTransform& frame, const btVector3& from,
                     const btVector3& dir, btScalar reach, btScalar& t, btVector3& normal) {
    const btVector3 o = frame.invXform(from);
    const btVector3 d = frame.getBasis().transpose() * dir;
    btVector3 local;
    bool hit = false;
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            hit = RayAgainstBox(static_cast<const btBoxShape&>(shape), o, d, t, local);
            break;
        case SPHERE_SHAPE_PROXYTYPE:
            hit = RayAgainstBall(btVector3(0, 0, 0),
                                 static_cast<const btSphereShape&>(shape).getRadius(), o, d, t,
                                 local);
            break;
        case CAPSULE_SHAPE_PROXYTYPE:
            hit = RayAgainstCapsule(static_cast<const btCapsuleShape&>(shape), o, d, t, local);
            break;
        case STATIC_PLANE_PROXYTYPE:
            if (d.y() == 0) return false;
            t = -o.y() / d.y();
            local = btVector3(0, d.y() < 0 ? 1 : -1, 0);
            hit = t >= 0;
            break;
        default: {
            btCollisionWorld::ClosestRayResultCallback result(from, from + dir * reach);
            btCollisionObject probe;
            probe.setCollisionShape(const_cast<btCollisionShape*>(&shape));
            probe.setWorldTransform(frame);
            btCollisionWorld::rayTestSingle(
                btTransform(btQuaternion::getIdentity(), from),
                btTransform(btQuaternion::getIdentity(), from + dir * reach), &probe, &shape, frame,
                result);
            if (!result.hasHit()) return false;
            t = result.m_closestHitFraction * reach;
            normal = result.m_hitNormalWorld;
            return t <= reach;
        }
    }
    if (!hit || t > reach) return false;
    normal = frame.getBasis() * local;
    return true;
}

btTransform ColliderFrame(const Collider& c) {
    const GameObject& o = c.Owner();
    return Pose(o.Rotation(), o.TransformPoint(c.Center()));
}

}  // namespace

namespace {
// Pairs of solid objects that never move on their own (food, borders, the ground, kinematic
// bodies) are never needed; left in, thousands of resting items fill the pair cache, and every
// removal walks all of it.
struct MovingPairsOnly : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
            !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
            return false;
        const auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
        const auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
        if (oa->hasContactResponse() && ob->hasContactResponse())  // triggers see everything
            return !(oa->isStaticOrKinematicObject() && ob->isStaticOrKinematicObject());
        return true;
    }
};
}  // namespace

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    void Sync();
    void Step(float dt);
    ColliderEntry* Find(const Collider& c) const;
    BodyEntry* Find(const RigidBody& b) const;
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void AddBody(RigidBody& b);
    void RemoveBody(RigidBody& b);

    void PlaceColliders();
    void PlaceBodies();
    void RefreshAttached(ColliderEntry& e);
    void Detach(ColliderEntry& e);
    void PlaceStandalone(ColliderEntry& e, BodyEntry* movingWith);
    void FollowStandalone(ColliderEntry& e);
    void Rebuild(BodyEntry& b);
    void ApplySettings(BodyEntry& b, bool rebuilt);
    void UpdateGeometry(BodyEntry& b, bool rebuilt);
    void UpdateInertia(BodyEntry& b);
    bool GeometryChanged(const BodyEntry& b) const;
    int GroupOfMembers(const BodyEntry& b) const;
    void PushVelocities();
    void WriteBack(float dt);
    std::vector<Pair> TouchingPairs() const;
    std::vector<Pair> UpdateTouching();
    void Deliver(const std::vector<Pair>& began);
    ColliderEntry* Resolve(const btCollisionObject* o, int childIndex) const;
    void WorldAabb(const ColliderEntry& e, btVector3& min, btVector3& max) const;
    bool StillNear(const ColliderEntry& a, const ColliderEntry& b) const;
    bool AcceptsPair(const ColliderEntry& a, const ColliderEntry& b) const;
    std::vector<RaycastHit> CastRay(const Vector3& origin, const Vector3& direction,
                                    float maxDistance, uint32_t layerMask, bool all) const;
    void Forget(const ColliderEntry& e);
    void SyncForQueries();

    MovingPairsOnly pairFilter;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    // Creation order; a removed collider leaves an empty slot until the next sync compacts.
    std::vector<std::unique_ptr<ColliderEntry>> colliders;
    std::unordered_map<const Collider*, ColliderEntry*> colliderIndex;
    bool collidersHaveGaps = false;
    std::vector<std::unique_ptr<BodyEntry>> bodies;  // creation order
    std::vector<Pair> touching;  // pairs in contact, each reported once when it began
    uint64_t nextSerial = 0;
    uint64_t bodyEpoch = 0;  // bumps when a body comes or goes
    // Rays bring the world up to date first when a collider or body came, went or was switched,
    // when a step has run, or in a new frame; moves within one frame show from the next.
    bool dirty = true;
    uint64_t syncedFrame = ~0ull;
};

PhysicsWorld::Impl::Impl() {
    configuration = std::make_unique<btDefaultCollisionConfiguration>();
    // Box-shaped pieces resting on the ground plane need several contact points to settle.
    configuration->setPlaneConvexMultipointIterations(3, 3);
    dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&pairFilter);
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                      solver.get(), configuration.get());
    world->setGravity(btVector3(0, PhysicsWorld::Gravity, 0));
    // Static objects keep their bounds until they move; the sync updates those that do.
    world->setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
    for (auto& b : bodies)
        if (b->inWorld) world->removeRigidBody(b->rigid.get());
    for (auto& e : colliders)
        if (e && e->home == Home::Standalone) world->removeCollisionObject(e->object.get());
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
    e->shape = MakeShape(c, e->isPlane);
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

void PhysicsWorld::Impl::Forget(const ColliderEntry& e) {
    touching.erase(
        std::remove_if(touching.begin(), touching.end(), [&e](const Pair& p) { return p.Has(&e); }),
        touching.end());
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
            if (e.isPlane) {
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
    const Engine* engine = Engine::CurrentOrNull();
    syncedFrame = engine ? static_cast<uint64_t>(engine->FrameCount()) : 0;
}

void PhysicsWorld::Impl::SyncForQueries() {
    const Engine* engine = Engine::CurrentOrNull();
    const uint64_t frame = engine ? static_cast<uint64_t>(engine->FrameCount()) : 0;
    if (dirty || frame != syncedFrame) Sync();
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

ColliderEntry* PhysicsWorld::Impl::Resolve(const btCollisionObject* o, int childIndex) const {
    if (o->getUserIndex() == ColliderOwner) return static_cast<ColliderEntry*>(o->getUserPointer());
    const BodyEntry* b = static_cast<const BodyEntry*>(o->getUserPointer());
    if (b->members.size() == 1) return b->members.front();
    if (childIndex < 0 || childIndex >= static_cast<int>(b->members.size())) return nullptr;
    return b->members[childIndex];
}

// A contact counts when a dynamic body takes part; a trigger entry when exactly one is a trigger.
// The colliders of one body never touch each other.
bool PhysicsWorld::Impl::AcceptsPair(const ColliderEntry& a, const ColliderEntry& b) const {
    if (&a == &b || (a.body && a.body == b.body)) return false;
    if (a.trigger || b.trigger) return a.trigger != b.trigger;
    auto dynamic = [](const ColliderEntry& e) {
        return e.home == Home::Member && !e.body->kinematic;
    };
    return dynamic(a) || dynamic(b);
}

std::vector<Pair> PhysicsWorld::Impl::TouchingPairs() const {
    std::vector<Pair> pairs;
    auto add = [&](ColliderEntry* a, ColliderEntry* b) {
        if (!a || !b || !AcceptsPair(*a, *b)) return;
        if (b->serial < a->serial) std::swap(a, b);
        pairs.push_back({a, b});
    };
    const int count = dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
        const int contacts = manifold->getNumContacts();
        if (contacts == 0) continue;
        const btCollisionObject* o0 = manifold->getBody0();
        const btCollisionObject* o1 = manifold->getBody1();
        const bool compound0 = o0->getCollisionShape()->isCompound();
        const bool compound1 = o1->getCollisionShape()->isCompound();
        if (!compound0 && !compound1) {
            add(Resolve(o0, -1), Resolve(o1, -1));
            continue;
        }
        for (int j = 0; j < contacts; ++j) {
            const btManifoldPoint& point = manifold->getContactPoint(j);
            add(Resolve(o0, point.m_index0), Resolve(o1, point.m_index1));
        }
    }
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    return pairs;
}

void PhysicsWorld::Impl::WorldAabb(const ColliderEntry& e, btVector3& min, btVector3& max) const {
    if (e.home == Home::Standalone) {
        e.shape->getAabb(e.object->getWorldTransform(), min, max);
        return;
    }
    const BodyEntry& b = *e.body;
    const btTransform& frame = b.rigid->getWorldTransform();
    if (b.compound)
        e.shape->getAabb(frame * b.compound->getChildTransform(e.childIndex), min, max);
    else
        e.shape->getAabb(frame, min, max);
}

// Whether two colliders' bounds still meet; against a plane, whether the other's bounds reach
// down to it.
bool PhysicsWorld::Impl::StillNear(const ColliderEntry& a, const ColliderEntry& b) const {
    if (b.isPlane) return StillNear(b, a);
    btVector3 minB, maxB;
    WorldAabb(b, minB, maxB);
    if (a.isPlane) {
        const btTransform& plane = a.object->getWorldTransform();
        const btVector3 normal = plane.getBasis().getColumn(1);
        const btVector3 centre = (minB + maxB) * 0.5f;
        const btVector3 half = (maxB - minB) * 0.5f;
        const btScalar gap = normal.dot(centre - plane.getOrigin()) - normal.absolute().dot(half);
        return gap <= gContactBreakingThreshold;
    }
    btVector3 minA, maxA;
    WorldAabb(a, minA, maxA);
    return TestAabbAgainstAabb2(minA, maxA, minB, maxB);
}

// The pairs touching after this step, and of those the ones that began in it. A pair that was
// touching stays so until the two colliders part: contact points come and go while a body
// slides along another, and each contact is reported once.
std::vector<Pair> PhysicsWorld::Impl::UpdateTouching() {
    std::vector<Pair> now = TouchingPairs();
    std::vector<Pair> began;
    std::set_difference(now.begin(), now.end(), touching.begin(), touching.end(),
                        std::back_inserter(began));
    for (const Pair& p : touching)
        if (!std::binary_search(now.begin(), now.end(), p) && StillNear(*p.a, *p.b))
            now.push_back(p);
    std::sort(now.begin(), now.end());
    touching = std::move(now);
    return began;
}

void PhysicsWorld::Impl::Deliver(const std::vector<Pair>& began) {
    auto deliver = [](GameObject& target, auto hook) {
        for (size_t i = 0; i < target.Components().size(); ++i) {
            if (target.IsDestroying() || !target.ActiveInHierarchy()) return;
            hook(*target.Components()[i]);
        }
    };
    // The collider's own object, then its body's object when that is another one.
    auto toBoth = [&](const ColliderEntry& side, auto hook) {
        GameObject& own = side.collider->Owner();
        deliver(own, hook);
        if (side.body && &side.body->component->Owner() != &own)
            deliver(side.body->component->Owner(), hook);
    };
    for (const Pair& p : began) {
        Collider& a = *p.a->collider;
        Collider& b = *p.b->collider;
        if (p.a->trigger || p.b->trigger) {
            toBoth(*p.a, [&b](Component& c) { c.TriggerEntered(b); });
            toBoth(*p.b, [&a](Component& c) { c.TriggerEntered(a); });
        } else {
            toBoth(*p.a, [&b](Component& c) { c.ContactBegan(b); });
            toBoth(*p.b, [&a](Component& c) { c.ContactBegan(a); });
        }
    }
}

void PhysicsWorld::Impl::Step(float dt) {
    Sync();
    PushVelocities();
    world->stepSimulation(dt, 0);
    WriteBack(dt);
    const std::vector<Pair> began = UpdateTouching();
    Deliver(began);
    dirty = true;  // what the hooks and the routines after them change, rays see
}

PhysicsWorld::PhysicsWorld(Scene& scene) : _scene(scene), _impl(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step(float dt) {
    _impl->Step(dt);
}

void PhysicsWorld::Sync() {
    _impl->Sync();
}

// Visits every collision object whose bounds the ray crosses.
template <class Visit>
class RayVisitor : public btBroadphaseRayCallback {
public:
    RayVisitor(const btVector3& direction, btScalar length, Visit& visit) : _visit(visit) {
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] =
                direction[i] == 0 ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = length;
    }
    bool process(const btBroadphaseProxy* proxy) override {
        _visit(*static_cast<btCollisionObject*>(proxy->m_clientObject));
        return true;
    }

private:
    Visit& _visit;
};

// Casts a ray in the world; the hits come back nearest first.
std::vector<RaycastHit> PhysicsWorld::Impl::CastRay(const Vector3& origin, const Vector3& direction,
                                                    float maxDistance, uint32_t layerMask,
                                                    bool all) const {
    const Vector3 unit = direction.Normalized();
    if (unit == Vector3::Zero() || !(maxDistance > 0) || layerMask == 0) return {};
    const btVector3 from = ToBullet(origin);
    const btVector3 dir = ToBullet(unit);
    const btScalar length = std::min(maxDistance, PhysicsWorld::RayLength);
    struct Record {
        btScalar distance;
        btVector3 normal;
        ColliderEntry* entry;
    };
    std::vector<Record> records;
    auto test = [&](ColliderEntry& e, const btTransform& frame) {
        if (!(Layers::Bit(e.collider->Owner().Layer()) & layerMask)) return;
        const btScalar reach = all || records.empty() ? length : records.front().distance;
        btScalar distance;
        btVector3 normal;
        if (!RayAgainstShape(*e.shape, frame, from, dir, reach, distance, normal)) return;
        const Record record{distance, normal, &e};
        if (all)
            records.push_back(record);
        else if (records.empty() || distance < records.front().distance ||
                 (distance == records.front().distance && e.serial < records.front().entry->serial))
            records.assign(1, record);
    };
    auto visit = [&](btCollisionObject& object) {
        const btBroadphaseProxy* proxy = object.getBroadphaseHandle();
        if (!(proxy->m_collisionFilterGroup & static_cast<int>(layerMask))) return;
        if (object.getUserIndex() == ColliderOwner) {
            test(*static_cast<ColliderEntry*>(object.getUserPointer()), object.getWorldTransform());
            return;
        }
        const BodyEntry& b = *static_cast<const BodyEntry*>(object.getUserPointer());
        for (ColliderEntry* m : b.members)
            test(*m, b.compound
                         ? object.getWorldTransform() * b.compound->getChildTransform(m->childIndex)
                         : object.getWorldTransform());
    };
    RayVisitor<decltype(visit)> visitor(dir, length, visit);
    broadphase->rayTest(from, from + dir * length, visitor);
    std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        return a.distance != b.distance ? a.distance < b.distance
                                        : a.entry->serial < b.entry->serial;
    });
    std::vector<RaycastHit> hits;
    hits.reserve(records.size());
    for (const Record& r : records) {
        RaycastHit hit;
        hit.distance = r.distance;
        hit.point = origin + unit * r.distance;
        hit.normal = FromBullet(r.normal).Normalized();
        hit.collider = r.entry->collider;
        hits.push_back(hit);
    }
    return hits;
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                           float maxDistance, uint32_t layerMask) {
    _impl->SyncForQueries();
    const std::vector<RaycastHit> hits =
        _impl->CastRay(origin, direction, maxDistance, layerMask, false);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction,
                                                 float maxDistance, uint32_t layerMask) {
    _impl->SyncForQueries();
    return _impl->CastRay(origin, direction, maxDistance, layerMask, true);
}

Vector3 PhysicsWorld::CenterOfMass(const RigidBody& body) {
    _impl->SyncForQueries();
    const BodyEntry* b = _impl->Find(body);
    if (!b || !b->inWorld || b->members.empty()) return body.Owner().Position();
    Vector3 sum;
    for (const ColliderEntry* m : b->members)
        sum += m->collider->Owner().TransformPoint(m->collider->Center());
    return sum / static_cast<float>(b->members.size());
}

size_t PhysicsWorld::CollisionObjectCount() const {
    return static_cast<size_t>(_impl->world->getNumCollisionObjects());
}

void PhysicsWorld::Add(Collider& collider) {
    if (collider._world) return;
    collider._world = this;
    _impl->AddCollider(collider);
}

void PhysicsWorld::Remove(Collider& collider) {
    if (collider._world != this) return;
    _impl->RemoveCollider(collider);
    collider._world = nullptr;
}

void PhysicsWorld::Add(RigidBody& body) {
    if (body._world) return;
    body._world = this;
    _impl->AddBody(body);
}

void PhysicsWorld::Remove(RigidBody& body) {
    if (body._world != this) return;
    _impl->RemoveBody(body);
    body._world = nullptr;
}

void PhysicsWorld::MarkChanged() {
    _impl->dirty = true;
}

}  // namespace platform
