#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Support.h"
#include "app/runner/GameComponents.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/presentation/MeshRenderer.h"
#include "platform/scenefile/SceneFile.h"
#include "view/CrownController.h"

using namespace platform;
using game::CrownController;

namespace {

constexpr float Frame = 1.0f / 60.0f;
constexpr float ScaleSpeed = 2;
constexpr float MoveSpeed = 3;
constexpr float StartScale = 0.5f;
constexpr float StartY = 2;
// The pop steps the scale as a vector: a uniform scale moves by 1/sqrt(3) of the step per axis.
constexpr float Sqrt3 = 1.7320508f;

// Three racers stand where each test puts them (inactive, so they neither run nor steer), each
// with a crown point one unit above its origin; the progress bar picks the leader from their
// positions. The crown's body is kinematic and its collider, on a hidden child, disabled.
const char* const CrownScene = R"({
  "templates": [
    {"name": "SpareBar", "components": [{"type": "UIProgressController", "_startPoint": "Start"}]}
  ],
  "objects": [
    {"name": "Start", "position": [0, 0, 0]},
    {"name": "Finish", "position": [0, 0, 100], "components": [{"type": "FinishController"}]},
    {"name": "You", "active": false, "position": [0, 0, 10], "scale": [2, 2, 2],
     "components": [{"type": "PlayerController", "_controlType": "Real",
                     "_crownPoint": "You/CrownPoint"}],
     "children": [{"name": "CrownPoint", "position": [0, 1, 0]}]},
    {"name": "BotA", "active": false, "position": [0, 0, 5], "rotation": [0, 90, 0],
     "components": [{"type": "PlayerController", "_controlType": "Fake",
                     "_crownPoint": "BotA/CrownPoint"}],
     "children": [{"name": "CrownPoint", "position": [0, 1, 0]}]},
    {"name": "BotB", "active": false, "position": [0, 0, 0],
     "components": [{"type": "PlayerController", "_controlType": "Fake",
                     "_crownPoint": "BotB/CrownPoint"}],
     "children": [{"name": "CrownPoint", "position": [0, 1, 0]}]},
    {"name": "Session", "active": false,
     "components": [{"type": "GameController", "_realPlayer": "You"}]},
    {"name": "Bar", "components": [{"type": "UIProgressController", "_startPoint": "Start"}]},
    {"name": "Crown", "position": [0, 50, 0],
     "components": [
       {"type": "CrownController", "_scaleSpeed": 2, "_moveSpeed": 3, "_startScale": 0.5,
        "_startY": 2},
       {"type": "RigidBody", "_kinematic": true}, {"type": "MeshRenderer"}],
     "children": [
       {"name": "Hit", "active": false,
        "components": [{"type": "BoxCollider", "enabled": false}]}]}
  ]})";

class LeaderCrown : public ::testing::Test {
protected:
    LeaderCrown()
        : world([](Scene& scene) {
              app::RegisterGameComponents();
              BuildSceneFromText(scene, CrownScene, "crown.json");
          }) {}

    GameObject& Object(const std::string& path) { return *world.Scene().Find(path); }
    GameObject& CrownObject() { return Object("Crown"); }
    Vector3 CrownPoint(const std::string& racer) {
        return Object(racer + "/CrownPoint").Position();
    }
    RigidBody& Body() { return *CrownObject().GetComponent<RigidBody>(); }
    BoxCollider& Hit() { return *Object("Crown/Hit").GetComponent<BoxCollider>(); }
    size_t Routines() { return world.Scene().Routines().Count(); }
    void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
        EXPECT_NEAR(a.x, b.x, tolerance);
        EXPECT_NEAR(a.y, b.y, tolerance);
        EXPECT_NEAR(a.z, b.z, tolerance);
    }

    // BotA leads for one frame and hands the lead back: You then gets the drop and the pop.
    void HandOverAndBack() {
        Object("BotA").SetPosition({0, 0, 50});
        world.Frames(1);
        Object("BotA").SetPosition({0, 0, 5});
        world.Frames(1);
    }

    testing_support::TestWorld world;
};

TEST_F(LeaderCrown, TheFirstLeaderWearsItFromTheFirstFrame) {
    // The scene puts the crown 50 units up; the first frame has it on You, at You's size.
    world.Frames(1);
    ExpectNear(CrownObject().Position(), CrownPoint("You"), 0);
    ExpectNear(CrownObject().LocalScale(), {2, 2, 2}, 0);
    EXPECT_TRUE(Equal(CrownObject().Rotation(), Object("You/CrownPoint").Rotation()));
    EXPECT_EQ(Routines(), 0u);
    // It is not drawn one step behind on the way from where the scene put it.
    EXPECT_EQ(CrownObject().DrawnWithMotionOf(), &Object("You"));
}

TEST_F(LeaderCrown, ALeaderRegainingTheLeadGetsTheDropAndThePop) {
    world.Frames(1);
    HandOverAndBack();
    // You leads again at scale 2: the drop starts StartY times its height above the crown point,
    // the pop at StartScale times its size and takes its first step toward 1.2 times its size.
    ExpectNear(CrownObject().Position(), CrownPoint("You") + Vector3(0, StartY * 2, 0));
    EXPECT_NEAR(CrownObject().LocalScale().x, StartScale * 2 + ScaleSpeed * 2.4f * Frame / Sqrt3,
                1e-5f);
    EXPECT_EQ(Routines(), 2u);

    world.Frames(1);
    EXPECT_NEAR(CrownObject().Position().y,
                CrownPoint("You").y + StartY * 2 - MoveSpeed * 2 * Frame, 1e-4f);

    float largest = 0;
    for (int i = 0; i < 120; ++i) {
        world.Frames(1);
        largest = std::max(largest, CrownObject().LocalScale().x);
    }
    // The return to the owner's size starts in the frame in which the overshoot peaks.
    EXPECT_LE(largest, 2 * 1.2f);
    EXPECT_GT(largest, 2 * 1.2f - ScaleSpeed * 2 * Frame);
    EXPECT_EQ(Routines(), 0u);
    ExpectNear(CrownObject().Position(), CrownPoint("You"), 0);
    ExpectNear(CrownObject().LocalScale(), {2, 2, 2}, 0);

    // Once the animation is over the crown copies the owner every frame.
    Object("You").SetPosition({1, 0, 12});
    Object("You").SetLocalScale({3, 3, 3});
    world.Frames(1);
    ExpectNear(CrownObject().Position(), CrownPoint("You"), 0);
    ExpectNear(CrownObject().LocalScale(), {3, 3, 3}, 0);
    EXPECT_TRUE(Equal(CrownObject().Rotation(), Object("You/CrownPoint").Rotation()));
}

TEST_F(LeaderCrown, WhileThePopRunsTheCrownDoesNotCopyTheOwnersScale) {
    world.Frames(1);
    HandOverAndBack();
    world.Frames(1);
    Object("You").SetLocalScale({4, 4, 4});
    world.Frames(1);
    EXPECT_LT(CrownObject().LocalScale().x, 4);
    EXPECT_GT(Routines(), 0u);
    world.Frames(120);
    ExpectNear(CrownObject().LocalScale(), {4, 4, 4}, 0);
}

TEST_F(LeaderCrown, ALeaderChangeMidAnimationRestartsBothOnTheNewOwner) {
    world.Frames(1);
    HandOverAndBack();
    world.Frames(8);
    ASSERT_EQ(Routines(), 2u);
    Object("BotA").SetPosition({0, 0, 50});
    world.Frames(1);
    // BotA is of scale 1 and turned by 90 degrees.
    ExpectNear(CrownObject().Position(), CrownPoint("BotA") + Vector3(0, StartY, 0));
    EXPECT_NEAR(CrownObject().LocalScale().x, StartScale + ScaleSpeed * 1.2f * Frame / Sqrt3,
                1e-5f);
    EXPECT_TRUE(Equal(CrownObject().Rotation(), Object("BotA/CrownPoint").Rotation()));
    EXPECT_EQ(Routines(), 2u);  // the old pair was stopped

    world.Frames(120);
    EXPECT_EQ(Routines(), 0u);
    ExpectNear(CrownObject().Position(), CrownPoint("BotA"), 0);
    ExpectNear(CrownObject().LocalScale(), {1, 1, 1}, 0);
}

// A lost wearer leaves no head to sit on: the crown falls from where it was to the ground,
// spinning and shrinking away in half a second, and only then drops onto the next leader. Lost
// mid-animation, the drop and the pop end with it.
TEST_F(LeaderCrown, ACrownWhoseWearerIsLostFallsAndShrinksAwayThenDropsOntoTheNextLeader) {
    for (const bool midAnimation : {false, true}) {
        SCOPED_TRACE(midAnimation ? "lost during the drop" : "lost wearing it");
        world.engine.LoadScene(0);
        world.Frames(1);
        if (midAnimation) {
            HandOverAndBack();
            world.Frames(4);
            ASSERT_EQ(Routines(), 2u);
        }
        const Vector3 start = CrownObject().Position();
        const float startScale = CrownObject().LocalScale().x;
        world.Scene().Destroy(Object("You"));
        world.Frames(1);
        EXPECT_EQ(Routines(), 1u) << "the fall alone";
        MeshRenderer& mesh = *CrownObject().GetComponent<MeshRenderer>();
        float lastY = start.y, lastScale = startScale;
        int frames = 1;
        for (; Routines() > 0 && frames < 60; ++frames) {
            EXPECT_LE(CrownObject().Position().y, lastY);
            EXPECT_GE(CrownObject().Position().y, 0);
            EXPECT_LT(CrownObject().LocalScale().x, lastScale + 1e-6f);
            EXPECT_NEAR(CrownObject().Position().x, start.x, 1e-5f);
            EXPECT_NEAR(CrownObject().Position().z, start.z, 1e-5f);
            EXPECT_TRUE(mesh.Enabled());
            lastY = CrownObject().Position().y;
            lastScale = CrownObject().LocalScale().x;
            world.Frames(1);
        }
        EXPECT_NEAR(frames, 30, 1) << "half a second";
        EXPECT_LT(lastY, start.y - 0.5f);
        EXPECT_LT(lastScale, 0.1f * startScale);
        EXPECT_FALSE(mesh.Enabled()) << "gone from sight once it has shrunk away";
        EXPECT_EQ(CrownObject().DrawnWithMotionOf(), nullptr);

        // BotA leads now: the next frame it gets the drop, shown again, at its own size.
        world.Frames(1);
        EXPECT_TRUE(mesh.Enabled());
        ExpectNear(CrownObject().Position(), CrownPoint("BotA") + Vector3(0, StartY, 0));
        EXPECT_EQ(Routines(), 2u);
        world.Frames(120);
        ExpectNear(CrownObject().Position(), CrownPoint("BotA"), 0);
        EXPECT_TRUE(Body().IsKinematic()) << "never thrown: a leader was left";
    }
}

TEST_F(LeaderCrown, WithNoLeaderTheCrownIsThrownOnceAndFollowsALaterLeaderUnthrown) {
    world.Frames(3);
    EXPECT_TRUE(Body().IsKinematic());
    EXPECT_FALSE(Hit().Enabled());

    world.Scene().Destroy(Object("Bar"));  // nobody decides a leader any more
    world.Frames(1);
    EXPECT_FALSE(Body().IsKinematic());
    EXPECT_TRUE(Hit().Enabled());  // found although its object is hidden

    // Put back as the scene had it: nothing throws it again.
    Body().SetKinematic(true);
    Hit().SetEnabled(false);
    world.Frames(5);
    EXPECT_TRUE(Body().IsKinematic());
    EXPECT_FALSE(Hit().Enabled());

    GameObject* bar = world.Scene().Instantiate(*world.Scene().Find("SpareBar"));
    world.Frames(2);
    EXPECT_NEAR(CrownObject().Position().x, CrownPoint("You").x, 1e-5f);
    EXPECT_NEAR(CrownObject().Position().z, CrownPoint("You").z, 1e-5f);

    world.Scene().Destroy(*bar);
    world.Frames(5);
    EXPECT_TRUE(Body().IsKinematic());
    EXPECT_FALSE(Hit().Enabled());
}

}  // namespace
