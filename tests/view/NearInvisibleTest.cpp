#include <gtest/gtest.h>

#include <string>

#include "Support.h"
#include "app/runner/GameComponents.h"
#include "platform/presentation/MeshRenderer.h"
#include "platform/presentation/TextLabel.h"
#include "platform/scenefile/SceneFile.h"

using namespace platform;

namespace {

constexpr float Frame = 1.0f / 60.0f;

// A wall with two materials and a lamp below it, a second wall sharing the material name, a
// hidden child whose renderer is not collected, and a sign label; the camera stands where each
// test puts it and, with no racer to follow, stays there.
const char* const FadeScene = R"({
  "objects": [
    {"name": "Camera", "position": [0, 0, -500], "components": [{"type": "CameraController"}]},
    {"name": "Wall", "position": [0, 0, 0],
     "components": [
       {"type": "MeshRenderer", "_mesh": "Cube",
        "_materials": [{"_name": "Stone", "_color": [0.2, 0.3, 0.4, 1]},
                       {"_name": "Moss", "_color": [0, 1, 0, 1]}]},
       {"type": "NearInvisibleObjectController"}],
     "children": [
       {"name": "Lamp", "position": [0, 3, 0],
        "components": [{"type": "MeshRenderer", "_materials": [{"_name": "Glass"}]}]},
       {"name": "Hidden", "active": false,
        "components": [{"type": "MeshRenderer", "_materials": [{"_name": "Stone"}]}]}]},
    {"name": "FarWall", "position": [0, 0, 1000],
     "components": [{"type": "MeshRenderer", "_materials": [{"_name": "Stone"}]},
                    {"type": "NearInvisibleObjectController"}]},
    {"name": "Sign", "position": [0, 0, 0],
     "components": [{"type": "TextLabel", "_text": "Go!", "_color": [1, 0.5, 0, 1]},
                    {"type": "NearInvisibleTextObjectController", "_visibleMinDistance": 10}]},
    {"name": "Caption", "position": [0, 0, 0],
     "components": [{"type": "TextLabel", "_text": "x2"},
                    {"type": "NearInvisibleTextObjectController"}]}
  ]})";

class NearFade : public ::testing::Test {
protected:
    NearFade()
        : world([](Scene& scene) {
              app::RegisterGameComponents();
              BuildSceneFromText(scene, FadeScene, "fade.json");
          }) {}

    GameObject& Object(const std::string& path) { return *world.Scene().Find(path); }
    Material& MaterialOf(const std::string& path, size_t i = 0) {
        return Object(path).GetComponent<MeshRenderer>()->MaterialAt(i);
    }
    float WallAlpha() { return MaterialOf("Wall").color.a; }
    float LabelAlpha(const std::string& path) {
        return Object(path).GetComponent<TextLabel>()->GetColor().a;
    }
    void CameraAtDistance(float d) { Object("Camera").SetPosition({0, 0, -d}); }

    testing_support::TestWorld world;
};

TEST_F(NearFade, TheThresholdDistanceItselfCountsAsFarAway) {
    struct Case {
        float distance;
        float alphaAfterOneFrame;  // from a half-faded start
    };
    const Case cases[] = {
        {224.9f, 0.5f - Frame},  // closer than 225: fading out
        {225, 0.5f + Frame},     // exactly at it: visible
        {400, 0.5f + Frame},
    };
    for (const Case& c : cases) {
        CameraAtDistance(c.distance);
        MaterialOf("Wall").color.a = 0.5f;
        world.Frames(1);
        EXPECT_NEAR(WallAlpha(), c.alphaAfterOneFrame, 1e-6f) << "distance " << c.distance;
    }
}

TEST_F(NearFade, AFullFadeTakesOneSecondAndAReversalGoesOnFromWhereItIs) {
    world.Frames(1);
    EXPECT_EQ(WallAlpha(), 1);
    CameraAtDistance(100);
    world.Frames(30);
    EXPECT_NEAR(WallAlpha(), 0.5f, 1e-4f);
    CameraAtDistance(300);  // away again, halfway through
    world.Frames(15);
    EXPECT_NEAR(WallAlpha(), 0.75f, 1e-4f);
    CameraAtDistance(0);
    world.Frames(60);
    EXPECT_EQ(WallAlpha(), 0);  // lands on 0, never below
    world.Frames(5);
    EXPECT_EQ(WallAlpha(), 0);
}

TEST_F(NearFade, EveryActiveMaterialOfTheObjectFadesAndNothingElse) {
    CameraAtDistance(50);
    world.Frames(30);
    EXPECT_NEAR(MaterialOf("Wall", 0).color.a, 0.5f, 1e-4f);
    EXPECT_NEAR(MaterialOf("Wall", 1).color.a, 0.5f, 1e-4f);
    EXPECT_NEAR(MaterialOf("Wall/Lamp").color.a, 0.5f, 1e-4f);
    // Colour stays; only the alpha moves.
    EXPECT_FLOAT_EQ(MaterialOf("Wall", 0).color.r, 0.2f);
    EXPECT_FLOAT_EQ(MaterialOf("Wall", 1).color.g, 1);
    // A child hidden at the first frame and another object with the same material keep theirs.
    EXPECT_EQ(MaterialOf("Wall/Hidden").color.a, 1);
    EXPECT_EQ(MaterialOf("FarWall").color.a, 1);
}

TEST_F(NearFade, ATextLabelFadesByItsOwnThresholdAndNeverAtZero) {
    CameraAtDistance(5);  // inside the sign's 10, at any distance outside the caption's 0
    world.Frames(30);
    EXPECT_NEAR(LabelAlpha("Sign"), 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(Object("Sign").GetComponent<TextLabel>()->GetColor().g, 0.5f);
    EXPECT_EQ(LabelAlpha("Caption"), 1);

    CameraAtDistance(0);  // right on top of both
    world.Frames(60);
    EXPECT_EQ(LabelAlpha("Sign"), 0);
    EXPECT_EQ(LabelAlpha("Caption"), 1);

    CameraAtDistance(10);
    world.Frames(20);
    EXPECT_NEAR(LabelAlpha("Sign"), 20 * Frame, 1e-4f);
}

}  // namespace
