#include "platform/PhysicsWorld.h"

namespace platform {

PhysicsWorld::PhysicsWorld(Scene& scene) : _scene(scene) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step(float) {}

}  // namespace platform
