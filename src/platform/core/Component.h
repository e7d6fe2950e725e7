#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace platform {

class GameObject;
class Scene;
class Collider;

// Base of every scripted component. The engine calls the hooks below; hooks of one kind run in
// creation order. A disabled component, or one on an inactive object, gets no update calls.
class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& Owner() const { return *_owner; }
    Scene& GetScene() const;
    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    // A component whose update would change nothing until something else does leaves the
    // per-frame walk, and is woken back into its place in join order: woken during the walk, it
    // is updated in the same frame when its place is still ahead. A change of its object's
    // transform wakes it; whatever else it waits for must wake it (see UpdateWatch).
    void RestUpdates();
    void WakeUpdates();
    bool UpdatesResting() const { return _updatesResting; }

    template <class T>
    T* GetComponent() const;

    RoutineHandle StartRoutine(Routine routine);  // runs the first step at once
    void StopRoutine(RoutineHandle handle);
    bool IsRoutineRunning(RoutineHandle handle) const;

    virtual void Fields(FieldVisitor&) {}  // the fields that scene files set and copies carry
    // Named actions that scene files bind to buttons ("NextLevel"); true when it was handled.
    virtual bool InvokeAction(const std::string& /*action*/) { return false; }
    virtual bool HasAction(const std::string& /*action*/) const { return false; }
    // Set-up problems a scene check reports (a missing label, say), one sentence each.
    virtual void CheckSetup(std::vector<std::string>& /*problems*/) const {}
    // The layers its rays look for, by name: the scene check refuses one that no object is on.
    virtual void LayersLookedFor(std::vector<std::string>& /*names*/) const {}

    virtual void Attached() {}    // at once, when it joins its object: before any created hook
    virtual void Created() {}     // once, after the whole scene or copy is constructed
    virtual void FirstFrame() {}  // before the first update
    // The scene calls these only on components whose class overrides them (see Make).
    virtual void Update() {}
    virtual void PhysicsStep() {}
    virtual void LateUpdate() {}
    virtual void ContactBegan(Collider& /*other*/) {}
    virtual void TriggerEntered(Collider& /*other*/) {}
    virtual void Destroyed() {}
    virtual void EnabledChanged() {}  // after SetEnabled changed the flag of a created component

    // A new component that knows which per-frame hooks its class overrides, so that the scene
    // never calls the others. AddComponent<T>, the registry's factories and copies use it.
    template <class T>
    static std::unique_ptr<T> Make();

private:
    friend class GameObject;
    friend class Scene;
    friend class ZStretches;  // keeps its members in join order

    static constexpr uint8_t HasUpdate = 1;
    static constexpr uint8_t HasPhysicsStep = 2;
    static constexpr uint8_t HasLateUpdate = 4;
    static constexpr uint8_t AllHooks = HasUpdate | HasPhysicsStep | HasLateUpdate;
    template <class T>
    static constexpr uint8_t HooksOf();
    // Made without its type known (a bare unique_ptr): every hook is called, the base ones are
    // empty.
    uint8_t _hooks = AllHooks;
    bool _enabled = true;  // the flags sit together, so that the join order costs no room
    bool _started = false;
    bool _created = false;
    bool _updatesResting = false;  // out of the scene's update list until woken

    GameObject* _owner = nullptr;
    // Its place in the order in which components joined the live scene (0 for a template's):
    // every list the scene keeps is in this order, so the scene finds a component in any of
    // them by bisection.
    uint64_t _joinOrder = 0;
};

// A class has a hook when &T::Hook is no longer the base's: an override anywhere between
// Component and T changes its type, whatever the override's body calls.
template <class T>
constexpr uint8_t Component::HooksOf() {
    using Hook = void (Component::*)();
    uint8_t hooks = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), Hook>) hooks |= HasUpdate;
    if constexpr (!std::is_same_v<decltype(&T::PhysicsStep), Hook>) hooks |= HasPhysicsStep;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), Hook>) hooks |= HasLateUpdate;
    return hooks;
}

template <class T>
std::unique_ptr<T> Component::Make() {
    static_assert(std::is_base_of_v<Component, T>);
    std::unique_ptr<T> component = std::make_unique<T>();
    static_cast<Component&>(*component)._hooks = HooksOf<T>();
    return component;
}

}  // namespace platform
