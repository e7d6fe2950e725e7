/*
 * Keeps the indexes by z in step with moving objects. ZMoved wakes the object's resting components
 * and queues the object if an index by z holds one of its components; NearZ has PlaceMoved work
 * off that queue before it looks.
 */
#include "platform/core/Scene.h"

#include <cmath>

namespace platform {

void Scene::ZMoved(GameObject& object) {
    bool resting = false;
    for (const auto& c : object._components)
        if (c->_updatesResting) {
            resting = true;
            WakeUpdates(*c);
        }
    if (resting && !KeptByZ(object)) return;  // watched only for its resting components
    object._zMoved = true;
    _zMoved.push_back(&object);
}

void Scene::PlaceMoved() const {
    // The queue is shared, so all indexes take it before it is cleared; a type left out would lose
    // these moves.
    for (auto& [type, index] : _byType)
        if (index.byZ) index.byZ->PlaceMoved(_zMoved);
    for (GameObject* o : _zMoved) o->_zMoved = false;
    _zMoved.clear();
}

ZStretches& Scene::ZIndex(TypeIndex& index) const {
    if (!index.byZ) {
        index.byZ = std::make_unique<ZStretches>(index.items);
        for (Component* c : index.items) c->_owner->_zWatched = true;
    }
    return *index.byZ;
}

std::vector<Component*> Scene::NearZ(TypeIndex& index, float zMin, float zMax) const {
    ZStretches& byZ = ZIndex(index);
    // Without finite bounds the whole type is returned, and the queue waits.
    if (!std::isfinite(zMin) || !std::isfinite(zMax)) return index.items;
    PlaceMoved();
    return byZ.Near(zMin, zMax);
}

bool Scene::KeptByZ(const GameObject& object) const {
    for (auto& [type, index] : _byType) {
        if (!index.byZ) continue;
        for (const auto& c : object._components)
            if (index.Takes(*c)) return true;
    }
    return false;
}

}  // namespace platform
