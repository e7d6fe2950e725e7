#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support.h"
#include "app/runner/GameComponents.h"
#include "finish/FinishController.h"
#include "hud/UIProgressController.h"
#include "platform/core/SceneCheck.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scenefile/SceneFile.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "racers/PlayerController.h"

using namespace platform;
using game::FinishController;
using game::PlayerController;
using game::UIProgressController;

namespace {

constexpr float StartZ = 10;
constexpr float FinishZ = 110;
constexpr float BarWidth = 400;
constexpr float MarkerY = -30;
const Color FillColor{0.2f, 0.4f, 0.6f, 1};
const Color LeaderColor{1, 0.8f, 0, 1};
const Color EditorNotLeaderColor{1, 0, 0, 1};

// The racers stand where each test puts them: their objects are inactive, so they neither run
// nor steer, but they hold their registry slots in scene order (You, BotA, BotB).
const char* const BarScene = R"({
  "objects": [
    {"name": "Start", "position": [0, 0, 10]},
    {"name": "Finish", "position": [0, 0, 110], "components": [{"type": "FinishController"}]},
    {"name": "You", "active": false,
     "components": [{"type": "PlayerController", "_controlType": "Real"}, {"type": "BoxCollider"}]},
    {"name": "BotA", "active": false,
     "components": [{"type": "PlayerController", "_controlType": "Fake"}, {"type": "BoxCollider"}]},
    {"name": "BotB", "active": false,
     "components": [{"type": "PlayerController", "_controlType": "Fake"}, {"type": "BoxCollider"}]},
    {"name": "Session", "active": false,
     "components": [{"type": "GameController", "_realPlayer": "You"}]},
    {"name": "Bar",
     "components": [
       {"type": "RectTransform", "_width": 400},
       {"type": "Slider", "_fillRect": "Bar/Fill"},
       {"type": "UIProgressController", "_startPoint": "Start", "_youUI": "Bar/You",
        "_leaderUI": "Bar/Leader", "_youAreLeaderTextUI": "Bar/YouAreLeader",
        "_youAreLeaderProgressColor": [1, 0.8, 0, 1],
        "_youAreNotLeaderProgressColor": [1, 0, 0, 1]}],
     "children": [
       {"name": "Background",
        "components": [{"type": "RectTransform", "_width": 400}, {"type": "Image"}]},
       {"name": "Fill",
        "components": [{"type": "RectTransform", "_width": 10},
                       {"type": "Image", "_color": [0.2, 0.4, 0.6, 1]}]},
       {"name": "You", "components": [{"type": "RectTransform", "_anchoredPosition": [0, -30]}]},
       {"name": "Leader",
        "components": [{"type": "RectTransform", "_anchoredPosition": [0, -30]}]},
       {"name": "YouAreLeader", "components": [{"type": "RectTransform"}]}]}
  ]})";

class ProgressBar : public ::testing::Test {
protected:
    ProgressBar()
        : world([](Scene& scene) {
              app::RegisterGameComponents();
              BuildSceneFromText(scene, BarScene, "bar.json");
          }) {}

    GameObject& Object(const std::string& path) { return *world.Scene().Find(path); }
    PlayerController* Racer(const std::string& name) {
        return Object(name).GetComponent<PlayerController>();
    }
    UIProgressController& Bar() { return *Object("Bar").GetComponent<UIProgressController>(); }
    float SliderValue() { return Object("Bar").GetComponent<Slider>()->Value(); }
    Vector2 Marker(const std::string& name) {
        return Object("Bar/" + name).GetComponent<RectTransform>()->AnchoredPosition();
    }
    Color FillNow() { return Object("Bar/Fill").GetComponent<Image>()->GetColor(); }
    void Place(float you, float botA, float botB) {
        Object("You").SetPosition({0, 0, you});
        Object("BotA").SetPosition({0, 0, botA});
        Object("BotB").SetPosition({0, 0, botB});
    }
    void Arrive(const std::string& name) {
        FinishController::Instance()->TriggerEntered(*Object(name).GetComponent<BoxCollider>());
    }

    testing_support::TestWorld world;
};

TEST_F(ProgressBar, ProgressRunsFromTheStartLineToTheFinishObject) {
    struct Case {
        float z;
        float progress;
    };
    const Case cases[] = {
        {StartZ, 0},        // level with the start
        {StartZ - 5, 0},    // behind it: clamped
        {35, 0.25f},        // a quarter of the way
        {60, 0.5f},         // halfway
        {FinishZ, 1},       // level with the finish object, before any trigger
        {FinishZ + 20, 1},  // past it, still untriggered: clamped
    };
    for (const Case& c : cases) {
        Place(c.z, StartZ - 10, StartZ - 10);
        world.Frames(1);
        EXPECT_FLOAT_EQ(SliderValue(), c.progress) << "z " << c.z;
        EXPECT_FLOAT_EQ(Marker("You").x, BarWidth * c.progress) << "z " << c.z;
        EXPECT_EQ(Marker("You").y, MarkerY) << "z " << c.z;
    }
    EXPECT_FALSE(FinishController::Instance()->Entered());
}

TEST_F(ProgressBar, TheLeaderIsTheFurthestAndTiesGoToTheEarlierRacer) {
    struct Case {
        float you, botA, botB;
        const char* leader;
    };
    const Case cases[] = {
        {20, 60, 40, "BotA"},
        {20, 60, 60, "BotA"},  // BotA is before BotB in the registry
        {20, 60, 61, "BotB"},
        {61, 60, 61, "You"},  // You is first in the registry
        {70, 60, 61, "You"},
        {5, 0, -3, "You"},  // all behind the start: all at 0, the first racer leads
    };
    for (const Case& c : cases) {
        Place(c.you, c.botA, c.botB);
        world.Frames(1);
        ASSERT_NE(Bar().Leader(), nullptr);
        EXPECT_EQ(Bar().Leader()->Owner().Name(), c.leader)
            << c.you << " " << c.botA << " " << c.botB;
        const float leaderZ = std::max({c.you, c.botA, c.botB});
        EXPECT_FLOAT_EQ(Marker("Leader").x,
                        BarWidth * std::max(0.0f, (leaderZ - StartZ) / (FinishZ - StartZ)));
        EXPECT_EQ(Marker("Leader").y, MarkerY);
    }
}

TEST_F(ProgressBar, WhileThePlayerLeadsTheLabelReplacesTheMarkerAndTheFillChangesColour) {
    Place(60, 50, 40);
    world.Frames(1);
    EXPECT_EQ(Bar().Leader(), Racer("You"));
    EXPECT_FALSE(Object("Bar/You").ActiveSelf());
    EXPECT_TRUE(Object("Bar/YouAreLeader").ActiveSelf());
    EXPECT_EQ(FillNow(), LeaderColor);

    Place(60, 70, 40);
    world.Frames(1);
    EXPECT_EQ(Bar().Leader(), Racer("BotA"));
    EXPECT_TRUE(Object("Bar/You").ActiveSelf());
    EXPECT_FALSE(Object("Bar/YouAreLeader").ActiveSelf());
    // The fill image's own colour from the first frame, not the editor value of the field.
    EXPECT_EQ(FillNow(), FillColor);
    EXPECT_NE(FillNow(), EditorNotLeaderColor);
}

TEST_F(ProgressBar, TheNotLeaderColourIsTheFillsColourWhenTheFirstFrameBegins) {
    const Color atFirstFrame{0, 1, 0.5f, 1};
    Object("Bar/Fill").GetComponent<Image>()->SetColor(atFirstFrame);
    Place(20, 50, 40);
    world.Frames(1);
    Place(60, 50, 40);
    world.Frames(1);
    EXPECT_EQ(FillNow(), LeaderColor);
    Place(20, 50, 40);
    world.Frames(1);
    EXPECT_EQ(FillNow(), atFirstFrame);
}

TEST_F(ProgressBar, TheLeaderFreezesAtTheFirstArrival) {
    Place(50, 80, 40);
    world.Frames(1);
    EXPECT_EQ(Bar().Leader(), Racer("BotA"));

    // The player overtakes and arrives in the same frame: the lead is no longer recomputed.
    Place(FinishZ + 1, 80, 40);
    Arrive("You");
    world.Frames(1);
    EXPECT_EQ(Bar().Leader(), Racer("BotA"));
    EXPECT_FLOAT_EQ(SliderValue(), 1);
    EXPECT_FLOAT_EQ(Marker("You").x, BarWidth);
    EXPECT_FLOAT_EQ(Marker("Leader").x, BarWidth);  // the leader's progress only grows, to 1
    EXPECT_TRUE(Object("Bar/You").ActiveSelf());
    EXPECT_EQ(FillNow(), FillColor);

    // Even a bot far ahead, or one that arrives later, does not take the frozen lead.
    Place(FinishZ + 5, 200, 150);
    Arrive("BotB");
    world.Frames(3);
    EXPECT_EQ(Bar().Leader(), Racer("BotA"));
    EXPECT_FLOAT_EQ(Marker("Leader").x, BarWidth);
}

TEST_F(ProgressBar, AnArrivedRacerCountsAsFinishedWhereverItIs) {
    Place(30, 20, 20);
    Arrive("You");  // arrived, then pushed back behind the finish object
    world.Frames(1);
    EXPECT_FLOAT_EQ(SliderValue(), 1);
    // An arrival before anyone was counted leaves no leader to freeze.
    EXPECT_EQ(Bar().Leader(), nullptr);
}

TEST_F(ProgressBar, RemovedRacersAreSkipped) {
    Place(30, 60, 50);
    world.Frames(1);
    EXPECT_EQ(Bar().Leader(), Racer("BotA"));

    world.Scene().Destroy(Object("BotA"));
    world.Frames(1);
    EXPECT_EQ(Bar().Leader(), Racer("BotB"));
    EXPECT_FLOAT_EQ(Marker("Leader").x, BarWidth * 0.4f);

    // Without the player's racer the bar and its marker stay where they were.
    world.Scene().Destroy(Object("You"));
    world.Frames(1);
    Object("BotB").SetPosition({0, 0, 90});
    world.Frames(1);
    EXPECT_FLOAT_EQ(SliderValue(), 0.2f);
    EXPECT_FLOAT_EQ(Marker("You").x, BarWidth * 0.2f);
    EXPECT_FLOAT_EQ(Marker("Leader").x, BarWidth * 0.8f);
    EXPECT_TRUE(Object("Bar/You").ActiveSelf()) << "a bot that is there leads";
    EXPECT_FALSE(Object("Bar/YouAreLeader").ActiveSelf());
    EXPECT_EQ(FillNow(), FillColor);

    // With nobody left there is no leader and the leader's marker stops. A removed racer counts
    // as none, so the player's racer and the leader are the same: the label shows.
    world.Scene().Destroy(Object("BotB"));
    world.Frames(2);
    EXPECT_EQ(Bar().Leader(), nullptr);
    EXPECT_FLOAT_EQ(Marker("Leader").x, BarWidth * 0.8f);
    EXPECT_FALSE(Object("Bar/You").ActiveSelf());
    EXPECT_TRUE(Object("Bar/YouAreLeader").ActiveSelf());
    EXPECT_EQ(FillNow(), LeaderColor);
}

TEST(ProgressBarSetup, AMissingSliderOrBackgroundIsReported) {
    testing_support::TestWorld world([](Scene& scene) {
        app::RegisterGameComponents();
        BuildSceneFromText(scene, R"({"objects": [
          {"name": "Bare", "components": [{"type": "UIProgressController"}]},
          {"name": "NoBackground",
           "components": [{"type": "Slider"}, {"type": "UIProgressController"}]}]})",
                           "bars.json");
    });
    const std::vector<std::string> problems = CheckSceneSetup(world.Scene(), "bars.json");
    const auto mentions = [&problems](const std::string& text) {
        for (const std::string& p : problems)
            if (p.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(mentions("has no slider"));
    EXPECT_TRUE(mentions("no fill rectangle"));
    EXPECT_TRUE(mentions("first child"));
    EXPECT_TRUE(mentions("no start point"));
}

}  // namespace
