#include "platform/physics/RestingBroadphase.h"

#if SNACK_MANY_RESTING

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

#include <algorithm>

namespace platform::bullet {

namespace {

// Bullet's lists of the objects in each stage, kept as Bullet keeps them.
void ListAppend(btDbvtProxy* item, btDbvtProxy*& list) {
    item->links[0] = nullptr;
    item->links[1] = list;
    if (list) list->links[0] = item;
    list = item;
}

void ListRemove(btDbvtProxy* item, btDbvtProxy*& list) {
    if (item->links[0])
        item->links[0]->links[1] = item->links[1];
    else
        list = item->links[1];
    if (item->links[1]) item->links[1]->links[0] = item->links[0];
}

// Every pair the walk meets is offered, and counted.
struct OfferPairs : btDbvt::ICollide {
    explicit OfferPairs(btDbvtBroadphase& b) : broadphase(b) {}
    void Process(const btDbvtNode* a, const btDbvtNode* b) override {
        if (a == b) return;
        broadphase.m_paircache->addOverlappingPair(static_cast<btDbvtProxy*>(a->data),
                                                   static_cast<btDbvtProxy*>(b->data));
        ++broadphase.m_newpairs;
    }
    btDbvtBroadphase& broadphase;
};

// Whether the walk from the root, which goes down the second child first, meets a before b.
bool MetBefore(const btDbvtNode* a, const btDbvtNode* b) {
    auto depth = [](const btDbvtNode* n) {
        int d = 0;
        for (; n->parent; n = n->parent) ++d;
        return d;
    };
    int da = depth(a), db = depth(b);
    for (; da > db; --da) a = a->parent;
    for (; db > da; --db) b = b->parent;
    if (a == b) return false;  // one holds the other: leaves never do
    while (a->parent != b->parent) {
        a = a->parent;
        b = b->parent;
    }
    return a == a->parent->childs[1];
}

}  // namespace

RestingBroadphase::RestingBroadphase() {
    m_paircache->setOverlapFilterCallback(&_filter);
}

bool RestingBroadphase::Solid(const btBroadphaseProxy& proxy) {
    const auto* object = static_cast<const btCollisionObject*>(proxy.m_clientObject);
    return object->hasContactResponse() && object->isStaticOrKinematicObject();
}

btBroadphaseProxy* RestingBroadphase::createProxy(const btVector3& aabbMin,
                                                  const btVector3& aabbMax, int shapeType,
                                                  void* userPtr, int collisionFilterGroup,
                                                  int collisionFilterMask,
                                                  btDispatcher* dispatcher) {
    btBroadphaseProxy* proxy =
        btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup,
                                      collisionFilterMask, dispatcher);
    if (!Solid(*proxy)) _others.push_back(static_cast<btDbvtProxy*>(proxy));
    return proxy;
}

void RestingBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    const auto at = std::find(_others.begin(), _others.end(), proxy);
    if (at != _others.end()) {
        *at = _others.back();
        _others.pop_back();
    }
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

// Bullet's own move of a proxy, step for step; only the look into the fixed tree differs.
void RestingBroadphase::setAabb(btBroadphaseProxy* absproxy, const btVector3& aabbMin,
                                const btVector3& aabbMax, btDispatcher* dispatcher) {
    if (!Solid(*absproxy)) {
        btDbvtBroadphase::setAabb(absproxy, aabbMin, aabbMax, dispatcher);
        return;
    }
    auto* proxy = static_cast<btDbvtProxy*>(absproxy);
    ATTRIBUTE_ALIGNED16(btDbvtVolume) aabb = btDbvtVolume::FromMM(aabbMin, aabbMax);
    bool docollide = false;
    if (proxy->stage == STAGECOUNT) {  // fixed to dynamic
        m_sets[1].remove(proxy->leaf);
        proxy->leaf = m_sets[0].insert(aabb, proxy);
        docollide = true;
    } else {
        ++m_updates_call;
        if (Intersect(proxy->leaf->volume, aabb)) {  // moving
            const btVector3 delta = aabbMin - proxy->m_aabbMin;
            btVector3 velocity(((proxy->m_aabbMax - proxy->m_aabbMin) / 2) * m_prediction);
            if (delta[0] < 0) velocity[0] = -velocity[0];
            if (delta[1] < 0) velocity[1] = -velocity[1];
            if (delta[2] < 0) velocity[2] = -velocity[2];
            if (m_sets[0].update(proxy->leaf, aabb, velocity, gDbvtMargin)) {
                ++m_updates_done;
                docollide = true;
            }
        } else {  // teleporting
            m_sets[0].update(proxy->leaf, aabb);
            ++m_updates_done;
            docollide = true;
        }
    }
    ListRemove(proxy, m_stageRoots[proxy->stage]);
    proxy->m_aabbMin = aabbMin;
    proxy->m_aabbMax = aabbMax;
    proxy->stage = m_stageCurrent;
    ListAppend(proxy, m_stageRoots[m_stageCurrent]);
    if (!docollide) return;
    m_needcleanup = true;
    if (m_deferedcollide) return;
    OfferFixed(*proxy);
    OfferPairs offer(*this);
    m_sets[0].collideTTpersistentStack(m_sets[0].m_root, proxy->leaf, offer);
}

// The others the walk would meet are offered in its order. Each solid object it would meet
// counts one, and the count is needed only up to the pairs held less those counted so far: each
// pair held at the step's end beyond those came with a count of its own.
void RestingBroadphase::OfferFixed(btDbvtProxy& moved) {
    const btDbvtVolume& box = moved.leaf->volume;
    _met.clear();
    for (btDbvtProxy* other : _others)
        if (other->stage == STAGECOUNT && Intersect(other->leaf->volume, box))
            _met.push_back(other);
    std::sort(_met.begin(), _met.end(), [](const btDbvtProxy* a, const btDbvtProxy* b) {
        return MetBefore(a->leaf, b->leaf);
    });
    OfferPairs offer(*this);
    for (const btDbvtProxy* other : _met) offer.Process(other->leaf, moved.leaf);
    const int enough = m_paircache->getNumOverlappingPairs() - m_newpairs;
    if (enough > 0) m_newpairs += CountSolidFixed(box, enough);
}

int RestingBroadphase::CountSolidFixed(const btDbvtVolume& box, int enough) {
    int count = 0;
    _stack.clear();
    if (m_sets[1].m_root) _stack.push_back(m_sets[1].m_root);
    while (!_stack.empty() && count < enough) {
        const btDbvtNode* node = _stack.back();
        _stack.pop_back();
        if (!Intersect(node->volume, box)) continue;
        if (node->isinternal()) {
            _stack.push_back(node->childs[0]);
            _stack.push_back(node->childs[1]);
        } else if (Solid(*static_cast<const btDbvtProxy*>(node->data))) {
            ++count;
        }
    }
    return count;
}

}  // namespace platform::bullet

#endif
