#include <gtest/gtest.h>

#include <string>

#include "Support.h"
#include "app/runner/GameComponents.h"
#include "platform/presentation/MeshRenderer.h"
#include "platform/scenefile/SceneFile.h"

using namespace platform;

namespace {

// A camera low behind a racer (with no racer of the session to follow it stays put), and one
// item 3.5 units in front of the racer's body, straight ahead or moved aside by the test.
const char* const SightScene = R"({
  "objects": [
    {"name": "Camera", "position": [0, 1.2, -6], "components": [{"type": "CameraController"}]},
    {"name": "You",
     "components": [{"type": "AheadSightController", "_seeThroughAlpha": 0.35, "_fadeSpeed": 4}],
     "children": [{"name": "Model", "components": [{"type": "MeshRenderer", "_mesh": "Racer",
                    "_materials": [{"_name": "Body", "_color": [0.2, 0.6, 1, 1]},
                                   {"_name": "Face", "_color": [1, 1, 1, 1]}]}]}]},
    {"name": "Item", "position": [0, 0.3, 4], "scale": 0.6,
     "components": [{"type": "FoodController"}]}
  ]})";

class AheadSight : public ::testing::Test {
protected:
    AheadSight()
        : world([](Scene& scene) {
              app::RegisterGameComponents();
              BuildSceneFromText(scene, SightScene, "sight.json");
          }) {}

    float Alpha(size_t material) {
        return world.Scene()
            .Find("You/Model")
            ->GetComponent<MeshRenderer>()
            ->MaterialAt(material)
            .color.a;
    }

    testing_support::TestWorld world;
};

TEST_F(AheadSight, TheRacerFadesWhileItCoversFoodAheadAndComesBackOnceItDoesNot) {
    world.Frames(3);  // three frames at 4 per second: partly faded, not yet there
    EXPECT_LT(Alpha(0), 1);
    EXPECT_GT(Alpha(0), 0.35f);
    world.Frames(30);
    EXPECT_NEAR(Alpha(0), 0.35f, 1e-4f);
    EXPECT_NEAR(Alpha(1), 0.35f, 1e-4f);  // the face with the body
    // Moved off to the side, the item is in full view: the racer is drawn opaque again.
    world.Scene().Find("Item")->SetPosition({4, 0.3f, 4});
    world.Frames(30);
    EXPECT_NEAR(Alpha(0), 1, 1e-4f);
    // Food behind the racer, or beyond what is ahead, is no reason to fade.
    for (const float z : {-3.0f, 40.0f}) {
        world.Scene().Find("Item")->SetPosition({0, 0.3f, z});
        world.Frames(30);
        EXPECT_NEAR(Alpha(0), 1, 1e-4f) << z;
    }
}

}  // namespace
