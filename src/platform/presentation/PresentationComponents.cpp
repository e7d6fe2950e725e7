/*
 * Fills the component registry with the presentation types, each paired with the string that
 * stands for it.
 */
#include "platform/presentation/PresentationComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/presentation/Animator.h"
#include "platform/presentation/Camera.h"
#include "platform/presentation/MeshRenderer.h"
#include "platform/presentation/ParticleSystem.h"
#include "platform/presentation/SpriteRenderer.h"
#include "platform/presentation/TextLabel.h"

namespace platform {

// A new presentation component needs its own line here. Changing a string cuts off scene files
// that still use the old one.
void RegisterPresentationComponents() {
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
    ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer");
    ComponentRegistry::Register<ParticleSystem>("ParticleSystem");
    ComponentRegistry::Register<Animator>("Animator");
    ComponentRegistry::Register<TextLabel>("TextLabel");
    ComponentRegistry::Register<Camera>("Camera");
}

}  // namespace platform
