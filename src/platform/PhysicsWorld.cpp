/*
 * Ties a physics world to one scene by reference, so the scene must outlive it.
 */
#include "platform/PhysicsWorld.h"

namespace platform {

struct PhysicsWorld::Impl {};

PhysicsWorld::PhysicsWorld(Scene& scene) : _scene(scene), _impl(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step(float) {}

}  // namespace platform
