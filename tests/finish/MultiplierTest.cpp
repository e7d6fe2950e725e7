/*
 * Exercises a row of three arcs in a small scene built from text, from their hidden start through
 * reveal, firing and fade-out. Each test steps the world once, then reports an arrival straight to
 * the finish and reads the arcs as more frames pass. Position and size of the racer are set
 * separately from the arrival, so a test can decide which arcs it has already passed and is big
 * enough for.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support.h"
#include "app/runner/GameComponents.h"
#include "finish/FinishController.h"
#include "finish/MultiplierArcController.h"
#include "platform/physics/BoxCollider.h"
#include "platform/presentation/ParticleSystem.h"
#include "platform/presentation/SpriteRenderer.h"
#include "platform/presentation/TextLabel.h"
#include "platform/scenefile/SceneFile.h"

using namespace platform;
using game::FinishController;
using game::MultiplierArcController;

namespace {

// One step of 1/60 s, the unit of the expected fade values: 3 * Frame is 0.05.
constexpr float Frame = 1.0f / 60.0f;

// Three arcs beyond the finish at z 110, 120 and 130 with thresholds 2, 4 and 6, revealed in
// that order. The racers stand where each test puts them (inactive, so they neither run nor
// steer) and arrive when the test says so.
const char* const ArcScene = R"({
  "objects": [
    {"name": "Finish", "position": [0, 0, 100], "components": [{"type": "FinishController"}]},
    {"name": "You", "active": false, "position": [0, 0, 90],
     "components": [{"type": "PlayerController", "_controlType": "Real"}, {"type": "BoxCollider"}]},
    {"name": "Bot", "active": false, "position": [0, 0, 90],
     "components": [{"type": "PlayerController", "_controlType": "Fake"}, {"type": "BoxCollider"}]},
    {"name": "Session", "active": false,
     "components": [{"type": "GameController", "_realPlayer": "You"}]},
    {"name": "Row", "components": [{"type": "MultiplierController", "_arcs": ["Arc1", "Arc2", "Arc3"]}]},
    {"name": "Arc1", "position": [0, 0, 110],
     "components": [{"type": "SpriteRenderer", "_color": [1, 0, 0, 1]},
                    {"type": "MultiplierArcController", "_playerScale": 2, "_effect": "Arc1/Effect"}],
     "children": [
       {"name": "Caption", "position": [0, 4, 0],
        "components": [{"type": "TextLabel", "_text": "x2", "_color": [1, 1, 0, 1]}]},
       {"name": "Effect", "components": [{"type": "ParticleSystem", "_duration": 5}]}]},
    {"name": "Arc2", "position": [0, 0, 120],
     "components": [{"type": "SpriteRenderer", "_color": [0, 1, 0, 1]},
                    {"type": "MultiplierArcController", "_playerScale": 4, "_effect": "Arc2/Effect"}],
     "children": [
       {"name": "Caption", "components": [{"type": "TextLabel", "_text": "x3"}]},
       {"name": "Effect", "components": [{"type": "ParticleSystem", "_duration": 5}]}]},
    {"name": "Arc3", "position": [0, 0, 130],
     "components": [{"type": "SpriteRenderer"},
                    {"type": "MultiplierArcController", "_playerScale": 6, "_effect": "Arc3/Effect"}],
     "children": [
       {"name": "Caption", "components": [{"type": "TextLabel", "_text": "x4"}]},
       {"name": "Effect", "components": [{"type": "ParticleSystem", "_duration": 5}]}]}
  ]})";

// The test framework makes a new fixture for each test, so no arc stays revealed or used from one
// test to the next.
class MultiplierArcs : public ::testing::Test {
protected:
    // The scene text names game components by type, so they are registered before it is built.
    MultiplierArcs()
        : world([](Scene& scene) {
              app::RegisterGameComponents();
              BuildSceneFromText(scene, ArcScene, "arcs.json");
          }) {}

    // A slash leads from a parent to its child, as in "Arc1/Caption". The path must exist in
    // ArcScene, because the result is dereferenced without a check.
    GameObject& Object(const std::string& path) { return *world.Scene().Find(path); }
    // Arcs count from 1, as in the scene's names: Arc(1) stands at z 110 with threshold 2.
    MultiplierArcController& Arc(int i) {
        return *Object("Arc" + std::to_string(i)).GetComponent<MultiplierArcController>();
    }
    Color SpriteColor(int i) {
        return Object("Arc" + std::to_string(i)).GetComponent<SpriteRenderer>()->GetColor();
    }
    GameObject& Caption(int i) { return Object("Arc" + std::to_string(i) + "/Caption"); }
    Color CaptionColor(int i) { return Caption(i).GetComponent<TextLabel>()->GetColor(); }
    bool EffectPlaying(int i) {
        return Object("Arc" + std::to_string(i) + "/Effect")
            .GetComponent<ParticleSystem>()
            ->IsPlaying();
    }
    // Moves and sizes only "You"; "Bot" stays at z 90.
    void Place(float z, float scale) {
        Object("You").SetPosition({0, 0, z});
        Object("You").SetLocalScale(Vector3::One() * scale);
    }
    // Hands the racer's collider to the finish directly, so no overlap is needed and the racer may
    // stand at any z.
    void Arrive(const std::string& racer) {
        FinishController::Instance()->TriggerEntered(*Object(racer).GetComponent<BoxCollider>());
    }

    testing_support::TestWorld world;
};

TEST_F(MultiplierArcs, TheArcsWaitHiddenAndDisabled) {
    world.Frames(1);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_FALSE(Arc(i).Enabled()) << "arc " << i;
        EXPECT_EQ(SpriteColor(i).a, 0) << "arc " << i;
        EXPECT_EQ(CaptionColor(i).a, 0) << "arc " << i;
    }
    // Hiding clears alpha alone: the red of the sprite and the green of the caption still have
    // their scene values.
    EXPECT_EQ(SpriteColor(1).r, 1);
    EXPECT_EQ(CaptionColor(1).g, 1);
}

TEST_F(MultiplierArcs, AfterABotArrivedFirstNoArcEverAppears) {
    world.Frames(1);
    // Past all three arcs and above their largest threshold, 6, so neither place nor size can be
    // what keeps them from firing.
    Place(200, 12);
    Arrive("Bot");
    Arrive("You");
    world.Frames(120);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_FALSE(Arc(i).Enabled()) << "arc " << i;
        EXPECT_FALSE(Arc(i).Used()) << "arc " << i;
        EXPECT_EQ(SpriteColor(i).a, 0) << "arc " << i;
        EXPECT_FALSE(EffectPlaying(i)) << "arc " << i;
    }
}

TEST_F(MultiplierArcs, TheArcsAppearATenthOfASecondApartInOrderAndFadeIn) {
    world.Frames(1, 0.02f);
    Arrive("You");
    // The first arc is revealed within the arrival call itself, so its time is taken before
    // another frame runs.
    std::vector<double> revealed{world.engine.Time()};
    EXPECT_TRUE(Arc(1).Enabled());
    EXPECT_FALSE(Arc(2).Enabled());
    for (int frame = 0; frame < 40; ++frame) {
        world.Frames(1, 0.02f);
        // Starts at the first arc not yet recorded and stops at one still disabled: with one time
        // stored, it looks at arc 2 first. Times are therefore stored in arc order.
        for (int i = static_cast<int>(revealed.size()) + 1; i <= 3 && Arc(i).Enabled(); ++i)
            revealed.push_back(world.engine.Time());
    }
    ASSERT_EQ(revealed.size(), 3u);
    // A reveal is noticed only after a whole frame, so the gap may be off by one step of 0.02 s,
    // plus rounding.
    EXPECT_NEAR(revealed[1] - revealed[0], 0.1, 0.02 + 1e-6);
    EXPECT_NEAR(revealed[2] - revealed[1], 0.1, 0.02 + 1e-6);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(SpriteColor(i).a, 1) << "arc " << i;
        EXPECT_EQ(CaptionColor(i).a, 1) << "arc " << i;
        EXPECT_FALSE(Arc(i).Used()) << "arc " << i;  // the racer is still before the arcs
    }
}

TEST_F(MultiplierArcs, AnArcAlreadyPassedFiresAtItsFirstUpdateAfterTheReveal) {
    world.Frames(1);
    Place(125, 5);  // past the first two, big enough for them, short of and too small for the third
    Arrive("You");
    // Being revealed does not fire an arc, even with the racer already past it; that waits for the
    // next frame.
    EXPECT_FALSE(Arc(1).Used());
    world.Frames(1);
    EXPECT_TRUE(Arc(1).Used());
    EXPECT_TRUE(EffectPlaying(1));

    // Waits at most 30 frames, half a second, so a reveal that never comes ends in a failed
    // assertion and not an endless loop.
    int frames = 0;
    while (!Arc(2).Enabled() && frames++ < 30) world.Frames(1);
    ASSERT_TRUE(Arc(2).Enabled());
    EXPECT_FALSE(Arc(2).Used());
    world.Frames(1);
    EXPECT_TRUE(Arc(2).Used());

    world.Frames(60);
    // The fade-in of the first arc was stopped when it fired: it ends invisible.
    EXPECT_EQ(SpriteColor(1).a, 0);
    EXPECT_EQ(CaptionColor(1).a, 0);
    EXPECT_TRUE(Arc(3).Enabled());
    EXPECT_FALSE(Arc(3).Used());
    // The third arc was revealed but not fired, so its fade-in ran to the end.
    EXPECT_EQ(SpriteColor(3).a, 1);
    EXPECT_FALSE(EffectPlaying(3));
}

TEST(MultiplierArc, FiresOnceStrictlyPastItAtOrAboveItsThreshold) {
    struct Case {
        float z;
        float scale;
        bool fires;
    };
    // Place and size are tried apart: at z 111 with scale 1.99 only the size falls short, at z 110
    // with scale 12 only the place does.
    const Case cases[] = {
        {111, 2, true},       // exactly the threshold
        {111, 1.99f, false},  // a little smaller
        {110, 12, false},     // level with the arc
        {109, 12, false},     // before it
        {115, 3, true},
    };
    for (const Case& c : cases) {
        // A new world for each case, since an arc used in one would still be used in the next.
        testing_support::TestWorld world([](Scene& scene) {
            app::RegisterGameComponents();
            BuildSceneFromText(scene, ArcScene, "arcs.json");
        });
        world.Frames(1);
        GameObject& you = *world.Scene().Find("You");
        you.SetPosition({0, 0, c.z});
        you.SetLocalScale(Vector3::One() * c.scale);
        FinishController::Instance()->TriggerEntered(*you.GetComponent<BoxCollider>());
        // Enough for the first arc, which is enabled on arrival and can fire in the next frame.
        world.Frames(3);
        const auto& arc = *world.Scene().Find("Arc1")->GetComponent<MultiplierArcController>();
        EXPECT_EQ(arc.Used(), c.fires) << "z " << c.z << ", scale " << c.scale;
        EXPECT_EQ(world.Scene().Find("Arc1/Effect")->GetComponent<ParticleSystem>()->IsPlaying(),
                  c.fires)
            << "z " << c.z << ", scale " << c.scale;
    }
}

TEST_F(MultiplierArcs, ARacerLevelWithAnArcFiresItOnceItIsPast) {
    world.Frames(1);
    Place(110, 12);
    Arrive("You");
    world.Frames(5);
    EXPECT_FALSE(Arc(1).Used());
    // A hundredth of a unit past is enough, and the arc still notices it frames after its reveal.
    Place(110.01f, 12);
    world.Frames(1);
    EXPECT_TRUE(Arc(1).Used());
}

TEST_F(MultiplierArcs, AnArcFiredAfterItsFadeInFadesOutFromFullGrowsAndLiftsItsCaption) {
    world.Frames(1);
    // Short of the whole row, so the first arc can finish its fade-in before anything fires it.
    Place(90, 3);
    Arrive("You");
    world.Frames(30);
    ASSERT_EQ(SpriteColor(1).a, 1);
    ASSERT_EQ(CaptionColor(1).a, 1);
    // Copied before the arc fires, because the rise is measured from here.
    const Vector3 captionStart = Caption(1).Position();

    Place(125, 3);  // past the first two arcs, big enough only for the first
    world.Frames(1);
    ASSERT_TRUE(Arc(1).Used());
    // The firing frame already takes one fade step: the sprite loses 3 per second and is at 0.95,
    // the caption loses 1 per second and is at about 0.983.
    EXPECT_NEAR(SpriteColor(1).a, 1 - 3 * Frame, 1e-5f);
    EXPECT_NEAR(CaptionColor(1).a, 1 - Frame, 1e-5f);
    EXPECT_EQ(SpriteColor(1).r, 1);
    EXPECT_EQ(CaptionColor(1).g, 1);
    EXPECT_TRUE(EffectPlaying(1));

    world.Frames(20);  // a third of a second in all: the sprite is gone, the caption not yet
    // After 21 frames the sprite's fade would be at 1 - 63/60, below zero, and is held at 0; the
    // caption is at 0.65.
    EXPECT_EQ(SpriteColor(1).a, 0);
    EXPECT_NEAR(CaptionColor(1).a, 1 - 21 * Frame, 1e-4f);

    world.Frames(60);
    EXPECT_EQ(CaptionColor(1).a, 0);
    EXPECT_EQ(Caption(1).LocalScale().x, 3);
    EXPECT_EQ(Caption(1).LocalScale().z, 3);
    // From y 4, where the scene puts the caption, to y 14.
    EXPECT_NEAR(Caption(1).Position().y, captionStart.y + 10, 1e-3f);
    EXPECT_FLOAT_EQ(Caption(1).Position().z, captionStart.z);
    // The racer at z 125 is past this arc too, but its scale of 3 is below the threshold of 4.
    EXPECT_FALSE(Arc(2).Used());

    // The count covers the whole scene, so the reveals and fade-ins of the other two arcs must
    // have ended as well.
    world.Frames(120);
    EXPECT_EQ(world.Scene().Routines().Count(), 0u);  // every fade, growth and rise has ended
}

}  // namespace
