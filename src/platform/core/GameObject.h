#pragma once

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace platform {

class Scene;
class GameObject;

// Told of every change that can alter where an object is in the world, or whether it takes part:
// its world transform (its own or a parent's), its active state in the hierarchy, its layer, a
// destroy request. The physics world keeps its colliders' objects watched, so that each sync
// visits only what changed.
class ObjectWatcher {
public:
    virtual void ObjectChanged(GameObject& object) = 0;

protected:
    ~ObjectWatcher() = default;
};

// A scene object: name, tag, layer, active flag, transform, children and components.
// The transform is part of the object; world values are derived through the parents, kept
// until a local value of the object or of a parent changes.
class GameObject : public Object {
public:
    GameObject(Scene& scene, std::string name, bool isTemplate);
    ~GameObject() override;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return _tag == tag; }
    int Layer() const { return _layer; }
    void SetLayer(int layer);
    bool ActiveSelf() const { return _active; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);
    bool IsTemplate() const { return _isTemplate; }
    bool IsDestroying() const { return _destroying; }  // destroy requested, not yet done
    Scene& GetScene() const { return *_scene; }

    GameObject* Parent() const { return _parent; }
    const std::vector<GameObject*>& Children() const { return _children; }
    GameObject* Child(size_t index) const { return _children.at(index); }
    size_t ChildCount() const { return _children.size(); }
    void SetParent(GameObject* parent, bool keepWorldTransform = true);
    std::string Path() const;  // "Root/Child/Grandchild"

    const Vector3& LocalPosition() const { return _localPosition; }
    void SetLocalPosition(const Vector3& p);
    const Quaternion& LocalRotation() const { return _localRotation; }
    void SetLocalRotation(const Quaternion& q);
    const Vector3& LocalScale() const { return _localScale; }
    void SetLocalScale(const Vector3& s);
    Vector3 Position() const {
        return (_worldKnown & WorldPosition) ? _worldPosition : DerivePosition();
    }
    void SetPosition(const Vector3& p);
    Quaternion Rotation() const {
        return (_worldKnown & WorldRotation) ? _worldRotation : DeriveRotation();
    }
    void SetRotation(const Quaternion& q);
    Vector3 LossyScale() const {  // world scale, ignoring skew
        return (_worldKnown & WorldScale) ? _worldScale : DeriveScale();
    }
    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    void RotateLocal(const Vector3& axis, float degrees);  // about an axis of its own space
    uint64_t TransformVersion() const { return _transformVersion; }  // bumps on every change
    // Changes whenever any object anywhere is given another parent: while it stays, every
    // object's line of ancestors is as it was.
    static uint64_t ParentingStamp();
    // An object the game keeps on a moving body (the crown on its racer) is drawn with that
    // body's motion between physics steps, so the two never part on screen.
    void SetDrawnWithMotionOf(GameObject* body);
    GameObject* DrawnWithMotionOf() const;
    // One watcher at a time, or none, with a note of its own that it reads back when told.
    void SetWatcher(ObjectWatcher* watcher, void* note = nullptr);
    ObjectWatcher* Watcher() const { return _watcher; }
    void* WatchNote() const { return _watchNote; }

    template <class T>
    T* AddComponent();
    Component* AddComponent(std::unique_ptr<Component> component);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;  // itself first, depth first
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;  // itself, then its ancestors
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

private:
    friend class Scene;

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;
    Vector3 DerivePosition() const;  // and keep it
    Quaternion DeriveRotation() const;
    Vector3 DeriveScale() const;
    void Touch();          // a local value changed: world values of this subtree are out of date
    void RefreshActive();  // recomputes the active-in-hierarchy flag of this subtree
    void MarkDestroying();
    void Notify() {
        if (_watcher) _watcher->ObjectChanged(*this);
    }

    // What every frame reads of every object comes first, together: the flags the hooks ask,
    // and the transform. An item's update then touches a line or two of it, not four.
    Scene* _scene;
    GameObject* _parent = nullptr;
    int _layer = 0;
    bool _active = true;
    bool _activeInHierarchy = true;  // kept up to date: hooks ask it for every component
    bool _isTemplate;
    bool _destroying = false;
    bool _gone = false;      // taken by the flush under way
    bool _zWatched = false;  // its scene keeps a component of it by z...
    bool _zMoved = false;    // ...and has been told it moved since it last looked
    // World values as last derived; a bit of _worldKnown says which still hold.
    enum WorldValue : uint8_t { WorldPosition = 1, WorldRotation = 2, WorldScale = 4 };
    mutable uint8_t _worldKnown = 0;
    uint16_t _restingUpdates = 0;  // of its components, those whose updates rest
    Vector3 _localPosition;
    Quaternion _localRotation;
    Vector3 _localScale = Vector3::One();
    mutable Vector3 _worldPosition;
    mutable Quaternion _worldRotation;
    mutable Vector3 _worldScale;
    uint64_t _transformVersion = 0;
    uint64_t _madeOrder = 0;  // its place in the order the scene made its objects in
    std::vector<GameObject*> _children;
    ObjectWatcher* _watcher = nullptr;  // before the components: a collider going unwatches
    void* _watchNote = nullptr;
    std::vector<std::unique_ptr<Component>> _components;
    std::string _name;
    std::string _tag;
    Ref<GameObject> _drawnWithMotionOf;
};

inline void GameObject::SetWatcher(ObjectWatcher* watcher, void* note) {
    _watcher = watcher;
    _watchNote = watcher ? note : nullptr;
}

const char* ComponentTypeName(const std::type_info& type);  // the registered name, or "?"

template <class T>
T* GameObject::AddComponent() {
    return static_cast<T*>(AddComponent(Component::Make<T>()));
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : _components)
        if (T* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : _components)
        if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive,
                                   bool firstOnly) const {
    if (!includeInactive && !_active) return;
    for (const auto& c : _components)
        if (T* t = dynamic_cast<T*>(c.get())) {
            out.push_back(t);
            if (firstOnly) return;
        }
    for (const GameObject* child : _children) {
        child->CollectInChildren(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !ActiveInHierarchy()) return out;
    CollectInChildren(out, includeInactive, false);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->_parent)
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return _owner->GetComponent<T>();
}

template <class T>
bool RefSlotOf<T>::PointAtObject(GameObject* object) {
    if (!object) return PointAt(nullptr);
    if constexpr (std::is_same_v<T, GameObject>) {
        _ref = Ref<T>(object);
        return true;
    } else {
        T* c = object->GetComponent<T>();
        if (!c) return false;
        _ref = Ref<T>(c);
        return true;
    }
}

template <class T>
const char* RefSlotOf<T>::TypeName() const {
    if constexpr (std::is_same_v<T, GameObject>)
        return "object";
    else
        return ComponentTypeName(typeid(T));
}

}  // namespace platform
