#include "platform/presentation/PresentationComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/presentation/Animator.h"
#include "platform/presentation/Camera.h"
#include "platform/presentation/MeshRenderer.h"
#include "platform/presentation/ParticleSystem.h"
#include "platform/presentation/SpriteRenderer.h"
#include "platform/presentation/TextLabel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UIText.h"

namespace platform {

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
