/*
 * Copies an object with its components and children in two passes. CloneTree builds the new tree
 * and notes which copy stands for which original; CopyWithFields then plays the original
 * components' fields into their copies through that map. Both Instantiate calls raise _batchDepth
 * meanwhile, so FinishConstruction waits until the outermost batch has closed.
 */
#include "platform/core/Scene.h"

#include "platform/core/ComponentRegistry.h"

namespace platform {

GameObject* Scene::CloneTree(const GameObject& source, GameObject* parent,
                             FieldTape::Redirects& map,
                             std::vector<std::pair<Component*, Component*>>& components) {
    GameObject* copy = NewObject(source._name, parent, false);
    copy->_tag = source._tag;
    copy->_layer = source._layer;
    copy->_active = source._active;
    copy->RefreshActive();
    copy->_localPosition = source._localPosition;
    copy->_localRotation = source._localRotation;
    copy->_localScale = source._localScale;
    // Objects and components share one map, so that a field pointing at either inside the tree can
    // be led to its copy.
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
    // Placed before the batch closes, so that FinishConstruction meets the copy where it was asked
    // for.
    copy->SetPosition(position);
    copy->SetRotation(rotation);
    --_batchDepth;
    if (_constructed && _batchDepth == 0) FinishConstruction();
    return copy;
}

GameObject* Scene::CopyWithFields(const GameObject& source) {
    FieldTape::Redirects map;
    std::vector<std::pair<Component*, Component*>> components;
    GameObject* copy = CloneTree(source, nullptr, map, components);
    // A copy of a child keeps its place in the world, without its parent.
    if (source._parent) {
        copy->_localPosition = source.Position();
        copy->_localRotation = source.Rotation();
        copy->_localScale = source.LossyScale();
        copy->Touch();
    }
    // Played once the whole tree exists: a field may refer to an object cloned after its own
    // component, which the map would not hold any earlier.
    for (auto& [from, to] : components) FieldTape(*from).PlayInto(*to, map);
    return copy;
}

}  // namespace platform
