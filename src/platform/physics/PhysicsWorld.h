#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/physics/RaycastHit.h"

namespace platform {

class Collider;
class RigidBody;

// Told when each step starts and when its simulation is done, just before the contact hooks
// run: benchmarks time the world's own work in place through it.
class PhysicsStepObserver {
public:
    virtual ~PhysicsStepObserver() = default;
    virtual void StepStarted() = 0;
    virtual void StepSimulated() = 0;
};

// The rigid-body world of one scene. Each step brings the world up to date with the scene
// (colliders and bodies that appeared, went or changed; moved, turned or rescaled objects),
// simulates one step and moves the dynamic bodies' objects, then delivers contact-began and
// trigger-entered hooks. Everything happens in creation order, so every run is repeatable.
// A scene's world is kept in the scene, made the first time it is asked for.
class PhysicsWorld : public ScenePart {
public:
    static constexpr float Gravity = -9.81f;  // on y
    static constexpr float RayLength = 1e6f;  // how far an unbounded ray reaches

    static PhysicsWorld& Of(Scene& scene);
    PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    ~PhysicsWorld() override;

    void Step(float dt);          // simulate, then deliver contact-began and trigger-entered hooks
    void Sync();                  // bring the world up to date with the scene without simulating
    void FrameBegins() override;  // moves made in the last frame show to this frame's rays
    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                 float maxDistance, uint32_t layerMask);
    std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                       float maxDistance, uint32_t layerMask);  // nearest first
    Vector3 CenterOfMass(const RigidBody& body);
    // Brings the world up to date as a ray would, then a stamp of the layers as rays see them:
    // it changes whenever a collider on one of them came, went, moved, was rescaled or switched
    // layers, and no other world or state ever had it. Lets a caller keep what rays told it.
    uint64_t LayerStamp(uint32_t layerMask);
    size_t CollisionObjectCount() const;  // what the simulation holds, bodies included
    void SetStepObserver(PhysicsStepObserver* observer);  // null for none; not owned

private:
    friend class Collider;
    friend class RigidBody;
    struct Impl;

    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(RigidBody& body);
    void Remove(RigidBody& body);
    void MarkChanged();                          // a body was switched; rays sync first
    void MarkChanged(const Collider& collider);  // a collider was switched or made a trigger

    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
