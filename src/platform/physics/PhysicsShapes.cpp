/*
 * Makes the Bullet shape for a collider and works out its scale and pose from its object.
 * MakeShape builds it unscaled and centred on its own origin, ApplyScaling lays the object's world
 * scale on it, and ColliderFrame gives the pose, which carries the collider's centre offset.
 */
#include <algorithm>
#include <cmath>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/ConvexMeshes.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/SphereCollider.h"

namespace platform::bullet {

std::unique_ptr<btCollisionShape> MakeShape(const Collider& c) {
    switch (c.Kind()) {
        case ShapeKind::GroundPlane:
            // Always level through its own origin; its height and tilt come from the object's
            // transform.
            return std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0);
        case ShapeKind::Box: {
            const Vector3 s = static_cast<const BoxCollider&>(c).Size();
            // Bullet takes half extents: a size of (2, -4, 6) gives (1, 2, 3).
            return std::make_unique<btBoxShape>(
                btVector3(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)) * 0.5f);
        }
        case ShapeKind::Sphere:
            return std::make_unique<btSphereShape>(
                std::fabs(static_cast<const SphereCollider&>(c).Radius()));
        case ShapeKind::Capsule: {
            const auto& capsule = static_cast<const CapsuleCollider&>(c);
            const float radius = std::fabs(capsule.Radius());
            // Bullet's capsule height runs between the centres of the end balls. Height 2 with
            // radius 0.5 gives 1; height 0.6 would give -0.4 and is held at 0, a ball.
            return std::make_unique<btCapsuleShape>(
                radius, std::max(0.0f, std::fabs(capsule.Height()) - 2 * radius));
        }
        case ShapeKind::ConvexMesh: {
            const std::vector<Vector3>* points =
                ConvexMeshes::Find(static_cast<const MeshCollider&>(c).Mesh());
            if (!points) points = ConvexMeshes::Find("Cube");
            auto hull = std::make_unique<btConvexHullShape>();
            // The false puts off working out the bounds until all points are in; recalcLocalAabb
            // then does it once.
            for (const Vector3& p : *points) hull->addPoint(ToBullet(p), false);
            hull->recalcLocalAabb();
            return hull;
        }
    }
    return nullptr;
}

namespace {

// Bullet's scaling for a shape on an object of the given world scale: balls stay round and
// capsules keep round ends, taking the largest of the axes across them.
btVector3 ScalingFor(const ColliderEntry& e, const Vector3& lossy) {
    // Mirrored axes count as positive, and the floor keeps a zero scale from flattening the shape.
    const float x = std::max(std::fabs(lossy.x), MinimumScale);
    const float y = std::max(std::fabs(lossy.y), MinimumScale);
    const float z = std::max(std::fabs(lossy.z), MinimumScale);
    switch (e.collider->Kind()) {
        case ShapeKind::Sphere: {
            const float m = std::max({x, y, z});
            return btVector3(m, m, m);
        }
        case ShapeKind::Capsule: {
            // The capsule stands along y, so a scale of (1, 3, 2) becomes (2, 3, 2); a ball would
            // take 3 on all axes.
            const float r = std::max(x, z);
            return btVector3(r, y, r);
        }
        default:
            return btVector3(x, y, z);
    }
}

}  // namespace

// True only when the shape changed, which tells UpdateGeometry to work out the body's inertia
// again.
bool ApplyScaling(ColliderEntry& e, const Vector3& lossy) {
    if (e.IsPlane()) return false;
    const btVector3 scaling = ScalingFor(e, lossy);
    if (scaling == e.scaling) return false;
    e.shape->setLocalScaling(scaling);
    e.scaling = scaling;
    return true;
}

btTransform ColliderFrame(const Collider& c) {
    const GameObject& o = c.Owner();
    return Pose(o.Rotation(), o.TransformPoint(c.Center()));
}

}  // namespace platform::bullet
