/*
 * Pairs each screen UI component type with its name in the ComponentRegistry. Scene files find the
 * types by these strings, so a changed string no longer matches existing scenes, and a new UI
 * component needs a line here.
 */
#include "platform/ui/UiComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UIText.h"

namespace platform {

void RegisterUiComponents() {
    ComponentRegistry::Register<Canvas>("Canvas");
    ComponentRegistry::Register<CanvasGroup>("CanvasGroup");
    ComponentRegistry::Register<RectTransform>("RectTransform");
    ComponentRegistry::Register<Slider>("Slider");
    ComponentRegistry::Register<Image>("Image");
    ComponentRegistry::Register<UIText>("UIText");
    ComponentRegistry::Register<Button>("Button");
}

}  // namespace platform
