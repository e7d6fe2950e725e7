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
using game::SightBlocker;
using game::SightLine;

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

// The share seen without looking at the facing points, for food clear of the body, is the share
// the facing points give: items all round a racer's body, from well inside its outline to well
// outside, most of them near its edge, at every size a racer and an item may have.
TEST(SightLineShare, FoodClearOfTheBodyIsSeenWholeAsItsFacingPointsSay) {
    std::mt19937 random(11);
    const auto between = [&random](float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(random);
    };
    int clear = 0, nearMisses = 0, partlyHidden = 0, wrong = 0;
    std::string firstWrong;
    for (int i = 0; i < 20000; ++i) {
        const float size = between(0.3f, 8);
        const SightBlocker body{{between(-4, 4), 0, between(0, 300)}, 0.5f * size, 2 * size};
        const Vector3 eye = body.bottom + Vector3(between(-1, 1), between(3, 14), between(-16, -6));
        const float radius = 0.5f * between(0.2f, 4);
        const float reach = body.radius + radius;
        const Vector3 center =
            body.bottom + Vector3(between(-1.5f, 1.5f) * reach, between(0, body.height + reach),
                                  between(0.5f, 30));
        const std::vector<Vector3> points = SightLine::FacingPoints(eye, center, radius);
        int seen = 0;
        for (const Vector3& point : points) seen += !SightLine::Hidden({body}, eye, point);
        const float share = SightLine::UnhiddenShare(eye, center, radius, {body});
        const bool isClear = SightLine::Clear(body, eye, center, radius);
        clear += isClear;
        nearMisses += !isClear && seen == static_cast<int>(points.size());
        partlyHidden += seen > 0 && seen < static_cast<int>(points.size());
        if (share != static_cast<float>(seen) / static_cast<float>(points.size()) && !wrong++)
            firstWrong = "case " + std::to_string(i) + ": share " + std::to_string(share) +
                         ", facing points seen " + std::to_string(seen);
    }
    EXPECT_EQ(wrong, 0) << firstWrong;
    // The cases reach both sides of the quick answer, and the band between.
    EXPECT_GT(clear, 2000);
    EXPECT_GT(nearMisses, 200);
    EXPECT_GT(partlyHidden, 2000);
}

}  // namespace
