#include "platform/PlatformComponents.h"

#include "platform/BoxCollider.h"
#include "platform/CapsuleCollider.h"
#include "platform/ComponentRegistry.h"
#include "platform/GroundPlane.h"
#include "platform/MeshCollider.h"
#include "platform/RigidBody.h"
#include "platform/SphereCollider.h"

namespace platform {

void RegisterPhysicsComponents() {
    ComponentRegistry::Register<RigidBody>("RigidBody");
    ComponentRegistry::Register<BoxCollider>("BoxCollider");
    ComponentRegistry::Register<SphereCollider>("SphereCollider");
    ComponentRegistry::Register<CapsuleCollider>("CapsuleCollider");
    ComponentRegistry::Register<MeshCollider>("MeshCollider");
    ComponentRegistry::Register<GroundPlane>("GroundPlane");
}

}  // namespace platform
