#pragma once

// The world's own view of the scene, shared by the parts of the physics world: the sync of
// colliders (PhysicsSync.cpp) and of bodies (PhysicsBodySync.cpp), contacts (PhysicsContacts.cpp),
// queries (PhysicsQueries.cpp) and shapes (PhysicsShapes.cpp). Only those include it.

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/physics/Collider.h"
#include "platform/physics/DynamicsWorld.h"
#include "platform/physics/PairFilter.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RestingBroadphase.h"
#include "platform/physics/RigidBody.h"

namespace platform {

namespace bullet {

// A collider scaled to nothing keeps a sliver of a shape: Bullet divides by the old scale.
constexpr float MinimumScale = 1e-4f;
constexpr int AllGroups = -1;
// What a collision object's user pointer points at.
constexpr int ColliderOwner = 1;
constexpr int BodyOwner = 2;

inline btVector3 ToBullet(const Vector3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline btQuaternion ToBullet(const Quaternion& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Vector3 FromBullet(const btVector3& v) {
    return Vector3(v.x(), v.y(), v.z());
}
inline Quaternion FromBullet(const btQuaternion& q) {
    return Quaternion(q.x(), q.y(), q.z(), q.w());
}

inline btTransform Pose(const Quaternion& rotation, const Vector3& position) {
    return btTransform(ToBullet(rotation), ToBullet(position));
}

inline bool IsLive(const Component& c) {
    const GameObject& o = c.Owner();
    return c.Enabled() && !o.IsDestroying() && o.ActiveInHierarchy();
}

inline int GroupOf(int layer) {
    return static_cast<int>(Layers::Bit(layer));
}

inline int LowestLayer(uint32_t mask) {  // of a mask that is not empty
    return __builtin_ctz(mask);
}

enum class Home { Out, Member, Standalone };

// Standalone collision objects, laid side by side in the order they are made. Every step Bullet
// walks all of them several times over (activation, islands, bounds, kinematic state): the
// thousands of resting food items are then read in a row, not each from its own corner of the
// heap. Where an object lives changes nothing Bullet computes.
class ObjectPool {
public:
    ObjectPool() = default;
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;
    btCollisionObject* Make();
    void Free(btCollisionObject* object);

private:
    static constexpr size_t ChunkSlots = 512;
    struct alignas(btCollisionObject) Slot {
        std::byte bytes[sizeof(btCollisionObject)];
    };
    std::vector<std::unique_ptr<Slot[]>> _chunks;
    size_t _usedInLast = ChunkSlots;  // slots of the newest chunk handed out so far
    std::vector<Slot*> _free;         // handed back, the last one first to go again
};

struct PooledObjectDeleter {
    ObjectPool* pool = nullptr;
    void operator()(btCollisionObject* object) const { pool->Free(object); }
};
using PooledObject = std::unique_ptr<btCollisionObject, PooledObjectDeleter>;

struct BodyEntry;

// The world's view of one collider: its shape, and where it is placed.
struct ColliderEntry {
    Collider* collider = nullptr;
    uint64_t serial = 0;
    size_t slot = 0;  // its place in the world's list
    std::unique_ptr<btCollisionShape> shape;
    bool IsPlane() const { return collider->Kind() == ShapeKind::GroundPlane; }
    PooledObject object;  // its own, when standalone
    Home home = Home::Out;
    BodyEntry* body = nullptr;  // the body it is part of, or moves with as a trigger
    int childIndex = 0;         // in that body's compound shape
    bool trigger = false;       // as placed
    int layer = 0;              // as placed
    btVector3 scaling{1, 1, 1};
    uint64_t version = ~0ull;  // its object's transform version when last placed
    bool queued = false;       // in the world's list of colliders to place again
    int watchedLayer = 0;      // its object's layer when last heard of
    // The body above it, looked up again when objects change parents or bodies come and go; it
    // is among that body's riders.
    BodyEntry* attached = nullptr;
    uint64_t attachedParenting = 0;
    bool attachedKnown = false;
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
    std::vector<ColliderEntry*> riders;   // the colliders attached to it, in no order
    bool live = false;
    bool inWorld = false;
    bool kinematic = false;
    float mass = 0;
    btVector3 gravity{0, 0, 0};
    btVector3 angularFactor{1, 1, 1};
    btVector3 linearFactor{1, 1, 1};
    unsigned settings = ~0u;  // the switches gravity and the factors above were made from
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

// The collider's shape, unscaled; ApplyScaling gives it its object's scale.
std::unique_ptr<btCollisionShape> MakeShape(const Collider& c);
bool ApplyScaling(ColliderEntry& e, const Vector3& lossy);  // true when the scale changed
btTransform ColliderFrame(const Collider& c);               // its shape's place in the world
// A ray against one shape placed in the world: dir is a unit vector, t the distance, normal in
// world space.
bool RayAgainstShape(const btCollisionShape& shape, const btTransform& frame, const btVector3& from,
                     const btVector3& dir, btScalar reach, btScalar& t, btVector3& normal);

// What a ray on a few layers can hit, gathered once while the layers stay as they are. A ray on
// the borders need not walk the broadphase's thousands of food items.
struct FewOnLayers {
    uint64_t stamp = 0;          // of the layers when gathered
    int gathered = 0;            // times gathered
    bool many = false;           // too many, or too busy: these layers go to the broadphase
    bool primitivesOnly = true;  // a nearest hit on a hull depends on the order of the tests
    std::vector<btCollisionObject*> objects;  // standalone colliders and bodies, in no order
    // When all of them stay put (static colliders, whose bounds change only with the stamp): the
    // objects in order of their bounds' nearest z, those z, and the longest of their bounds in z.
    // A ray across the track, at one z, then looks only at the few bounds around that z.
    bool byDepth = false;
    std::vector<float> nearestZ;
    float longestZ = 0;
};

}  // namespace bullet

// One of the last few nearest-hit rays a world was asked for, with its answer. The answer holds
// for as long as the stamp of its layers stays what it was when it was cast, and no stamp is
// ever given to two states of a world: a kept answer is bit for bit the one a cast would give.
// Each step a racer asks for the border on its side, and the track's width then asks the same
// ray again.
struct KeptRay {
    uint64_t stamp = 0;  // no world's
    Vector3 origin;
    Vector3 direction;
    float maxDistance = 0;
    uint32_t layerMask = 0;
    bool found = false;
    RaycastHit hit;

    bool Answers(uint64_t s, const Vector3& o, const Vector3& d, float reach, uint32_t mask) const {
        // Bit for bit: a ray from -0 is not taken for one from 0.
        return stamp == s && layerMask == mask && std::memcmp(&origin, &o, sizeof o) == 0 &&
               std::memcmp(&direction, &d, sizeof d) == 0 &&
               std::memcmp(&maxDistance, &reach, sizeof reach) == 0;
    }
};

struct PhysicsWorld::Impl final : ObjectWatcher {
    Impl();
    ~Impl();

    void ObjectChanged(GameObject& object) override;
    bool StaysMember(const bullet::ColliderEntry& e) const;
    void Queue(bullet::ColliderEntry& e);
    void Sync();
    void Step(float dt);
    bullet::ColliderEntry* Find(const Collider& c) const;
    bullet::BodyEntry* Find(const RigidBody& b) const;
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void AddBody(RigidBody& b);
    void RemoveBody(RigidBody& b);

    void PlaceChanged();  // those queued since the last sync
    void PlaceCollider(bullet::ColliderEntry& e);
    void CompactColliders();
    void PlaceBodies();
    void RefreshAttached(bullet::ColliderEntry& e);
    static void SetAttached(bullet::ColliderEntry& e, bullet::BodyEntry* body);
    void Detach(bullet::ColliderEntry& e);
    void PlaceStandalone(bullet::ColliderEntry& e, bullet::BodyEntry* movingWith);
    void FollowStandalone(bullet::ColliderEntry& e);
    void Rebuild(bullet::BodyEntry& b);
    void ApplySettings(bullet::BodyEntry& b, bool rebuilt);
    void UpdateGeometry(bullet::BodyEntry& b, bool rebuilt);
    void UpdateInertia(bullet::BodyEntry& b);
    bool GeometryChanged(const bullet::BodyEntry& b) const;
    int GroupOfMembers(const bullet::BodyEntry& b) const;
    void PushVelocities();
    void WriteBack(float dt);
    void TouchingPairs(std::vector<bullet::Pair>& pairs) const;
    std::vector<bullet::Pair> UpdateTouching();
    void Deliver(const std::vector<bullet::Pair>& began);
    bullet::ColliderEntry* Resolve(const btCollisionObject* o, int childIndex) const;
    void WorldAabb(const bullet::ColliderEntry& e, btVector3& min, btVector3& max) const;
    bool StillNear(const bullet::ColliderEntry& a, const bullet::ColliderEntry& b) const;
    bool AcceptsPair(const bullet::ColliderEntry& a, const bullet::ColliderEntry& b) const;
    std::vector<RaycastHit> CastRay(const Vector3& origin, const Vector3& direction,
                                    float maxDistance, uint32_t layerMask, bool all) const;
    void Forget(const bullet::ColliderEntry& e);
    void SyncForQueries();
    uint64_t StampOf(uint32_t layerMask) const;
    const bullet::FewOnLayers* FewFor(uint32_t layerMask) const;  // null: ask the broadphase
    void TouchLayer(int layer);  // rays on the layer may see something new
    void TouchLayers(int groups);
    void TouchMembersLayers(const bullet::BodyEntry& b);

#if !SNACK_MANY_RESTING
    bullet::MovingPairsOnly pairFilter;  // the resting broadphase has one of its own
#endif
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<bullet::DynamicsWorld> world;
    bullet::ObjectPool objectPool;  // outlives the colliders' objects
    // Creation order; a removed collider leaves an empty slot until the next sync compacts.
    std::vector<std::unique_ptr<bullet::ColliderEntry>> colliders;
    std::unordered_map<const Collider*, bullet::ColliderEntry*> colliderIndex;
    std::unordered_map<const GameObject*, std::vector<bullet::ColliderEntry*>> byObject;
    size_t gaps = 0;  // removed colliders' empty slots
    // Colliders whose object moved, turned, was rescaled, switched, re-layered or is going,
    // colliders switched, added or made triggers, and those a body that came, went or was
    // switched may take or let go, since the last sync; placed in creation order.
    std::vector<bullet::ColliderEntry*> queued;
    std::vector<std::unique_ptr<bullet::BodyEntry>> bodies;  // creation order
    std::vector<bullet::Pair> touching;        // pairs in contact, each reported once when it began
    std::vector<bullet::Pair> touchingBefore;  // the step before's, kept for its room
    uint64_t nextSerial = 0;
    std::vector<btTransform> memberFrames;  // room for a body's colliders' frames as it is placed
    // Rays bring the world up to date first when a collider or body came, went or was switched,
    // when a step has run, or in a new frame; moves within one frame show from the next.
    bool dirty = true;
    PhysicsStepObserver* observer = nullptr;
    // Per layer, a stamp that changes whenever a ray on the layer could see something new.
    std::array<uint64_t, Layers::MaxLayers> layerStamps{};
    mutable std::unordered_map<uint32_t, bullet::FewOnLayers> fewByMask;
    std::array<KeptRay, 4> keptRays;  // the last nearest-hit rays, oldest replaced first
    size_t nextKeptRay = 0;
};

}  // namespace platform
