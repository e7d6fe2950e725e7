/*
 * Ties each component class to the name the registry knows it by, then has the looks and the
 * sounds register themselves. It must run before a scene that names these components is built. A
 * new component needs both its header and its own line here.
 */
#include "app/runner/GameComponents.h"

#include "finish/FinishController.h"
#include "finish/MultiplierArcController.h"
#include "finish/MultiplierController.h"
#include "hud/UIProgressController.h"
#include "hud/UIRankingController.h"
#include "level/FoodCollisionsController.h"
#include "level/FoodController.h"
#include "level/LevelController.h"
#include "platform/core/ComponentRegistry.h"
#include "racers/PlayerController.h"
#include "racers/StarController.h"
#include "session/GameController.h"
#include "session/GameSounds.h"
#include "session/GemlarkAnalyticsHandler.h"
#include "session/SoundController.h"
#include "view/AheadSightController.h"
#include "view/CameraController.h"
#include "view/CrownController.h"
#include "view/GameLooks.h"
#include "view/NearInvisibleObjectController.h"
#include "view/NearInvisibleTextObjectController.h"

namespace app {

void RegisterGameComponents() {
    using namespace game;
    // The compiler does not check the string against the class. If a class is renamed in C++, its
    // string has to stay as it is, or scene files that spell the old name no longer find it.
    platform::ComponentRegistry::Register<UIProgressController>("UIProgressController");
    platform::ComponentRegistry::Register<StarController>("StarController");
    platform::ComponentRegistry::Register<PlayerController>("PlayerController");
    platform::ComponentRegistry::Register<GemlarkAnalyticsHandler>("GemlarkAnalyticsHandler");
    platform::ComponentRegistry::Register<CameraController>("CameraController");
    platform::ComponentRegistry::Register<AheadSightController>("AheadSightController");
    platform::ComponentRegistry::Register<CrownController>("CrownController");
    platform::ComponentRegistry::Register<MultiplierController>("MultiplierController");
    platform::ComponentRegistry::Register<MultiplierArcController>("MultiplierArcController");
    platform::ComponentRegistry::Register<UIRankingController>("UIRankingController");
    // This name and the next differ only by "Text"; swapping the two strings would still compile,
    // and each name would then stand for the other class.
    platform::ComponentRegistry::Register<NearInvisibleObjectController>(
        "NearInvisibleObjectController");
    platform::ComponentRegistry::Register<NearInvisibleTextObjectController>(
        "NearInvisibleTextObjectController");
    platform::ComponentRegistry::Register<GameController>("GameController");
    platform::ComponentRegistry::Register<FinishController>("FinishController");
    platform::ComponentRegistry::Register<FoodController>("FoodController");
    platform::ComponentRegistry::Register<FoodCollisionsController>("FoodCollisionsController");
    platform::ComponentRegistry::Register<LevelController>("LevelController");
    platform::ComponentRegistry::Register<SoundController>("SoundController");
    // Looks and sounds are not registered as components under a name here, so they go through
    // their own Register calls.
    GameLooks::Register();
    GameSounds::Register();
}

}  // namespace app
