#pragma once

#include <cstdint>
#include <string>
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
    bool HasStarted() const { return _started; }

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

    virtual void Attached() {}    // at once, when it joins its object: before any created hook
    virtual void Created() {}     // once, after the whole scene or copy is constructed
    virtual void FirstFrame() {}  // before the first update
    // The base versions only note that the class has no such hook, so that the scene stops
    // calling it; an override need not call them.
    virtual void Update() { _unusedHooks |= NoUpdate; }
    virtual void PhysicsStep() { _unusedHooks |= NoPhysicsStep; }
    virtual void LateUpdate() { _unusedHooks |= NoLateUpdate; }
    virtual void ContactBegan(Collider& /*other*/) {}
    virtual void TriggerEntered(Collider& /*other*/) {}
    virtual void Destroyed() {}
    virtual void EnabledChanged() {}  // after SetEnabled changed the flag of a created component

private:
    friend class GameObject;
    friend class Scene;

    static constexpr uint8_t NoUpdate = 1;
    static constexpr uint8_t NoPhysicsStep = 2;
    static constexpr uint8_t NoLateUpdate = 4;
    uint8_t _unusedHooks = 0;

    GameObject* _owner = nullptr;
    bool _enabled = true;
    bool _started = false;
    bool _created = false;
};

}  // namespace platform
