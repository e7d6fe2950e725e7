/*
 * Fills ComponentRegistry with the component types for drawing, animation and user interface, each
 * paired with its class name as text. The Engine constructor runs this just before the physics
 * registration, ahead of any scene being built.
 */
#include "platform/PresentationComponents.h"

#include "platform/Animator.h"
#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/CanvasGroup.h"
#include "platform/ComponentRegistry.h"
#include "platform/Image.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleSystem.h"
#include "platform/RectTransform.h"
#include "platform/Slider.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextLabel.h"
#include "platform/UIText.h"

namespace platform {

// The string is the key and the template argument the type made for it, so the two must stay in
// step: renaming a class leaves its key unchanged unless the string is edited too.
void RegisterPresentationComponents() {
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
    ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer");
    ComponentRegistry::Register<ParticleSystem>("ParticleSystem");
    ComponentRegistry::Register<Animator>("Animator");
    ComponentRegistry::Register<TextLabel>("TextLabel");
    ComponentRegistry::Register<Camera>("Camera");
    ComponentRegistry::Register<Canvas>("Canvas");
    ComponentRegistry::Register<CanvasGroup>("CanvasGroup");
    ComponentRegistry::Register<RectTransform>("RectTransform");
    ComponentRegistry::Register<Slider>("Slider");
    ComponentRegistry::Register<Image>("Image");
    ComponentRegistry::Register<UIText>("UIText");
    ComponentRegistry::Register<Button>("Button");
}

}  // namespace platform
