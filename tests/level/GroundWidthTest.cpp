#include <gtest/gtest.h>

#include <string>

#include "Support.h"
#include "level/LevelController.h"
#include "platform/core/Layers.h"
#include "platform/physics/BoxCollider.h"

using namespace platform;
using testing_support::TestWorld;

namespace {

constexpr float TrackLength = 40;

// A wall one unit thick, 40 long and 2 high, standing on the ground with its inner face at x.
void AddWall(Scene& scene, const std::string& layer, float innerX, float side) {
    GameObject* wall = scene.CreateObject(layer + "Wall");
    wall->SetLayer(Layers::IndexOf(layer));
    wall->SetPosition({innerX + side * 0.5f, 0.5f, TrackLength / 2});
    wall->SetLocalScale({1, 2, TrackLength});
    wall->AddComponent<BoxCollider>();
}

void AddBorders(Scene& scene, float left, float right) {
    AddWall(scene, "Border", left, -1);
    AddWall(scene, "Border", right, +1);
}

struct WidthCase {
    const char* name;
    float left;
    float right;
};

class BorderWidth : public ::testing::TestWithParam<WidthCase> {};

TEST_P(BorderWidth, IsTheSumOfBothSidesAtEveryDepthAlongTheBorders) {
    const WidthCase c = GetParam();
    TestWorld world([&](Scene& scene) { AddBorders(scene, c.left, c.right); });
    world.Frames(1);
    for (const float z : {0.5f, 10.0f, 20.0f, 39.5f})
        EXPECT_NEAR(game::LevelController::GetGroundWidthFor(z), 8.0f, 1e-3f) << "at z = " << z;
}

INSTANTIATE_TEST_SUITE_P(Borders, BorderWidth,
                         ::testing::Values(WidthCase{"Symmetric", -4, 4},
                                           WidthCase{"Asymmetric", -3, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GroundWidth, CollidersOnOtherLayersNeverShortenIt) {
    TestWorld world([](Scene& scene) {
        AddBorders(scene, -4, 4);
        AddWall(scene, "Food", 1, +1);
        AddWall(scene, "Default", -1, -1);
        AddWall(scene, "Player", 2.5f, +1);
    });
    world.Frames(1);
    EXPECT_NEAR(game::LevelController::GetGroundWidthFor(20), 8.0f, 1e-3f);
}

TEST(GroundWidth, AMissingBorderAddsNothing) {
    TestWorld world([](Scene& scene) { AddWall(scene, "Border", 4, +1); });
    world.Frames(1);
    EXPECT_NEAR(game::LevelController::GetGroundWidthFor(20), 4.0f, 1e-3f);
    EXPECT_EQ(game::LevelController::GetGroundWidthFor(TrackLength + 10), 0.0f)
        << "beyond the end of the borders neither cast hits";
}

}  // namespace
