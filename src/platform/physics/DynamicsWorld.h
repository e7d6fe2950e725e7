#pragma once

// The engine's Bullet world: Bullet's discrete dynamics world, told which of its objects rest.

#include <btBulletDynamicsCommon.h>

#include <vector>

namespace platform::bullet {

// Every step Bullet walks all its collision objects four times (bounds, kinematic state, and
// twice for the islands). A resting object, static and asleep, comes out of each walk as it went
// in, so this world walks only the others, in Bullet's own order: what it computes is what
// Bullet's world computes, bit for bit, with thousands of resting food items left alone.
// A resting object stays static and asleep until it is removed; nothing in the engine wakes a
// static object.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    // With more leaves than this in the broadphase's tree of objects that stay put, each step
    // reworks that tree by one pass instead of one per hundred leaves: the steps after thousands
    // of items came spent most of their time there. A level lays 51 rows of at most 3 items
    // beside its track's own colliders, about 110 in that tree at most (113 over 600 levels
    // played), and below this Bullet's rule stands as it is.
    static constexpr int ManyFixedLeaves = 1000;
    // Over that, the tree is built again, balanced, after a step that brings it this many leaves
    // or a sixteenth more than it held when last built, whichever is more (natively: the page's
    // levels never come near, and its build leaves the rebuild out, page bytes being dear).
    static constexpr int MinLeavesToBalance = 64;

    DynamicsWorld(btDispatcher* dispatcher, btDbvtBroadphase* broadphase,
                  btConstraintSolver* solver, btCollisionConfiguration* configuration);
    DynamicsWorld(const DynamicsWorld&) = delete;
    DynamicsWorld& operator=(const DynamicsWorld&) = delete;

    // Builds a broadphase tree again from the top, balanced; its leaves stay as they are.
    static void BalanceTree(btDbvt& tree);

    void AddResting(btCollisionObject* object, int group, int mask);  // static; put to sleep
    size_t MoverCount() const { return _movers.size(); }              // objects walked each step
    int Balances() const { return _balances; }  // times the fixed tree was built again

    void addCollisionObject(btCollisionObject* object, int group, int mask) override;
    void removeCollisionObject(btCollisionObject* object) override;
    void removeRigidBody(btRigidBody* body) override;
    void updateAabbs() override;
    void computeOverlappingPairs() override;

protected:
    void saveKinematicState(btScalar timeStep) override;

private:
    class Islands;

    const std::vector<btCollisionObject*>& Movers();  // in the world's order
    void Forget(btCollisionObject* object);
    void BalanceFixedTree();  // over ManyFixedLeaves, once many have come

    btDbvtBroadphase* _broadphase;
    int _fixedUpdates;                          // Bullet's share of the fixed tree reworked a step
    [[maybe_unused]] int _leavesAtBalance = 0;  // the fixed tree's fewest leaves since built
    int _balances = 0;
    std::vector<btCollisionObject*> _movers;  // every object not resting
    bool _moversInOrder = true;               // a removal may swap the last object into a gap
    std::vector<btCollisionObject*> _fresh;   // resting, not yet through a step's islands
};

}  // namespace platform::bullet
