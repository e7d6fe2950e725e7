#include <algorithm>
#include <iterator>

#include "platform/physics/PhysicsWorldImpl.h"

namespace platform {

using namespace bullet;

// Detach calls this whenever a collider leaves its place, so one put back while still touching
// counts as a new contact. remove_if keeps the order of the rest, which UpdateTouching needs
// sorted.
void PhysicsWorld::Impl::Forget(const ColliderEntry& e) {
    touching.erase(
        std::remove_if(touching.begin(), touching.end(), [&e](const Pair& p) { return p.Has(&e); }),
        touching.end());
}

// The user index tells which kind of entry the user pointer holds. A lone member is the body's
// whole shape, so its child index is not looked at. In a compound the index is the member's place
// in `members`, as Rebuild adds them in that order; an index out of range gives null, which
// TouchingPairs skips.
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
    // Colliders without a body both hold null here, so equal pointers mean one body only when they
    // are not null.
    if (&a == &b || (a.body && a.body == b.body)) return false;
    if (a.trigger || b.trigger) return a.trigger != b.trigger;
    auto dynamic = [](const ColliderEntry& e) {
        return e.home == Home::Member && !e.body->kinematic;
    };
    return dynamic(a) || dynamic(b);
}

// Into `pairs`, emptied first: the world hands in the room the last step's pairs were kept in.
void PhysicsWorld::Impl::TouchingPairs(std::vector<Pair>& pairs) const {
    pairs.clear();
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
}

// Bounds as the world has them now. A lone member's offset is already in its body's frame, while a
// compound's members each need their child transform on top. An entry that is out of the world has
// no body and must not be passed in.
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
    if (b.IsPlane()) return StillNear(b, a);
    btVector3 minB, maxB;
    WorldAabb(b, minB, maxB);
    if (a.IsPlane()) {
        const btTransform& plane = a.object->getWorldTransform();
        const btVector3 normal = plane.getBasis().getColumn(1);
        const btVector3 centre = (minB + maxB) * 0.5f;
        const btVector3 half = (maxB - minB) * 0.5f;
        // The second term is how far the box reaches along the normal. Over level ground at y = 0,
        // a centre at 0.6 with half height 0.5 leaves a gap of 0.1; a box sunk into the plane
        // gives a negative gap and counts as near.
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
    std::vector<Pair>& now = touchingBefore;
    TouchingPairs(now);
    std::vector<Pair> began;
    std::set_difference(now.begin(), now.end(), touching.begin(), touching.end(),
                        std::back_inserter(began));
    for (const Pair& p : touching)
        if (!std::binary_search(now.begin(), now.end(), p) && StillNear(*p.a, *p.b))
            now.push_back(p);
    std::sort(now.begin(), now.end());
    touching.swap(now);
    return began;
}

void PhysicsWorld::Impl::Deliver(const std::vector<Pair>& began) {
    auto deliver = [](GameObject& target, auto hook) {
        for (size_t i = 0; i < target.Components().size(); ++i) {
            // Checked before every hook, since one component may destroy or switch off the object,
            // and those after it must then hear nothing.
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
    // Both sides are told, each given the other's collider, so a trigger's object and the object
    // that entered it both get TriggerEntered.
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

}  // namespace platform
