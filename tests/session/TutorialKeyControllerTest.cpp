/*
 * Builds a small scene from text, runs one frame and checks that each swatch of the key has taken
 * the first colour of its list in the food template, with full alpha.
 */
#include <gtest/gtest.h>

#include "Support.h"
#include "app/runner/GameComponents.h"
#include "platform/scenefile/SceneFile.h"
#include "platform/ui/Image.h"
#include "session/TutorialKeyController.h"

using namespace platform;

namespace {

// The key's swatches start grey; the food template's main colours are what the key shows.
const char* const KeyScene = R"({
  "templates": [{"name": "Food", "components": [{"type": "FoodController",
    "_defaultColors": [[0.1, 0.7, 0.9, 1], [1, 1, 1, 1]],
    "_warningColors": [[0.9, 0.5, 0.1, 0.6], [0, 0, 0, 1]]}]}],
  "objects": [
    {"name": "Tutorial", "components": [{"type": "TutorialKeyController", "_foodTemplate": "Food",
       "_eatSwatch": "Tutorial/Eat", "_dodgeSwatch": "Tutorial/Dodge"}],
     "children": [
       {"name": "Eat", "components": [{"type": "Image", "_color": [0.5, 0.5, 0.5, 1]}]},
       {"name": "Dodge", "components": [{"type": "Image", "_color": [0.5, 0.5, 0.5, 1]}]}]}]})";

TEST(TutorialKey, TheSwatchesShowTheFoodsOwnColoursOpaque) {
    // The scene text names its components by type, so the types are registered before it is built.
    app::RegisterGameComponents();
    testing_support::TestWorld world(
        [](Scene& s) { BuildSceneFromText(s, KeyScene, "level.json"); });
    world.Frames(1);
    const Color eat = world.Scene().Find("Tutorial/Eat")->GetComponent<Image>()->GetColor();
    const Color dodge = world.Scene().Find("Tutorial/Dodge")->GetComponent<Image>()->GetColor();
    // The first default colour is expected, not the white after it.
    EXPECT_EQ(eat, Color(0.1f, 0.7f, 0.9f, 1));
    // Only alpha may differ from the template's 0.6: red stays 0.9, not 0.54 as if multiplied by
    // it.
    EXPECT_EQ(dodge, Color(0.9f, 0.5f, 0.1f, 1)) << "a translucent warning colour shows opaque";
}

}  // namespace
