#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Support.h"
#include "app/runner/GameComponents.h"
#include "platform/presentation/MeshRenderer.h"
#include "platform/scenefile/SceneFile.h"
#include "view/SightLine.h"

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

// The share skips bodies that pass wide of an item: it must still equal the share counted point
// by point against every body, most of all for bodies that only graze the item's rim.
TEST(SightLineShare, EqualsThePointByPointCountForBodiesWideOfOrGrazingTheItem) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0, 1);
    int partly = 0;
    int wide = 0;
    for (int i = 0; i < 4000; ++i) {
        const float size = 1 + 5 * unit(random);
        const game::SightBlocker body{{0, 0, 100}, 0.5f * size, 2 * size};
        const Vector3 eye(0, 4 + 5 * unit(random), 100 - 5 - 4 * unit(random));
        const float radius = 0.2f + 1.3f * unit(random);
        // Items beside the body's line of sight, from clear through it to well wide of it.
        const float aside = (body.radius + radius) * (0.3f + 1.2f * unit(random));
        const Vector3 center(unit(random) < 0.5f ? aside : -aside, 3 * unit(random) * radius,
                             104 + 20 * unit(random));
        const std::vector<game::SightBlocker> blockers{body};
        int seen = 0;
        const std::vector<Vector3> points = game::SightLine::FacingPoints(eye, center, radius);
        for (const Vector3& point : points) seen += !game::SightLine::Hidden(blockers, eye, point);
        const float expected = static_cast<float>(seen) / static_cast<float>(points.size());
        ASSERT_EQ(game::SightLine::UnhiddenShare(eye, center, radius, blockers), expected)
            << "case " << i;
        partly += expected > 0 && expected < 1;
        wide += expected == 1;
    }
    // The cases reach both sides of the rim, so the comparison means something.
    EXPECT_GT(partly, 100);
    EXPECT_GT(wide, 100);
}

}  // namespace
