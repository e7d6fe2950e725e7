#include "platform/core/Scene.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>
#include <variant>

#include "platform/physics/PhysicsWorld.h"
#include "platform/scenefile/ComponentRegistry.h"

namespace platform {

namespace {

using TapeValue = std::variant<float, int, bool, std::string, Vector2, Vector3, Quaternion, Color,
                               Object*, size_t>;

// Records a component's field values in field-list order.
class TapeRecorder : public FieldVisitor {
public:
    explicit TapeRecorder(std::vector<TapeValue>& tape) : _tape(tape) {}
    void Visit(const char*, float& v) override { _tape.emplace_back(v); }
    void Visit(const char*, int& v) override { _tape.emplace_back(v); }
    void Visit(const char*, bool& v) override { _tape.emplace_back(v); }
    void Visit(const char*, std::string& v) override { _tape.emplace_back(v); }
    void Visit(const char*, Vector2& v) override { _tape.emplace_back(v); }
    void Visit(const char*, Vector3& v) override { _tape.emplace_back(v); }
    void Visit(const char*, Quaternion& v) override { _tape.emplace_back(v); }
    void Visit(const char*, Color& v) override { _tape.emplace_back(v); }
    void VisitEnum(const char*, int& v, const EnumNames&) override { _tape.emplace_back(v); }
    void VisitRef(const char*, RefSlot& r) override { _tape.emplace_back(r.Target()); }
    void VisitRecord(const char*, Record& r) override { r.Fields(*this); }
    void VisitArray(const char*, ArraySlot& a) override {
        _tape.emplace_back(a.Size());
        for (size_t i = 0; i < a.Size(); ++i) a.VisitElement(*this, i);
    }

private:
    std::vector<TapeValue>& _tape;
};

// Plays recorded values into a fresh component of the same type, redirecting references.
class TapePlayer : public FieldVisitor {
public:
    TapePlayer(const std::vector<TapeValue>& tape,
               const std::vector<std::pair<const Object*, Object*>>& map)
        : _tape(tape), _map(map) {}
    void Visit(const char*, float& v) override { v = Next<float>(); }
    void Visit(const char*, int& v) override { v = Next<int>(); }
    void Visit(const char*, bool& v) override { v = Next<bool>(); }
    void Visit(const char*, std::string& v) override { v = Next<std::string>(); }
    void Visit(const char*, Vector2& v) override { v = Next<Vector2>(); }
    void Visit(const char*, Vector3& v) override { v = Next<Vector3>(); }
    void Visit(const char*, Quaternion& v) override { v = Next<Quaternion>(); }
    void Visit(const char*, Color& v) override { v = Next<Color>(); }
    void VisitEnum(const char*, int& v, const EnumNames&) override { v = Next<int>(); }
    void VisitRef(const char*, RefSlot& r) override { r.PointAt(Redirect(Next<Object*>())); }
    void VisitRecord(const char*, Record& r) override { r.Fields(*this); }
    void VisitArray(const char*, ArraySlot& a) override {
        a.Resize(Next<size_t>());
        for (size_t i = 0; i < a.Size(); ++i) a.VisitElement(*this, i);
    }

private:
    template <class T>
    T Next() {
        return std::get<T>(_tape.at(_index++));
    }
    Object* Redirect(Object* target) const {
        for (const auto& [from, to] : _map)
            if (from == target) return to;
        return target;
    }

    const std::vector<TapeValue>& _tape;
    const std::vector<std::pair<const Object*, Object*>>& _map;
    size_t _index = 0;
};

}  // namespace

Scene::Scene(std::string name)
    : _name(std::move(name)), _physics(std::make_unique<PhysicsWorld>()) {}

Scene::~Scene() {
    _routines.StopAll();
    // Children before parents, so that no component outlives the object above it.
    while (!_objects.empty()) _objects.pop_back();
    _physics.reset();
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
            index.byZ->unplaced.push_back(&component);
            component._owner->_zWatched = true;
        }
    }
    _pendingCreated.push_back(&component);
    // Added at run time: created at once, unless it is part of a copy still being built.
    if (_constructed && _batchDepth == 0) FinishConstruction();
}

bool Scene::TypeIndex::Takes(Component& c) {
    const std::type_info* kind = &typeid(c);
    for (const auto& [seen, takes] : byClass)
        if (seen == kind) return takes;
    const bool takes = matches(&c);
    byClass.emplace_back(kind, takes);
    return takes;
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

GameObject* Scene::CloneTree(const GameObject& source, GameObject* parent,
                             std::vector<std::pair<const Object*, Object*>>& map,
                             std::vector<std::pair<Component*, Component*>>& components) {
    GameObject* copy = NewObject(source._name, parent, false);
    copy->_tag = source._tag;
    copy->_layer = source._layer;
    copy->_active = source._active;
    copy->RefreshActive();
    copy->_localPosition = source._localPosition;
    copy->_localRotation = source._localRotation;
    copy->_localScale = source._localScale;
    map.emplace_back(&source, copy);
    for (const auto& c : source._components) {
        std::unique_ptr<Component> fresh = ComponentRegistry::CreateLike(*c);
        fresh->_enabled = c->_enabled;
        Component* raw = copy->AddComponent(std::move(fresh));
        map.emplace_back(c.get(), raw);
        components.emplace_back(c.get(), raw);
    }
    for (const GameObject* child : source._children) CloneTree(*child, copy, map, components);
    return copy;
}

GameObject* Scene::Instantiate(const GameObject& source) {
    ++_batchDepth;
    GameObject* copy = CopyWithFields(source);
    --_batchDepth;
    if (_constructed && _batchDepth == 0) FinishConstruction();
    return copy;
}

GameObject* Scene::Instantiate(const GameObject& source, const Vector3& position,
                               const Quaternion& rotation) {
    ++_batchDepth;
    GameObject* copy = CopyWithFields(source);
    copy->SetPosition(position);
    copy->SetRotation(rotation);
    --_batchDepth;
    if (_constructed && _batchDepth == 0) FinishConstruction();
    return copy;
}

GameObject* Scene::CopyWithFields(const GameObject& source) {
    std::vector<std::pair<const Object*, Object*>> map;
    std::vector<std::pair<Component*, Component*>> components;
    GameObject* copy = CloneTree(source, nullptr, map, components);
    // A copy of a child keeps its place in the world, without its parent.
    if (source._parent) {
        copy->_localPosition = source.Position();
        copy->_localRotation = source.Rotation();
        copy->_localScale = source.LossyScale();
        copy->Touch();
    }
    for (auto& [from, to] : components) {
        std::vector<TapeValue> tape;
        TapeRecorder recorder(tape);
        from->Fields(recorder);
        TapePlayer player(tape, map);
        to->Fields(player);
    }
    return copy;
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
            for (const Component* c : goneComponents) Unplace(*index.byZ, *c);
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

namespace {

constexpr float StretchLength = 2;                                 // of z, in world units
constexpr int64_t Anywhere = std::numeric_limits<int64_t>::min();  // an object off every stretch

int64_t StretchAt(float z) {
    if (!std::isfinite(z)) return Anywhere;
    return static_cast<int64_t>(std::floor(std::clamp(z, -1e15f, 1e15f) / StretchLength));
}

}  // namespace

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

bool Scene::ByJoinOrder(const ZStretches::Member& a, const ZStretches::Member& b) {
    return a.joinOrder < b.joinOrder;
}

void Scene::Enlist(std::vector<ZStretches::Member>& stretch, Component& c) {
    const ZStretches::Member member{c._joinOrder, &c};
    stretch.insert(std::upper_bound(stretch.begin(), stretch.end(), member, ByJoinOrder), member);
}

void Scene::Unlist(std::vector<ZStretches::Member>& stretch, const Component& c) {
    stretch.erase(std::find_if(stretch.begin(), stretch.end(),
                               [&c](const ZStretches::Member& m) { return m.component == &c; }));
}

void Scene::Unplace(ZStretches& z, const Component& c) const {
    auto placed = z.stretchOf.find(&c);
    if (placed != z.stretchOf.end()) {
        Unlist(z.stretches[placed->second], c);
        z.stretchOf.erase(placed);
        return;
    }
    z.unplaced.erase(std::remove(z.unplaced.begin(), z.unplaced.end(), &c), z.unplaced.end());
}

void Scene::PlaceMoved() const {
    for (auto& [type, index] : _byType) {
        if (!index.byZ) continue;
        ZStretches& z = *index.byZ;
        for (GameObject* o : _zMoved)
            for (const auto& owned : o->_components) {
                Component* c = owned.get();
                auto placed = z.stretchOf.find(c);
                if (placed == z.stretchOf.end()) continue;
                const int64_t now = StretchAt(o->Position().z);
                if (now == placed->second) continue;
                Unlist(z.stretches[placed->second], *c);
                Enlist(z.stretches[now], *c);
                placed->second = now;
            }
        for (Component* c : z.unplaced) {
            const int64_t at = StretchAt(c->_owner->Position().z);
            Enlist(z.stretches[at], *c);
            z.stretchOf[c] = at;
        }
        z.unplaced.clear();
    }
    for (GameObject* o : _zMoved) o->_zMoved = false;
    _zMoved.clear();
}

std::vector<Component*> Scene::NearZ(TypeIndex& index, float zMin, float zMax) const {
    if (!index.byZ) {
        index.byZ = std::make_unique<ZStretches>();
        index.byZ->unplaced = index.items;
        for (Component* c : index.items) c->_owner->_zWatched = true;
    }
    if (!std::isfinite(zMin) || !std::isfinite(zMax)) return index.items;
    PlaceMoved();
    ZStretches& z = *index.byZ;
    std::vector<ZStretches::Member>& members = z.gathered;
    members.clear();
    auto take = [&](const std::vector<ZStretches::Member>& stretch) {
        members.insert(members.end(), stretch.begin(), stretch.end());
    };
    // A stretch to either side as well: an object on the edge of one is in by the caller's own
    // sums, whatever the rounding of the stretch's.
    const int64_t first = StretchAt(std::min(zMin, zMax)) - 1;
    const int64_t last = StretchAt(std::max(zMin, zMax)) + 1;
    if (static_cast<uint64_t>(last - first) < z.stretches.size()) {
        for (int64_t at = first; at <= last; ++at) {
            auto stretch = z.stretches.find(at);
            if (stretch != z.stretches.end()) take(stretch->second);
        }
    } else {
        for (const auto& [at, stretch] : z.stretches)
            if (at >= first && at <= last) take(stretch);
    }
    auto anywhere = z.stretches.find(Anywhere);
    if (anywhere != z.stretches.end()) take(anywhere->second);
    // A component is in one stretch only and no two join at the same place in the order, so
    // the order is the one join order whatever way it is sorted.
    std::sort(members.begin(), members.end(), ByJoinOrder);
    std::vector<Component*> near;
    near.reserve(members.size());
    for (const ZStretches::Member& m : members) near.push_back(m.component);
    return near;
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
    _physics->NewFrame();  // the frame's first hooks: last frame's moves show to its rays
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

bool Scene::KeptByZ(const GameObject& object) const {
    for (auto& [type, index] : _byType) {
        if (!index.byZ) continue;
        for (const auto& c : object._components)
            if (index.Takes(*c)) return true;
    }
    return false;
}

void Scene::AddUpdateWatch(const void* key, std::unique_ptr<UpdateWatch> watch) {
    _updateWatches.emplace_back(key, std::move(watch));
}

Scene::UpdateWatch* Scene::FindUpdateWatch(const void* key) const {
    for (const auto& [watchKey, watch] : _updateWatches)
        if (watchKey == key) return watch.get();
    return nullptr;
}

void Scene::CheckWatches() {
    for (size_t i = 0; i < _updateWatches.size(); ++i) _updateWatches[i].second->Check();
}

void Scene::RestUpdates(Component& c) {
    if (c._updatesResting || c._joinOrder == 0 || !(c._hooks & Component::HasUpdate)) return;
    GameObject& owner = *c._owner;
    // A look by z has yet to take this object's last move: until it does, a move tells nobody.
    if (owner._zMoved || owner._destroying) return;
    owner._zWatched = true;  // a move of it wakes the component
    c._updatesResting = true;
    if (_walkingUpdates) {
        // Left in the list until the walk is over, so that the walk's place stays put.
        _restedInWalk.insert(
            std::upper_bound(_restedInWalk.begin(), _restedInWalk.end(), c._joinOrder),
            c._joinOrder);
        return;
    }
    EraseGone(_updateList, {c._joinOrder});
}

void Scene::WakeUpdates(Component& c) {
    if (!c._updatesResting) return;
    c._updatesResting = false;
    GameObject& owner = *c._owner;
    if (std::none_of(owner._components.begin(), owner._components.end(),
                     [](const std::unique_ptr<Component>& o) { return o->_updatesResting; }) &&
        !KeptByZ(owner))
        owner._zWatched = false;
    if (_walkingUpdates) {
        const auto pending =
            std::lower_bound(_restedInWalk.begin(), _restedInWalk.end(), c._joinOrder);
        if (pending != _restedInWalk.end() && *pending == c._joinOrder) {
            _restedInWalk.erase(pending);  // rested in this walk: still in its place
            return;
        }
    }
    const auto at = std::lower_bound(
        _updateList.begin(), _updateList.end(), c._joinOrder,
        [](const Component* listed, uint64_t order) { return listed->_joinOrder < order; });
    const size_t index = static_cast<size_t>(at - _updateList.begin());
    _updateList.insert(at, &c);
    if (!_walkingUpdates) return;
    // Behind the walk's place it waits for the next frame, as it would have been passed already;
    // ahead of it, it is updated in this one. Either way it joined before any component that
    // joined during the walk, so it is inside the walk's end.
    if (index <= _updateAt) ++_updateAt;
    ++_updateEnd;
}

void Scene::RunUpdates() {
    CheckWatches();  // what changed since the last walk
    _walkingUpdates = true;
    _updateEnd = _updateList.size();  // components that join during the walk wait a frame
    for (_updateAt = 0; _updateAt < _updateEnd; ++_updateAt) {
        Component* c = _updateList[_updateAt];
        if (!c->_started || !c->_enabled || c->_updatesResting) continue;
        const GameObject& owner = *c->_owner;
        if (owner._destroying || !owner.ActiveInHierarchy()) continue;
        c->Update();
        if (!_updateWatches.empty()) CheckWatches();
    }
    _walkingUpdates = false;
    if (!_restedInWalk.empty()) {
        EraseGone(_updateList, _restedInWalk);
        _restedInWalk.clear();
    }
}

void Scene::RunLateUpdates() {
    RunHook(_lateUpdateList, [](Component& c) { c.LateUpdate(); });
}

}  // namespace platform
