/*
 * Binds component types to the names scene files use; a name changed here no longer matches scenes
 * that hold the old one.
 */
#include "session/GameComponents.h"

#include "hud/UIProgressController.h"
#include "platform/ComponentRegistry.h"
#include "racers/StarController.h"
#include "session/GemlarkAnalyticsHandler.h"

namespace game {

void RegisterGameComponents() {
    platform::ComponentRegistry::Register<UIProgressController>("UIProgressController");
    platform::ComponentRegistry::Register<StarController>("StarController");
    platform::ComponentRegistry::Register<GemlarkAnalyticsHandler>("GemlarkAnalyticsHandler");
}

}  // namespace game
