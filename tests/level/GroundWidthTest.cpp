/*
 * Checks that LevelController::GetGroundWidthFor(z) gives the free distance from x = 0 to the
 * Border walls on both sides, added up, at depth z. Each test builds a small TestWorld out of box
 * walls, runs one frame and then asks for the width. The call takes no scene, so the world has to
 * be alive while it is made. The last test changes one wall after a first ask and compares the
 * answer with CastWidth, which does the two raycasts itself.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Support.h"
#include "level/LevelController.h"
#include "platform/core/Layers.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"

using namespace platform;
using testing_support::TestWorld;

namespace {

constexpr float TrackLength = 40;

// A wall one unit thick, 40 long and 2 high, standing on the ground with its inner face at x.
GameObject* AddWall(Scene& scene, const std::string& layer, float innerX, float side) {
    // Walls of one layer share this name, so a test that needs a certain wall keeps the returned
    // pointer instead of searching for it.
    GameObject* wall = scene.CreateObject(layer + "Wall");
    wall->SetLayer(Layers::IndexOf(layer));
    // With innerX = 4 and side = +1 the centre is at 4.5 and the box spans 4 to 5. In height it
    // spans -0.5 to 1.5, so a ray at y = 0 meets it; in depth it runs from 0 to 40.
    wall->SetPosition({innerX + side * 0.5f, 0.5f, TrackLength / 2});
    wall->SetLocalScale({1, 2, TrackLength});
    wall->AddComponent<BoxCollider>();
    return wall;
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
    // The outer depths lie half a unit inside the ends of the walls at 0 and 40.
    for (const float z : {0.5f, 10.0f, 20.0f, 39.5f})
        EXPECT_NEAR(game::LevelController::GetGroundWidthFor(z), 8.0f, 1e-3f) << "at z = " << z;
}

INSTANTIATE_TEST_SUITE_P(Borders, BorderWidth,
                         ::testing::Values(WidthCase{"Symmetric", -4, 4},
                                           WidthCase{"Asymmetric", -3, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

// The extra walls stand nearer than the borders. Casts without a layer mask would stop at 1 on
// either side and give 2 instead of 8.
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

// The right cast gives 4 and the left one hits nothing. At z = 50 the walls, which end at 40, are
// behind both casts.
TEST(GroundWidth, AMissingBorderAddsNothing) {
    TestWorld world([](Scene& scene) { AddWall(scene, "Border", 4, +1); });
    world.Frames(1);
    EXPECT_NEAR(game::LevelController::GetGroundWidthFor(20), 4.0f, 1e-3f);
    EXPECT_EQ(game::LevelController::GetGroundWidthFor(TrackLength + 10), 0.0f)
        << "beyond the end of the borders neither cast hits";
}

// The two casts the width is made of, made afresh.
float CastWidth(float z) {
    const uint32_t borders = Layers::Mask({"Border"});
    float width = 0;
    for (const Vector3& side : {Vector3::Right(), Vector3::Left()}) {
        // A fresh hit for each side, and its distance counts only when the cast succeeds, so a
        // side without a border adds 0.
        RaycastHit hit;
        if (Physics::Raycast({0, 0, z}, side, hit, Physics::Infinity, borders))
            width += hit.distance;
    }
    return width;
}

struct BorderChange {
    const char* name;
    std::function<void(Scene&, GameObject& right)> apply;
    float width;  // at z = 20, once a frame has run
};

// The width is kept between asks, but the borders can change in any of these ways: each time
// it must be what fresh casts give at that moment, and at once where casts see it at once.
TEST(GroundWidth, FollowsEveryChangeOfTheBordersAsFreshCastsDo) {
    // The left border stays at -4 and gives 4. Moved to 5.5, the right wall has its inner face at
    // 5: 4 + 5 = 9. Three units thick around 4.5, it reaches in to 3: 4 + 3 = 7.
    const std::vector<BorderChange> changes = {
        {"moved out",
         [](Scene&, GameObject& r) {
             r.SetPosition({5.5f, 0.5f, 20});
         },
         9},
        {"made thicker inwards",
         [](Scene&, GameObject& r) {
             r.SetLocalScale({3, 2, 40});
         },
         7},
        {"switched off",
         [](Scene&, GameObject& r) { r.GetComponent<BoxCollider>()->SetEnabled(false); }, 4},
        {"deactivated", [](Scene&, GameObject& r) { r.SetActive(false); }, 4},
        {"put on another layer",
         [](Scene&, GameObject& r) { r.SetLayer(Layers::IndexOf("Default")); }, 4},
        {"destroyed", [](Scene& s, GameObject& r) { s.Destroy(r); }, 4},
        {"joined by one further in",
         [](Scene& s, GameObject&) {
             // The old wall remains at 4, but the cast stops at the nearer one: 4 + 2 = 6.
             AddWall(s, "Border", 2, +1);
             s.FinishConstruction();
         },
         6},
    };
    for (const BorderChange& change : changes) {
        SCOPED_TRACE(change.name);
        GameObject* right = nullptr;
        TestWorld world([&](Scene& scene) {
            AddWall(scene, "Border", -4, -1);
            right = AddWall(scene, "Border", 4, +1);
        });
        world.Frames(1);
        // This first ask matters: it gives the controller a width to keep, so a stale one would
        // show up below.
        EXPECT_NEAR(game::LevelController::GetGroundWidthFor(20), 8.0f, 1e-3f);
        change.apply(world.Scene(), *right);
        // Compared with casts and not with change.width, which holds only after a frame has run.
        EXPECT_EQ(game::LevelController::GetGroundWidthFor(20), CastWidth(20)) << "at once";
        world.Frames(1);
        EXPECT_EQ(game::LevelController::GetGroundWidthFor(20), CastWidth(20));
        EXPECT_NEAR(game::LevelController::GetGroundWidthFor(20), change.width, 1e-3f);
    }
}

}  // namespace
