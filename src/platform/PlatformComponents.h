#pragma once

namespace platform {

// Registers the physics components with ComponentRegistry by class name, for scene files and
// copies. The engine calls it; calling it again does no harm.
void RegisterPhysicsComponents();

}  // namespace platform
