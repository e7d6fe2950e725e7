#pragma once

// The world's pair filter, shared with the benchmark's plain Bullet world so that both test the
// same pairs.

#include <btBulletDynamicsCommon.h>

namespace platform::bullet {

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

}  // namespace platform::bullet
