#include "platform/core/Scene.h"

#include <algorithm>
#include <unordered_set>

namespace platform {

Scene::Scene(std::string name) : _name(std::move(name)) {}

Scene::~Scene() {
    _routines.StopAll();
    // Children before parents, so that no component outlives the object above it.
    while (!_objects.empty()) _objects.pop_back();
    _parts.clear();  // after the objects: a collider going tells its world
}

GameObject* Scene::NewObject(const std::string& name, GameObject* parent, bool isTemplate) {
    _objects.push_back(std::make_unique<GameObject>(*this, name, isTemplate));
    GameObject* object = _objects.back().get();
    object->_madeOrder = ++_made;
    object->_parent = parent;
    if (parent)
        parent->_children.push_back(object);
    else
        (isTemplate ? _templateRoots : _roots).push_back(object);
    object->RefreshActive();
    return object;
}

GameObject* Scene::CreateObject(const std::string& name, GameObject* parent) {
    return NewObject(name, parent, parent ? parent->IsTemplate() : false);
}

GameObject* Scene::CreateTemplate(const std::string& name, GameObject* parent) {
    return NewObject(name, parent, true);
}

void Scene::Attach(Component& component) {
    component._joinOrder = ++_joined;
    _components.push_back(&component);
    _firstFrameList.push_back(&component);
    if (component._hooks & Component::HasUpdate) _updateList.push_back(&component);
    if (component._hooks & Component::HasPhysicsStep) _physicsStepList.push_back(&component);
    if (component._hooks & Component::HasLateUpdate) _lateUpdateList.push_back(&component);
    for (auto& [type, index] : _byType) {
        if (!index.Takes(component)) continue;
        index.items.push_back(&component);
        if (index.byZ) {
            index.byZ->Join(component);
            component._owner->_zWatched = true;
        }
    }
    _pendingCreated.push_back(&component);
    // Added at run time: created at once, unless it is part of a copy still being built.
    if (_constructed && _batchDepth == 0) FinishConstruction();
}

void Scene::FinishConstruction() {
    _constructed = true;
    std::vector<Component*> pending;
    pending.swap(_pendingCreated);
    for (Component* c : pending) {
        if (c->_created) continue;
        c->_created = true;
        c->Created();
    }
}

void Scene::Destroy(GameObject& object) {
    if (object._destroying) return;
    std::vector<GameObject*> tree;
    Collect(object, tree);
    for (GameObject* o : tree) o->MarkDestroying();
    _pendingDestroy.push_back(&object);
}

void Scene::DestroyComponent(Component& component) {
    if (std::find(_pendingComponentDestroy.begin(), _pendingComponentDestroy.end(), &component) ==
        _pendingComponentDestroy.end())
        _pendingComponentDestroy.push_back(&component);
}

void Scene::Collect(GameObject& object, std::vector<GameObject*>& out) const {
    out.push_back(&object);
    for (GameObject* child : object._children) Collect(*child, out);
}

void Scene::FlushDestroys() {
    if (_pendingComponentDestroy.empty() && _pendingDestroy.empty()) {
        _routines.EndRoutinesOfDeadOwners();
        return;
    }
    // Everything that goes is gathered first and taken out of the lists in one pass each, so
    // that a frame in which a few items go does not cost a search through thousands.
    std::unordered_set<const Component*> goneComponents;
    std::vector<std::unique_ptr<Component>> goneSingles;
    while (!_pendingComponentDestroy.empty()) {
        std::vector<Component*> batch;
        batch.swap(_pendingComponentDestroy);
        for (Component* c : batch) {
            GameObject& owner = *c->_owner;
            if (owner._destroying || goneComponents.count(c)) continue;  // goes with its object
            c->Destroyed();
            if (c->_updatesResting) --owner._restingUpdates;
            goneComponents.insert(c);
            auto own =
                std::find_if(owner._components.begin(), owner._components.end(),
                             [c](const std::unique_ptr<Component>& u) { return u.get() == c; });
            if (own != owner._components.end()) {
                goneSingles.push_back(std::move(*own));
                owner._components.erase(own);
            }
        }
    }
    bool objectsGo = false;
    std::vector<uint64_t> goneObjects;  // their places in the order objects were made
    while (!_pendingDestroy.empty()) {
        std::vector<GameObject*> batch;
        batch.swap(_pendingDestroy);
        for (GameObject* root : batch) {
            std::vector<GameObject*> tree;
            Collect(*root, tree);
            for (GameObject* o : tree)
                for (auto& c : o->_components) c->Destroyed();
            std::vector<GameObject*>& siblings = root->_parent       ? root->_parent->_children
                                                 : root->_isTemplate ? _templateRoots
                                                                     : _roots;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), root), siblings.end());
            for (GameObject* o : tree) {
                o->_gone = true;
                goneObjects.push_back(o->_madeOrder);
                for (auto& c : o->_components) goneComponents.insert(c.get());
            }
            objectsGo = true;
        }
    }
    // Every list is in join order: the gone ones are found by bisection, and each list closes
    // up once behind the first of them, so a flush costs no lookup per component staying.
    std::vector<uint64_t> goneOrder;
    goneOrder.reserve(goneComponents.size());
    for (const Component* c : goneComponents)
        if (c->_joinOrder != 0) goneOrder.push_back(c->_joinOrder);
    std::sort(goneOrder.begin(), goneOrder.end());
    for (std::vector<Component*>* list :
         {&_components, &_updateList, &_physicsStepList, &_lateUpdateList, &_firstFrameList})
        EraseGone(*list, goneOrder);
    for (auto& [type, index] : _byType) {
        EraseGone(index.items, goneOrder);
        if (index.byZ)
            for (const Component* c : goneComponents) index.byZ->Leave(*c);
    }
    goneSingles.clear();
    if (objectsGo) {
        _zMoved.erase(std::remove_if(_zMoved.begin(), _zMoved.end(),
                                     [](const GameObject* o) { return o->_gone; }),
                      _zMoved.end());
        // The objects are in the order they were made, as the components' lists are in join
        // order: the gone ones are found by bisection and the list closes up once, without a
        // look at each object that stays.
        std::sort(goneObjects.begin(), goneObjects.end());
        auto byOrder = [](const std::unique_ptr<GameObject>& o, uint64_t order) {
            return o->_madeOrder < order;
        };
        std::vector<std::unique_ptr<GameObject>> doomed;
        doomed.reserve(goneObjects.size());
        auto keep = _objects.end();    // where the next object that stays goes, once one has gone
        auto next = _objects.begin();  // the first object not yet kept or dropped
        for (const uint64_t order : goneObjects) {
            const auto at = std::lower_bound(next, _objects.end(), order, byOrder);
            if (at == _objects.end()) break;
            if ((*at)->_madeOrder != order) continue;
            doomed.push_back(std::move(*at));
            keep = keep == _objects.end() ? at : std::move(next, at, keep);
            next = at + 1;
        }
        if (keep != _objects.end())
            _objects.erase(std::move(next, _objects.end(), keep), _objects.end());
        // Children were made after their parents: going backwards frees them first, so that no
        // component outlives the object above it.
        while (!doomed.empty()) doomed.pop_back();
    }
    _routines.EndRoutinesOfDeadOwners();
}

void Scene::EraseGone(std::vector<Component*>& list, const std::vector<uint64_t>& goneOrder) {
    auto byOrder = [](const Component* c, uint64_t order) { return c->_joinOrder < order; };
    auto keep = list.end();    // where the next component that stays goes, once one has gone
    auto next = list.begin();  // the first component not yet kept or dropped
    for (const uint64_t order : goneOrder) {
        const auto at = std::lower_bound(next, list.end(), order, byOrder);
        if (at == list.end()) break;
        if ((*at)->_joinOrder != order) continue;  // not in this list
        keep = keep == list.end() ? at : std::move(next, at, keep);
        next = at + 1;
    }
    if (keep != list.end()) list.erase(std::move(next, list.end(), keep), list.end());
}

GameObject* Scene::Find(const std::string& path) const {
    auto findIn = [](const std::vector<GameObject*>& level, const std::string& name) {
        for (GameObject* o : level)
            if (o->Name() == name) return o;
        return static_cast<GameObject*>(nullptr);
    };
    for (const std::vector<GameObject*>* roots : {&_roots, &_templateRoots}) {
        GameObject* current = nullptr;
        size_t start = 0;
        bool failed = false;
        while (start <= path.size()) {
            const size_t slash = path.find('/', start);
            const std::string name =
                path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            current = findIn(current ? current->Children() : *roots, name);
            if (!current) {
                failed = true;
                break;
            }
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        if (!failed && current) return current;
    }
    return nullptr;
}

template <class Hook>
void Scene::RunHook(const std::vector<Component*>& list, Hook hook) {
    const size_t count = list.size();  // components that join during the loop wait a frame
    for (size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        if (!c->_started || !c->_enabled) continue;
        const GameObject& owner = *c->_owner;
        if (owner._destroying || !owner.ActiveInHierarchy()) continue;
        hook(*c);
    }
}

void Scene::RunFirstFrames() {
    for (const auto& [key, part] : _parts) part->FrameBegins();
    const size_t count = _firstFrameList.size();
    bool prune = false;
    for (size_t i = 0; i < count; ++i) {
        Component* c = _firstFrameList[i];
        if (c->_started) {
            prune = true;
            continue;
        }
        if (!c->_created || !c->_enabled) continue;
        const GameObject& owner = *c->_owner;
        if (owner._destroying || !owner.ActiveInHierarchy()) continue;
        c->_started = true;
        prune = true;
        c->FirstFrame();
    }
    if (prune)
        _firstFrameList.erase(std::remove_if(_firstFrameList.begin(), _firstFrameList.end(),
                                             [](const Component* c) { return c->_started; }),
                              _firstFrameList.end());
}

void Scene::RunPhysicsStepHooks() {
    RunHook(_physicsStepList, [](Component& c) { c.PhysicsStep(); });
}

void Scene::AddPart(const void* key, std::unique_ptr<ScenePart> part) {
    _parts.emplace_back(key, std::move(part));
}

void Scene::AnnounceAgain() {
    for (const std::unique_ptr<GameObject>& object : _objects) {
        if (object->IsDestroying()) continue;
        for (const std::unique_ptr<Component>& component : object->Components())
            component->Attached();
    }
}

ScenePart* Scene::FindPart(const void* key) const {
    for (const auto& [partKey, part] : _parts)
        if (partKey == key) return part.get();
    return nullptr;
}

void Scene::RunLateUpdates() {
    RunHook(_lateUpdateList, [](Component& c) { c.LateUpdate(); });
}

}  // namespace platform
