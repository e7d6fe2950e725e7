#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/core/GapSort.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/RayMaths.h"

namespace platform {

namespace bullet {

// The primitives are solved exactly, since Bullet's iterative casts stray by millimetres near a
// long box's edges; hulls go to Bullet.
bool RayAgainstShape(const btCollisionShape& shape, const btTransform& frame, const btVector3& from,
                     const btVector3& dir, btScalar reach, btScalar& t, btVector3& normal) {
    const btVector3 o = frame.invXform(from);
    const btVector3 d = frame.getBasis().transpose() * dir;
    bool hit = false;
    const Vector3 origin = FromBullet(o);
    const Vector3 along = FromBullet(d);
    Vector3 found;
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            hit = rays::HitsBox(
                FromBullet(static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin()),
                origin, along, t, found);
            break;
        case SPHERE_SHAPE_PROXYTYPE:
            hit = rays::HitsBall(Vector3::Zero(),
                                 static_cast<const btSphereShape&>(shape).getRadius(), origin,
                                 along, t, found);
            break;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            hit = rays::HitsCapsule(capsule.getRadius(), capsule.getHalfHeight(), origin, along, t,
                                    found);
            break;
        }
        case STATIC_PLANE_PROXYTYPE:
            hit = rays::HitsGround(origin, along, t, found);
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
    normal = frame.getBasis() * ToBullet(found);
    return true;
}

namespace {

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

bool IsPrimitive(const btCollisionShape& shape) {
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
        case SPHERE_SHAPE_PROXYTYPE:
        case CAPSULE_SHAPE_PROXYTYPE:
        case STATIC_PLANE_PROXYTYPE:
            return true;
        default:
            return false;
    }
}

// Layers with more colliders than this go to the broadphase; so do layers that change often
// (gathered more than this many times in a world).
constexpr size_t FewColliders = 64;
constexpr int MostGatherings = 8;

float NearestZ(const btCollisionObject* o) {
    return o->getBroadphaseHandle()->m_aabbMin.z();
}

// Static colliders' bounds change only in a sync, which gives their layer a new stamp and so
// has them gathered again: sorted now, they stay sorted for as long as they are used.
void SortByDepth(FewOnLayers& few) {
    few.byDepth = std::all_of(few.objects.begin(), few.objects.end(),
                              [](const btCollisionObject* o) { return o->isStaticObject(); });
    few.nearestZ.clear();
    few.longestZ = 0;
    if (!few.byDepth) return;
    // At most a few dozen: sorted in place by insertion, ties kept in the order gathered.
    std::vector<btCollisionObject*>& objects = few.objects;
    for (size_t i = 1; i < objects.size(); ++i) {
        btCollisionObject* const o = objects[i];
        size_t j = i;
        for (; j > 0 && NearestZ(o) < NearestZ(objects[j - 1]); --j) objects[j] = objects[j - 1];
        objects[j] = o;
    }
    for (const btCollisionObject* o : few.objects) {
        const btBroadphaseProxy* proxy = o->getBroadphaseHandle();
        few.nearestZ.push_back(proxy->m_aabbMin.z());
        few.longestZ = std::max(few.longestZ, proxy->m_aabbMax.z() - proxy->m_aabbMin.z());
    }
}

}  // namespace

}  // namespace bullet

using namespace bullet;

void PhysicsWorld::Impl::SyncForQueries() {
    if (dirty) Sync();
}

uint64_t PhysicsWorld::Impl::StampOf(uint32_t layerMask) const {
    uint64_t stamp = 0;
    for (uint32_t rest = layerMask; rest != 0; rest &= rest - 1)
        stamp = std::max(stamp, layerStamps[LowestLayer(rest)]);
    return stamp;
}

// What a ray on these layers can hit, when that is a few primitive shapes. Their answer is the
// broadphase's: a primitive's hit does not depend on the reach left, so the nearest hit is the
// same whatever the order of the tests, and the ones the broadphase would skip are the ones
// whose bounds the ray misses, which it cannot hit.
const FewOnLayers* PhysicsWorld::Impl::FewFor(uint32_t layerMask) const {
    FewOnLayers& few = fewByMask[layerMask];
    if (few.many) return nullptr;
    const uint64_t stamp = StampOf(layerMask);
    if (few.stamp == stamp) return few.primitivesOnly ? &few : nullptr;
    few.stamp = stamp;
    few.objects.clear();
    few.primitivesOnly = true;
    size_t count = 0;
    for (const auto& e : colliders) {
        if (!e || e->home != Home::Standalone || !(GroupOf(e->layer) & layerMask)) continue;
        few.objects.push_back(e->object.get());
        few.primitivesOnly &= IsPrimitive(*e->shape);
        ++count;
    }
    for (const auto& b : bodies) {
        if (!b->inWorld || !(b->group & static_cast<int>(layerMask))) continue;
        few.objects.push_back(b->rigid.get());
        for (const ColliderEntry* m : b->members) few.primitivesOnly &= IsPrimitive(*m->shape);
        count += b->members.size();
    }
    if (count > FewColliders || ++few.gathered > MostGatherings) {
        few.many = true;
        few.objects.clear();
        return nullptr;
    }
    SortByDepth(few);
    return few.primitivesOnly ? &few : nullptr;
}

namespace {

// One collider a ray met, as Bullet gives it.
struct RayRecord {
    btScalar distance;
    btVector3 normal;
    ColliderEntry* entry;
};

// The nearest hit only: of two equally near, the collider made first. A ray wants no more than
// this, and keeps it without a list.
class NearestRecord {
public:
    btScalar Reach(btScalar length) const { return _found ? _best.distance : length; }
    void Add(const RayRecord& r) {
        if (_found && !(r.distance < _best.distance ||
                        (r.distance == _best.distance && r.entry->serial < _best.entry->serial)))
            return;
        _best = r;
        _found = true;
    }
    bool Found() const { return _found; }
    const RayRecord& Best() const { return _best; }

private:
    RayRecord _best{};
    bool _found = false;
};

// Every hit, in the order found; sorted by the caller.
class AllRecords {
public:
    btScalar Reach(btScalar length) const { return length; }
    void Add(const RayRecord& r) { records.push_back(r); }
    std::vector<RayRecord> records;
};

// The objects whose bounds a ray might cross: all of them, or for a ray that keeps its z, those
// whose bounds' z reach within a unit of it. The bounds test below rejects every other one: with
// no step in z its z terms are the distances to the bounds' z times BT_LARGE_FLOAT (1e18), so
// bounds that begin a unit or more beyond the ray's z are entered past any reach (at most
// PhysicsWorld::RayLength, 1e6), and bounds that end short of it are left before the ray starts.
// Far out, where a unit is no longer many steps of a float, every object is looked at.
constexpr float WindowedDepths = 1e5f;
using ObjectSpan = std::pair<std::vector<btCollisionObject*>::const_iterator,
                             std::vector<btCollisionObject*>::const_iterator>;
ObjectSpan Around(const FewOnLayers& few, const btVector3& from, const btVector3& dir) {
    const float z = from.z();
    if (!few.byDepth || dir.z() != 0 || !(std::fabs(z) < WindowedDepths) ||
        !(few.longestZ < WindowedDepths))
        return {few.objects.begin(), few.objects.end()};
    const auto begin = few.nearestZ.begin();
    const auto first = std::lower_bound(begin, few.nearestZ.end(), z - few.longestZ - 1);
    const auto last = std::upper_bound(first, few.nearestZ.end(), z + 1);
    return {few.objects.begin() + (first - begin), few.objects.begin() + (last - begin)};
}

// Walks what a ray from `from` along the unit vector `dir` can reach within `length`, giving
// each collider it meets to `records`: the few on the layers when there are few, else what the
// broadphase finds.
template <class Records>
void Cast(const FewOnLayers* few, btBroadphaseInterface& broadphase, const btVector3& from,
          const btVector3& dir, btScalar length, uint32_t layerMask, Records& records) {
    auto test = [&](ColliderEntry& e, const btTransform& frame) {
        if (!(Layers::Bit(e.collider->Owner().Layer()) & layerMask)) return;
        btScalar distance;
        btVector3 normal;
        if (!RayAgainstShape(*e.shape, frame, from, dir, records.Reach(length), distance, normal))
            return;
        records.Add(RayRecord{distance, normal, &e});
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
    if (few) {
        // The broadphase's own test of a ray against bounds, on each object's bounds as they
        // are now (a body's grow with its speed).
        btVector3 inverse;
        unsigned int signs[3];
        for (int i = 0; i < 3; ++i) {
            inverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            signs[i] = inverse[i] < 0;
        }
        auto [first, last] = Around(*few, from, dir);
        for (; first != last; ++first) {
            btCollisionObject& object = **first;
            const btBroadphaseProxy* proxy = object.getBroadphaseHandle();
            const btVector3 bounds[2] = {proxy->m_aabbMin, proxy->m_aabbMax};
            btScalar enter;
            if (btRayAabb2(from, inverse, signs, bounds, enter, 0, length)) visit(object);
        }
    } else {
        RayVisitor<decltype(visit)> visitor(dir, length, visit);
        broadphase.rayTest(from, from + dir * length, visitor);
    }
}

RaycastHit ToHit(const RayRecord& r, const Vector3& origin, const Vector3& unit) {
    RaycastHit hit;
    hit.distance = r.distance;
    hit.point = origin + unit * r.distance;
    hit.normal = FromBullet(r.normal).Normalized();
    hit.collider = r.entry->collider;
    return hit;
}

bool CastsNothing(const Vector3& unit, float maxDistance, uint32_t layerMask) {
    return unit == Vector3::Zero() || !(maxDistance > 0) || layerMask == 0;
}

}  // namespace

// Casts a ray in the world; the hits come back nearest first.
std::vector<RaycastHit> PhysicsWorld::Impl::CastRay(const Vector3& origin, const Vector3& direction,
                                                    float maxDistance, uint32_t layerMask,
                                                    bool all) const {
    const Vector3 unit = direction.Normalized();
    if (CastsNothing(unit, maxDistance, layerMask)) return {};
    const btVector3 from = ToBullet(origin);
    const btVector3 dir = ToBullet(unit);
    const btScalar length = std::min(maxDistance, PhysicsWorld::RayLength);
    if (!all) {
        NearestRecord nearest;
        Cast(FewFor(layerMask), *broadphase, from, dir, length, layerMask, nearest);
        if (!nearest.Found()) return {};
        return {ToHit(nearest.Best(), origin, unit)};
    }
    AllRecords found;
    Cast(FewFor(layerMask), *broadphase, from, dir, length, layerMask, found);
    // Nearest first; of two equally near, the collider made first.
    GapSort(found.records, [](const RayRecord& a, const RayRecord& b) {
        return a.distance != b.distance ? a.distance < b.distance
                                        : a.entry->serial < b.entry->serial;
    });
    std::vector<RaycastHit> hits;
    hits.reserve(found.records.size());
    for (const RayRecord& r : found.records) hits.push_back(ToHit(r, origin, unit));
    return hits;
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                           float maxDistance, uint32_t layerMask) {
    _impl->SyncForQueries();
    const uint64_t stamp = _impl->StampOf(layerMask);
    for (const KeptRay& kept : _impl->keptRays) {
        if (!kept.Answers(stamp, origin, direction, maxDistance, layerMask)) continue;
        if (kept.found) hit = kept.hit;
        return kept.found;
    }
    KeptRay& kept = _impl->keptRays[_impl->nextKeptRay];
    _impl->nextKeptRay = (_impl->nextKeptRay + 1) % _impl->keptRays.size();
    kept = KeptRay{stamp, origin, direction, maxDistance, layerMask, false, RaycastHit()};
    const Vector3 unit = direction.Normalized();
    if (CastsNothing(unit, maxDistance, layerMask)) return false;
    NearestRecord nearest;
    Cast(_impl->FewFor(layerMask), *_impl->broadphase, ToBullet(origin), ToBullet(unit),
         std::min(maxDistance, PhysicsWorld::RayLength), layerMask, nearest);
    if (!nearest.Found()) return false;
    kept.found = true;
    kept.hit = ToHit(nearest.Best(), origin, unit);
    hit = kept.hit;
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

}  // namespace platform
