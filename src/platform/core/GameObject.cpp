/*
 * Keeps the tree of objects, their transforms and their components. The local position, rotation
 * and scale are what is stored; world values are derived through the parents when asked for and
 * cached. Local setters end in Touch, which drops the cached values of the whole subtree, and
 * world setters convert to the parent's space and go through the local ones. The active state is
 * instead pushed down the tree whenever a flag or a parent changes.
 */
#include "platform/core/GameObject.h"

#include <algorithm>
#include <atomic>

#include "platform/core/Scene.h"

namespace platform {

GameObject::GameObject(Scene& scene, std::string name, bool isTemplate)
    : _scene(&scene), _isTemplate(isTemplate), _name(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
    if (_active == active) return;
    _active = active;
    RefreshActive();
}

void GameObject::RefreshActive() {
    const bool was = _activeInHierarchy;
    // The parent's result is settled before its children are visited, so one look up is enough. A
    // child keeps its own flag while its parent is inactive and comes back with it.
    _activeInHierarchy = _active && (!_parent || _parent->_activeInHierarchy);
    if (was != _activeInHierarchy) Notify();
    for (GameObject* child : _children) child->RefreshActive();
}

void GameObject::SetLayer(int layer) {
    if (_layer == layer) return;
    _layer = layer;
    Notify();
}

void GameObject::MarkDestroying() {
    _destroying = true;
    Notify();
}

namespace {
// Counts parent changes over all objects, so an unchanged stamp means that no object has been
// given a new parent since. Relaxed order is enough for a bare count.
std::atomic<uint64_t> parentings{0};
}  // namespace

uint64_t GameObject::ParentingStamp() {
    return parentings.load(std::memory_order_relaxed);
}

void GameObject::SetParent(GameObject* parent, bool keepWorldTransform) {
    if (parent == _parent) return;
    parentings.fetch_add(1, std::memory_order_relaxed);
    // Read before the link changes, since these are derived through the old parent.
    const Vector3 worldPosition = Position();
    const Quaternion worldRotation = Rotation();
    const Vector3 worldScale = LossyScale();
    // An object without a parent is listed by its scene, templates apart from live objects.
    std::vector<GameObject*>& oldSiblings = _parent       ? _parent->_children
                                            : _isTemplate ? _scene->_templateRoots
                                                          : _scene->_roots;
    oldSiblings.erase(std::remove(oldSiblings.begin(), oldSiblings.end(), this), oldSiblings.end());
    _parent = parent;
    std::vector<GameObject*>& newSiblings = _parent       ? _parent->_children
                                            : _isTemplate ? _scene->_templateRoots
                                                          : _scene->_roots;
    newSiblings.push_back(this);
    // Needs the new parent in place, as it reads that parent's state.
    RefreshActive();
    if (keepWorldTransform) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        const Vector3 parentScale = _parent ? _parent->LossyScale() : Vector3::One();
        // A world scale of 2 under a parent of scale 4 becomes a local 0.5.
        SetLocalScale({worldScale.x / parentScale.x, worldScale.y / parentScale.y,
                       worldScale.z / parentScale.z});
    }
    // When the world transform is not kept, no setter has run, yet the world values now follow
    // another parent.
    Touch();
}

std::string GameObject::Path() const {
    // Walks up once and joins once: a deep tree costs its depth, not its depth squared.
    std::vector<const GameObject*> chain;
    size_t size = 0;
    for (const GameObject* o = this; o; o = o->_parent) {
        chain.push_back(o);
        size += o->_name.size() + 1;
    }
    std::string path;
    path.reserve(size);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // The second test matters when the root's name is empty: its child "a" still gives "/a".
        if (!path.empty() || it != chain.rbegin()) path += '/';
        path += (*it)->_name;
    }
    return path;
}

void GameObject::Touch() {
    ++_transformVersion;
    // Clears the bits of position, rotation and scale together; each is derived again on its own
    // when next needed.
    _worldKnown = 0;
    if (_zWatched && !_zMoved) _scene->ZMoved(*this);
    Notify();
    // The children's world values were derived through this object, so they are stale as well.
    for (GameObject* child : _children) child->Touch();
}

void GameObject::SetLocalPosition(const Vector3& p) {
    _localPosition = p;
    Touch();
}

void GameObject::SetLocalRotation(const Quaternion& q) {
    _localRotation = q.Normalized();
    Touch();
}

void GameObject::SetLocalScale(const Vector3& s) {
    _localScale = s;
    Touch();
}

// The world values are derived exactly as they always were, step by step through the parents,
// and kept: a cached value is bit for bit the one a fresh walk gives.
Vector3 GameObject::DerivePosition() const {
    _worldPosition = _parent ? _parent->TransformPoint(_localPosition) : _localPosition;
    _worldKnown |= WorldPosition;
    return _worldPosition;
}

void GameObject::SetPosition(const Vector3& p) {
    SetLocalPosition(_parent ? _parent->InverseTransformPoint(p) : p);
}

Quaternion GameObject::DeriveRotation() const {
    // The local turn applies first, then the parent's. Normalizing at each level keeps rounding
    // errors from building up down a deep tree.
    _worldRotation = _parent ? (_parent->Rotation() * _localRotation).Normalized() : _localRotation;
    _worldKnown |= WorldRotation;
    return _worldRotation;
}

void GameObject::SetRotation(const Quaternion& q) {
    SetLocalRotation(_parent ? _parent->Rotation().Inverse() * q : q);
}

Vector3 GameObject::DeriveScale() const {
    // Multiplies axis by axis and takes no account of rotation between the levels.
    _worldScale = _parent ? _parent->LossyScale().Scaled(_localScale) : _localScale;
    _worldKnown |= WorldScale;
    return _worldScale;
}

Vector3 GameObject::TransformPoint(const Vector3& local) const {
    // Scale, then turn, then move: with scale 2, no turn and position x = 5, a local x of 1 lands
    // at 7 in the parent.
    const Vector3 here = _localPosition + _localRotation * local.Scaled(_localScale);
    return _parent ? _parent->TransformPoint(here) : here;
}

Vector3 GameObject::InverseTransformPoint(const Vector3& world) const {
    // Undoes TransformPoint from the root down, each level in reverse order: 7 - 5 = 2, and 2 / 2
    // gives back 1.
    const Vector3 inParent = _parent ? _parent->InverseTransformPoint(world) : world;
    const Vector3 unrotated = _localRotation.Inverse() * (inParent - _localPosition);
    // A zero scale flattens its axis and cannot be undone, so that coordinate becomes 0 and not an
    // infinity or NaN.
    auto safeDivide = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    return {safeDivide(unrotated.x, _localScale.x), safeDivide(unrotated.y, _localScale.y),
            safeDivide(unrotated.z, _localScale.z)};
}

void GameObject::RotateLocal(const Vector3& axis, float degrees) {
    // Multiplying on the right turns about the object's own axis, not the parent's.
    SetLocalRotation(_localRotation * Quaternion::AngleAxis(degrees, axis));
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // Set before Attached runs, so that the hook can already reach its owner and scene.
    raw->_owner = this;
    _components.push_back(std::move(component));
    raw->Attached();
    // A template's components stay out of the live scene.
    if (!_isTemplate) _scene->Attach(*raw);
    return raw;
}

void GameObject::SetDrawnWithMotionOf(GameObject* body) {
    _drawnWithMotionOf = body;
}

GameObject* GameObject::DrawnWithMotionOf() const {
    return _drawnWithMotionOf.Get();
}

}  // namespace platform
