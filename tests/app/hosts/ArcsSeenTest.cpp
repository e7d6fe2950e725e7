// How much of an arc a frame shows: on screen, and not behind a racer's body.
#include <gtest/gtest.h>

#include <vector>

#include "Support.h"
#include "app/hosts/ArcsSeen.h"
#include "platform/core/GameObject.h"
#include "platform/render/Matrix4.h"

namespace {

using namespace platform;
using app::ArcsSeen;

// An eye 4 units up at the origin looking along +z, through a square screen 60 degrees high:
// 20 units ahead it sees 11.5 units either side, more than an arc's 7.6.
class ArcsSeenTest : public ::testing::Test {
protected:
    ArcsSeenTest()
        : world([this](Scene& scene) {
              arc = scene.CreateObject("Arc");
              arc->SetLocalPosition({0, 0, 20});
              for (int i = 0; i < 2; ++i) racers.push_back(scene.CreateObject("Racer"));
          }) {}

    float Shown(std::vector<const GameObject*> hiding) const {
        return ArcsSeen::ShownShare(*arc, view, Eye, hiding);
    }
    void Place(GameObject* racer, const Vector3& at, float scale) {
        racer->SetLocalPosition(at);
        racer->SetLocalScale(Vector3::One() * scale);
    }

    const Vector3 Eye{0, 4, 0};
    const Matrix4 view = Matrix4::Perspective(60, 1, 0.3f, 400) *
                         Matrix4::TRS(Eye, Quaternion(), Vector3::One()).Inverse();
    GameObject* arc = nullptr;
    std::vector<GameObject*> racers;
    testing_support::TestWorld world;
};

TEST_F(ArcsSeenTest, AWholeArchInViewIsShownWhole) {
    EXPECT_EQ(Shown({}), 1);
    // A racer beside the track and one beyond the arc hide nothing of it.
    Place(racers[0], {12, 0, 10}, 2);
    Place(racers[1], {0, 0, 30}, 10);
    EXPECT_EQ(Shown({racers[0], racers[1]}), 1);
}

TEST_F(ArcsSeenTest, ARacerInFrontHidesAsMuchAsItsBodyCovers) {
    struct Case {
        float scale;
        float least, most;
    };
    // Just in front of the arc, on its middle: a small racer passes under the arch and hides
    // none of it, one four times as big the top of it, one ten times as big more than half of
    // it (all within 5 units of the middle).
    const Case cases[] = {{1, 1, 1}, {4, 0.5f, 0.85f}, {10, 0.3f, 0.49f}};
    for (const Case& c : cases) {
        Place(racers[0], {0, 0, 19.5f}, c.scale);
        const float shown = Shown({racers[0]});
        EXPECT_GE(shown, c.least) << "scale " << c.scale;
        EXPECT_LE(shown, c.most) << "scale " << c.scale;
    }
}

TEST_F(ArcsSeenTest, WhatIsOffTheScreenIsNotShown) {
    arc->SetLocalPosition({11.5f, 0, 20});  // its middle at the screen's right edge
    const float half = Shown({});
    EXPECT_GT(half, 0.4f);
    EXPECT_LT(half, 0.6f);
    arc->SetLocalPosition({0, 0, -20});  // behind the eye
    EXPECT_EQ(Shown({}), 0);
}

TEST(ArcsSeenReport, CountsTheArcsShownAtLeastHalf) {
    ArcsSeen seen;
    EXPECT_EQ(seen.Report(), "");  // no arc lit, no line
    for (const float share : {1.0f, 0.5f, 0.49f, 0.8f}) seen.Add(share);
    EXPECT_EQ(seen.Report(), "arcs seen: 0.750 (3 of 4 lit; the least shown 0.49)");
}

}  // namespace
