/*
 * Answers physics queries by passing them to the physics world of the engine's active scene;
 * without an engine or an active scene the answer is false, an empty list or 0.
 */
#include "platform/physics/Physics.h"

#include "platform/Engine.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {

namespace {
// Looked up again at each query, so a change of active scene counts from the next call.
PhysicsWorld* ActiveWorld() {
    Engine* engine = Engine::CurrentOrNull();
    Scene* scene = engine ? engine->ActiveScene() : nullptr;
    return scene ? &PhysicsWorld::Of(*scene) : nullptr;
}
}  // namespace

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance, uint32_t layerMask) {
    PhysicsWorld* world = ActiveWorld();
    // Without a world the && stops here, and hit keeps what the caller had in it.
    return world && world->Raycast(origin, direction, hit, maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance, uint32_t layerMask) {
    PhysicsWorld* world = ActiveWorld();
    if (!world) return {};
    return world->RaycastAll(origin, direction, maxDistance, layerMask);
}

uint64_t Physics::LayerStamp(uint32_t layerMask) {
    PhysicsWorld* world = ActiveWorld();
    return world ? world->LayerStamp(layerMask) : 0;
}

}  // namespace platform
