#pragma once

// The engine's broadphase: Bullet's tree broadphase, which finds the pairs it finds, in the same
// order, and keeps the same counts, without walking through thousands of resting food items each
// time a solid static item moves among them.

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <vector>

#include "platform/physics/PairFilter.h"

// The page's levels hold a few hundred items at most: its build keeps Bullet's broadphase as it is.
#ifndef SNACK_MANY_RESTING
#define SNACK_MANY_RESTING 1
#endif

namespace platform::bullet {

// A solid object that never moves on its own (static or kinematic, with contact response) pairs
// with no other such object: the world's pair filter refuses those pairs. When one moves, Bullet
// still walks its tree of resting objects for every one its box overlaps, offers each pair to
// the filter, and counts it among the pairs it looked at. That count decides only how many old
// pairs Bullet looks at again at the end of the step, all of them once it reaches their number:
// so the walk stops counting there. The pairs that can be taken, those with objects that move on
// their own or with triggers, are kept in a short list and offered in the order the walk would
// have met them.
//
// It filters pairs with the world's filter, MovingPairsOnly, which all of this rests on. An
// object's flags stay as they were when it joined the broadphase: the engine changes them only
// while the object is out of the world.
class RestingBroadphase final : public btDbvtBroadphase {
public:
    RestingBroadphase();
    RestingBroadphase(const RestingBroadphase&) = delete;
    RestingBroadphase& operator=(const RestingBroadphase&) = delete;

    // Static or kinematic, with contact response: no pair of two such is ever taken.
    static bool Solid(const btBroadphaseProxy& proxy);

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                   int shapeType, void* userPtr, int collisionFilterGroup,
                                   int collisionFilterMask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;

private:
    void OfferFixed(btDbvtProxy& moved);  // the pairs with the tree of objects that stay put
    int CountSolidFixed(const btDbvtVolume& box, int enough);

    MovingPairsOnly _filter;
    std::vector<btDbvtProxy*> _others;  // those that are not Solid, in no order
    std::vector<btDbvtProxy*> _met;     // room for the others a move meets
    std::vector<const btDbvtNode*> _stack;
};

}  // namespace platform::bullet
