/*
 * Keeps the last two physics positions of enabled, non-kinematic bodies and turns them into a draw
 * offset. Observe rebuilds the table from the scene; Offset only reads it, so a body not yet
 * observed has no track of its own.
 */
#include "platform/render/BodyInterpolation.h"

#include "platform/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/RigidBody.h"

namespace platform {

void BodyInterpolation::Observe(const Scene& scene, int64_t physicsStep) {
    std::unordered_map<const GameObject*, Track> seen;
    for (const RigidBody* body : scene.FindAll<RigidBody>()) {
        if (body->IsKinematic() || !body->Enabled()) continue;
        const GameObject& object = body->Owner();
        const Vector3 position = object.Position();
        Track track{physicsStep, position, position};
        const auto it = _tracks.find(&object);
        if (it != _tracks.end()) {
            const Track& old = it->second;
            if (old.step == physicsStep) {
                // No step since: a position the game set itself is shown as it is.
                track = Equal(old.current, position) ? old : Track{physicsStep, position, position};
            } else if (old.step + 1 == physicsStep) {
                // Exactly one step has passed, so the position stored last time starts the blend.
                track.previous = old.current;
            } else {
                // After a gap the stored position is too old, so the start is worked back from the
                // velocity.
                track.previous = position - body->Velocity() * Engine::PhysicsStepLength;
            }
        }
        seen.emplace(&object, track);
    }
    // Bodies not found this time drop out here, so their object pointers do not stay behind as
    // keys.
    _tracks.swap(seen);
}

// With previous 1, current 2 and alpha 0.25 the result is 1.25 - 2 = -0.75.
Vector3 BodyInterpolation::Offset(const GameObject& object, float alpha) const {
    const auto it = _tracks.find(&object);
    if (it == _tracks.end()) {
        const GameObject* body = object.DrawnWithMotionOf();
        return body && body != &object ? Offset(*body, alpha) : Vector3::Zero();
    }
    const Track& t = it->second;
    // Drawn one step behind, blending toward the latest position as the next step nears.
    return (t.previous + (t.current - t.previous) * alpha) - t.current;
}

}  // namespace platform
