#include "platform/physics/DynamicsWorld.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <algorithm>
#include <new>
#include <utility>

#include "platform/core/GapSort.h"

// The island walks below are Bullet's own when its islands hold moving objects only.
#ifndef STATIC_SIMULATION_ISLAND_OPTIMIZATION
#error "This Bullet puts static objects in its islands: DynamicsWorld::Islands walks otherwise"
#endif

// The page's levels never hold a thousand resting leaves: its build leaves the rebuild out.
#ifndef SNACK_MANY_RESTING
#define SNACK_MANY_RESTING 1
#endif

namespace platform::bullet {

namespace {
// What Bullet's island walks write: no island outside the islands; no companion on any object
// while the islands are found and on their members after, the outsiders' mark on the others.
constexpr int NoIsland = -1;
constexpr int NoCompanion = -1;
constexpr int OutsideIslands = -2;
}  // namespace

// Bullet's island manager, walking the world's movers instead of all its objects. Bullet's walks
// write the same values on a resting object every step, and only its first step changes them:
// the resting objects are walked in their first step only. (Between the two walks Bullet's own
// world leaves no companion on resting objects, this one the outsiders' mark: nothing reads it
// before the second walk writes the mark again.)
class DynamicsWorld::Islands final : public btSimulationIslandManager {
public:
    explicit Islands(DynamicsWorld& world) : _world(world) {}
    void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override;
    void storeIslandActivationState(btCollisionWorld* world) override;

private:
    DynamicsWorld& _world;
};

void DynamicsWorld::Islands::updateActivationState(btCollisionWorld* world,
                                                   btDispatcher* dispatcher) {
    int index = 0;
    for (btCollisionObject* o : _world.Movers()) {
        if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
        o->setCompanionId(NoCompanion);
        o->setHitFraction(1);
    }
    for (btCollisionObject* o : _world._fresh) {
        o->setCompanionId(NoCompanion);
        o->setHitFraction(1);
    }
    initUnionFind(index);
    findUnions(dispatcher, world);
}

void DynamicsWorld::Islands::storeIslandActivationState(btCollisionWorld*) {
    int index = 0;
    for (btCollisionObject* o : _world.Movers()) {
        if (!o->isStaticOrKinematicObject()) {
            o->setIslandTag(getUnionFind().find(index));
            getUnionFind().getElement(index).m_sz = o->getWorldArrayIndex();
            o->setCompanionId(NoCompanion);
            ++index;
        } else {
            o->setIslandTag(NoIsland);
            o->setCompanionId(OutsideIslands);
        }
    }
    for (btCollisionObject* o : _world._fresh) {
        o->setIslandTag(NoIsland);
        o->setCompanionId(OutsideIslands);
    }
    _world._fresh.clear();
}

DynamicsWorld::DynamicsWorld(btDispatcher* dispatcher, btDbvtBroadphase* broadphase,
                             btConstraintSolver* solver, btCollisionConfiguration* configuration)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration),
      _broadphase(broadphase),
      _fixedUpdates(broadphase->m_fupdates) {
    // The world frees its island manager as it made it.
    m_islandManager->~btSimulationIslandManager();
    btAlignedFree(m_islandManager);
    m_islandManager = ::new (btAlignedAlloc(sizeof(Islands), 16)) Islands(*this);
}

void DynamicsWorld::AddResting(btCollisionObject* object, int group, int mask) {
    if (btRigidBody::upcast(object) || !object->isStaticObject()) {
        addCollisionObject(object, group, mask);
        return;
    }
    btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
    object->forceActivationState(ISLAND_SLEEPING);
    _fresh.push_back(object);
}

// Added last, a mover keeps the movers in the world's order. Bodies come this way too.
void DynamicsWorld::addCollisionObject(btCollisionObject* object, int group, int mask) {
    btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
    _movers.push_back(object);
}

void DynamicsWorld::removeCollisionObject(btCollisionObject* object) {
    Forget(object);
    btDiscreteDynamicsWorld::removeCollisionObject(object);
}

void DynamicsWorld::removeRigidBody(btRigidBody* body) {
    Forget(body);
    btDiscreteDynamicsWorld::removeRigidBody(body);
}

void DynamicsWorld::Forget(btCollisionObject* object) {
    auto mover = std::find(_movers.begin(), _movers.end(), object);
    if (mover != _movers.end())
        _movers.erase(mover);
    else
        _fresh.erase(std::remove(_fresh.begin(), _fresh.end(), object), _fresh.end());
    _moversInOrder = false;
}

const std::vector<btCollisionObject*>& DynamicsWorld::Movers() {
    if (!_moversInOrder) {
        platform::GapSort(_movers, [](const btCollisionObject* a, const btCollisionObject* b) {
            return a->getWorldArrayIndex() < b->getWorldArrayIndex();  // no two alike
        });
        _moversInOrder = true;
    }
    return _movers;
}

// A resting object is asleep, and Bullet updates the bounds of awake objects only.
void DynamicsWorld::updateAabbs() {
    if (getForceUpdateAllAabbs()) {
        btDiscreteDynamicsWorld::updateAabbs();
        return;
    }
    for (btCollisionObject* o : Movers())
        if (o->isActive()) updateSingleAabb(o);
}

void DynamicsWorld::computeOverlappingPairs() {
    _broadphase->m_fupdates = _broadphase->m_sets[1].m_leaves < ManyFixedLeaves ? _fixedUpdates : 0;
    btDiscreteDynamicsWorld::computeOverlappingPairs();
    BalanceFixedTree();
}

// Bullet adds each new leaf where it lies nearest: items laid one after another along the track
// grow one long branch, and every look into the tree walks down it. Over ManyFixedLeaves the tree
// is built again from the top once many leaves have come since it last was.
void DynamicsWorld::BalanceFixedTree() {
#if SNACK_MANY_RESTING
    btDbvt& fixed = _broadphase->m_sets[1];
    _leavesAtBalance = std::min(_leavesAtBalance, fixed.m_leaves);
    if (fixed.m_leaves < ManyFixedLeaves) return;
    if (fixed.m_leaves - _leavesAtBalance < std::max(MinLeavesToBalance, fixed.m_leaves / 16))
        return;
    BalanceTree(fixed);
    _leavesAtBalance = fixed.m_leaves;
    ++_balances;
#endif
}

#if SNACK_MANY_RESTING
namespace {

// A leaf whose box Bullet can measure: the ground's plane reaches 1e18 every way.
bool Bounded(const btDbvtVolume& box) {
    constexpr btScalar Reach = 1e6f;
    const btVector3 lengths = box.Maxs() - box.Mins();
    return lengths.x() < Reach && lengths.y() < Reach && lengths.z() < Reach;
}

struct BoundlessLeaves : btDbvt::ICollide {
    void Process(const btDbvtNode* leaf) override {
        if (!Bounded(leaf->volume)) found.push_back(const_cast<btDbvtNode*>(leaf));
    }
    std::vector<btDbvtNode*> found;
};

}  // namespace
#endif

// Bullet's top-down build pairs the last few leaves of each branch by the size of their joint
// box: with a boundless leaf every such size is infinite, none is the least, and the build reads
// outside its array. Those leaves wait outside the build and go back in after it.
void DynamicsWorld::BalanceTree(btDbvt& tree) {
#if SNACK_MANY_RESTING
    BoundlessLeaves boundless;
    btDbvt::enumLeaves(tree.m_root, boundless);
    std::vector<std::pair<btDbvtProxy*, btDbvtVolume>> aside;
    for (btDbvtNode* leaf : boundless.found) {
        aside.emplace_back(static_cast<btDbvtProxy*>(leaf->data), leaf->volume);
        tree.remove(leaf);
    }
    tree.optimizeTopDown();
    for (const auto& [proxy, volume] : aside) proxy->leaf = tree.insert(volume, proxy);
#else
    (void)tree;
#endif
}

void DynamicsWorld::saveKinematicState(btScalar timeStep) {
    for (btCollisionObject* o : Movers()) {
        btRigidBody* body = btRigidBody::upcast(o);
        if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
            body->saveKinematicState(timeStep);
    }
}

}  // namespace platform::bullet
