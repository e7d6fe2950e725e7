#pragma once

#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/FieldTape.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/ScenePart.h"
#include "platform/core/TypeIndex.h"
#include "platform/core/UpdateWatch.h"

namespace platform {

// One loaded scene: its objects (live ones and templates), their routines and the parts that
// other layers keep in it.
class Scene {
public:
    explicit Scene(std::string name = "");
    Scene(const Scene&) = delete;
    ~Scene();

    const std::string& Name() const { return _name; }
    GameObject* CreateObject(const std::string& name, GameObject* parent = nullptr);
    GameObject* CreateTemplate(const std::string& name, GameObject* parent = nullptr);
    GameObject* Instantiate(const GameObject& source);  // copies the tree with its field values
    GameObject* Instantiate(const GameObject& source, const Vector3& position,
                            const Quaternion& rotation);
    void Destroy(GameObject& object);  // takes effect at the next flush, children included
    void DestroyComponent(Component& component);  // removes one component at the next flush
    void FlushDestroys();
    void FinishConstruction();  // created hooks of everything built so far, in creation order
    // Every component's attached hook again, in the order the objects were made: what they
    // publish on joining is theirs again after another scene was built beside this one.
    void AnnounceAgain();

    GameObject* Find(const std::string& path) const;  // "Root/Child"; live objects, then templates
    const std::vector<GameObject*>& Roots() const { return _roots; }
    const std::vector<GameObject*>& TemplateRoots() const { return _templateRoots; }
    size_t ObjectCount() const { return _objects.size(); }
    template <class T>
    std::vector<T*> FindAll() const;  // components of the type on active live objects
    template <class T>
    T* FindFirst() const;  // the first that FindAll would give, or null
    template <class T, class F>
    void Each(F&& visit) const;  // visits what FindAll would give, in its order, with no copy
    // Visits, in FindAll's order, those of Each whose object lies at zMin..zMax along the world's
    // z, and maybe a few just beyond: the caller keeps its own test. The type's components are
    // kept sorted into stretches of z from the first time it is asked, so that a look a little
    // way ahead costs the items there, not all of them.
    template <class T, class F>
    void EachNearZ(float zMin, float zMax, F&& visit) const;
    // Whether `test` holds for one of those EachNearZ would visit: it visits them in no given
    // order, with nothing gathered or sorted, and stops at the first.
    template <class T, class F>
    bool AnyNearZ(float zMin, float zMax, F&& test) const;
    const std::vector<Component*>& LiveComponents() const { return _components; }

    // Wakes the components as Component::WakeUpdates would one after another, in their order,
    // and takes them back into the walk at once: thousands woken together cost one pass.
    void WakeUpdates(const std::vector<Component*>& components);

    // A watch of resting components, kept as long as the scene and found again by its key.
    void AddUpdateWatch(const void* key, std::unique_ptr<UpdateWatch> watch);
    UpdateWatch* FindUpdateWatch(const void* key) const;

    // Likewise for a part, which outlives the objects.
    void AddPart(const void* key, std::unique_ptr<ScenePart> part);
    ScenePart* FindPart(const void* key) const;

    RoutineScheduler& Routines() { return _routines; }

    // Update walks begun, and of them those that have gone past the component's place in the
    // list: the one under way counts once it has updated every component that joined before.
    uint64_t UpdateWalks() const { return _updateWalks; }
    uint64_t UpdateWalksPast(const Component& c) const;

    void RunFirstFrames();  // the frame's start
    void RunPhysicsStepHooks();
    void RunUpdates();
    void RunLateUpdates();

private:
    friend class GameObject;
    friend class Component;

    GameObject* NewObject(const std::string& name, GameObject* parent, bool isTemplate);
    void Attach(Component& component);  // a component joined a live object
    void Collect(GameObject& object, std::vector<GameObject*>& out) const;
    GameObject* CloneTree(const GameObject& source, GameObject* parent,
                          FieldTape::Redirects& redirects,
                          std::vector<std::pair<Component*, Component*>>& components);
    GameObject* CopyWithFields(const GameObject& source);
    template <class T>
    TypeIndex& IndexOf() const;
    template <class T>
    const std::vector<Component*>& OfType() const {
        return IndexOf<T>().items;
    }
    // The index's components near zMin..zMax, in join order, its moved objects placed first.
    std::vector<Component*> NearZ(TypeIndex& index, float zMin, float zMax) const;
    ZStretches& ZIndex(TypeIndex& index) const;  // made the first time it is asked for
    void PlaceMoved() const;
    void ZMoved(GameObject& object);  // told by an object whose z may have changed
    // Takes out of a list in join order the components whose join orders are given (sorted).
    static void EraseGone(std::vector<Component*>& list, const std::vector<uint64_t>& goneOrder);
    static bool Findable(const Component& c);  // on an active object that is not going
    void RestUpdates(Component& c);            // stays when its object's moves go untold for now
    void WakeUpdates(Component& c);
    bool LeaveRest(Component& c);  // true when c is to go back into the update list
    void BackIntoWalk(std::span<Component* const> woken);  // in join order
    void CheckWatches();
    // Whether a look by z keeps a component of it: else the scene watches its moves only for the
    // resting components on it, wakes them and keeps nothing for a look.
    bool KeptByZ(const GameObject& object) const;
    template <class Hook>
    void RunHook(const std::vector<Component*>& list, Hook hook);

    std::string _name;
    std::vector<std::pair<const void*, std::unique_ptr<ScenePart>>> _parts;
    RoutineScheduler _routines;
    std::vector<std::unique_ptr<GameObject>> _objects;  // in the order they were made
    std::vector<GameObject*> _roots;
    std::vector<GameObject*> _templateRoots;
    std::vector<Component*> _components;
    std::vector<Component*> _firstFrameList;  // not started yet
    std::vector<Component*> _updateList;      // the hook lists, each in creation order
    std::vector<Component*> _physicsStepList;
    std::vector<Component*> _lateUpdateList;
    std::vector<std::pair<const void*, std::unique_ptr<UpdateWatch>>> _updateWatches;
    // The update walk under way: where it is and where it ends, both moved by wake-ups; the join
    // orders of those that rested in it, taken out of the list once it is over.
    bool _walkingUpdates = false;
    bool _inUpdateWalk = false;  // from its first check to its last update
    uint64_t _updateWalks = 0;
    size_t _updateAt = 0;
    size_t _updateEnd = 0;
    std::vector<uint64_t> _restedInWalk;
    std::vector<Component*> _pendingCreated;
    std::vector<GameObject*> _pendingDestroy;
    std::vector<Component*> _pendingComponentDestroy;
    bool _constructed = false;
    int _batchDepth = 0;
    uint64_t _joined = 0;  // components that have joined, the last one's join order
    uint64_t _made = 0;    // objects made, the last one's place in _objects' order
    mutable std::unordered_map<std::type_index, TypeIndex> _byType;
    mutable std::vector<GameObject*> _zMoved;  // objects of placed components moved since
};

template <class T>
TypeIndex& Scene::IndexOf() const {
    TypeIndex& index = _byType[std::type_index(typeid(T))];
    if (!index.matches) {
        // As a plain function: every type's test is then one kind of std::function.
        index.matches = +[](Component* c) { return dynamic_cast<T*>(c) != nullptr; };
        for (Component* c : _components)
            if (index.Takes(*c)) index.items.push_back(c);
    }
    return index;
}

template <class T, class F>
void Scene::EachNearZ(float zMin, float zMax, F&& visit) const {
    for (Component* c : NearZ(IndexOf<T>(), zMin, zMax))
        if (Findable(*c)) visit(*static_cast<T*>(c));
}

template <class T, class F>
bool Scene::AnyNearZ(float zMin, float zMax, F&& test) const {
    TypeIndex& index = IndexOf<T>();
    auto holds = [&](Component* c) { return Findable(*c) && test(*static_cast<T*>(c)); };
    ZStretches& byZ = ZIndex(index);
    if (!std::isfinite(zMin) || !std::isfinite(zMax)) {
        for (Component* c : index.items)
            if (holds(c)) return true;
        return false;
    }
    PlaceMoved();
    return byZ.AnyNear(zMin, zMax, holds);
}

template <class T>
std::vector<T*> Scene::FindAll() const {
    std::vector<T*> out;
    for (Component* c : OfType<T>())
        if (Findable(*c)) out.push_back(static_cast<T*>(c));
    return out;
}

// The list is not to change while it is visited: the visit only looks.
template <class T, class F>
void Scene::Each(F&& visit) const {
    for (Component* c : OfType<T>())
        if (Findable(*c)) visit(*static_cast<T*>(c));
}

template <class T>
T* Scene::FindFirst() const {
    for (Component* c : OfType<T>())
        if (Findable(*c)) return static_cast<T*>(c);
    return nullptr;
}

inline bool Scene::Findable(const Component& c) {
    return !c.Owner().IsDestroying() && c.Owner().ActiveInHierarchy();
}

}  // namespace platform
