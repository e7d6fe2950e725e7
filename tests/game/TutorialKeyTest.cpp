// The tutorial's colour key, as the level's scene file sets it out.
#include <gtest/gtest.h>

#include "Support.h"
#include "app/runner/GameComponents.h"
#include "level/FoodController.h"
#include "platform/core/GameObject.h"
#include "platform/scenefile/SceneFile.h"
#include "platform/ui/Image.h"

using namespace platform;

// The key's swatches say what the food's colours mean, so they are the food's own main colours,
// opaque: the green of food small enough to eat beside "eat", the red of food too big beside
// "dodge". The scene file holds both, and this keeps them one.
TEST(TutorialKey, TheSwatchesShowTheFoodsOwnMainColoursOpaque) {
    app::RegisterGameComponents();
    testing_support::TestWorld world(
        [](Scene& s) { BuildSceneFromFile(s, SNACK_ASSETS_DIR "/scenes/level.json"); });
    world.Frames(1);
    const GameObject* food = world.Scene().Find("Food");
    ASSERT_NE(food, nullptr);
    const game::FoodController* colours = food->GetComponent<game::FoodController>();
    ASSERT_NE(colours, nullptr);
    const GameObject* eat = world.Scene().Find("HUD/Tutorial/EatDot");
    const GameObject* dodge = world.Scene().Find("HUD/Tutorial/DodgeDot");
    ASSERT_TRUE(eat && eat->GetComponent<Image>());
    ASSERT_TRUE(dodge && dodge->GetComponent<Image>());
    EXPECT_EQ(eat->GetComponent<Image>()->GetColor(), colours->EatableColor().WithAlpha(1));
    EXPECT_EQ(dodge->GetComponent<Image>()->GetColor(), colours->WarningColor().WithAlpha(1));
    EXPECT_NE(colours->EatableColor().WithAlpha(1), colours->WarningColor().WithAlpha(1));
}
