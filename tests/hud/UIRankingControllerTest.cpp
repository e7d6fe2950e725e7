/*
 * Feeds a ranking board with arrivals and checks which names its rows show and where the player's
 * highlight sits. The scenes are built from JSON text, and racers arrive by handing their
 * colliders straight to the finish's trigger handler, so nobody has to move. Arrivals reach the
 * board's labels only when frames run, so the tests run frames between an arrival and reading a
 * label. The last test runs no frames itself: it builds a scene and reads what the setup check
 * reports about the board.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support.h"
#include "app/runner/GameComponents.h"
#include "finish/FinishController.h"
#include "platform/core/SceneCheck.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scenefile/SceneFile.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIText.h"

using namespace platform;
using game::FinishController;

namespace {

// Three racers named You, Rex and Mia (inactive, so they neither run nor pick names) and a board
// whose rows hide their name labels among other labels: the first row behind a hidden tagged
// decoy and an untagged place number, the third on the row itself.
const char* const BoardScene = R"({
  "objects": [
    {"name": "Finish", "position": [0, 0, 100], "components": [{"type": "FinishController"}]},
    {"name": "You", "active": false,
     "components": [{"type": "PlayerController", "_controlType": "Real", "_nameField": "You/Name"},
                    {"type": "BoxCollider"}],
     "children": [{"name": "Name", "components": [{"type": "TextLabel", "_text": "You"}]}]},
    {"name": "Rex", "active": false,
     "components": [{"type": "PlayerController", "_controlType": "Fake", "_nameField": "Rex/Name"},
                    {"type": "BoxCollider"}],
     "children": [{"name": "Name", "components": [{"type": "TextLabel", "_text": "Rex"}]}]},
    {"name": "Mia", "active": false,
     "components": [{"type": "PlayerController", "_controlType": "Fake", "_nameField": "Mia/Name"},
                    {"type": "BoxCollider"}],
     "children": [{"name": "Name", "components": [{"type": "TextLabel", "_text": "Mia"}]}]},
    {"name": "Session", "active": false,
     "components": [{"type": "GameController", "_realPlayer": "You"}]},
    {"name": "Board",
     "components": [{"type": "RectTransform"},
                    {"type": "UIRankingController", "_firstPlace": "Board/First",
                     "_secondPlace": "Board/Second", "_thirdPlace": "Board/Third",
                     "_yourBG": "Board/YourBG"}],
     "children": [
       {"name": "YourBG", "components": [{"type": "RectTransform", "_anchoredPosition": [40, 40]}]},
       {"name": "First", "components": [{"type": "RectTransform", "_anchoredPosition": [0, -100]}],
        "children": [
          {"name": "Decoy", "tag": "RankingName", "active": false,
           "components": [{"type": "UIText", "_text": "decoy"}]},
          {"name": "Place", "components": [{"type": "UIText", "_text": "1"}]},
          {"name": "Name", "tag": "RankingName", "components": [{"type": "UIText"}]}]},
       {"name": "Second", "components": [{"type": "RectTransform", "_anchoredPosition": [5, -200]}],
        "children": [
          {"name": "Place", "components": [{"type": "UIText", "_text": "2"}]},
          {"name": "Name", "tag": "RankingName", "components": [{"type": "UIText"}]}]},
       {"name": "Third", "tag": "RankingName",
        "components": [{"type": "RectTransform", "_anchoredPosition": [0, -300]}, {"type": "UIText"}]}]}
  ]})";

// Registration comes before building because the text refers to the game's components by type
// name.
testing_support::TestWorld BoardWorld() {
    return testing_support::TestWorld([](Scene& scene) {
        app::RegisterGameComponents();
        BuildSceneFromText(scene, BoardScene, "board.json");
    });
}

// The label must sit on the named object itself, since children are not searched and a missing
// object or label is not checked for. Inactive objects are found too, which reading the hidden
// Decoy relies on.
std::string Text(Scene& scene, const std::string& path) {
    return scene.Find(path)->GetComponent<UIText>()->Text();
}

// Needs a world that holds the finish and a racer not yet destroyed. Calling it twice for one
// racer counts as two arrivals, which the cases with repeated names depend on.
void Arrive(Scene& scene, const std::string& racer) {
    FinishController::Instance()->TriggerEntered(*scene.Find(racer)->GetComponent<BoxCollider>());
}

// YourBG starts at (40, 40), where no row lies, so reading that value means the highlight has not
// been moved to a row.
Vector2 Highlight(Scene& scene) {
    return scene.Find("Board/YourBG")->GetComponent<RectTransform>()->AnchoredPosition();
}

TEST(RankingBoard, ShowsTheFirstThreeArrivalsAndHighlightsThePlayersRow) {
    // The rows are listed from first to third place, while the arrivals may be more than three;
    // those beyond the third must not show.
    struct Case {
        std::vector<std::string> arrivals;
        std::vector<std::string> rows;
        Vector2 highlight;
    };
    // In {"Rex", "You"} the player is second, so the highlight takes the second row's (5, -200);
    // that row's own x of 5 shows that both coordinates are taken over. In {"Rex", "Mia", "Rex",
    // "You"} the repeated Rex fills the third row and pushes the player to fourth, so the
    // highlight stays at (40, 40).
    const Case cases[] = {
        {{}, {"-----", "-----", "-----"}, {40, 40}},
        {{"Rex"}, {"Rex", "-----", "-----"}, {40, 40}},
        {{"Rex", "You"}, {"Rex", "You", "-----"}, {5, -200}},
        {{"Mia", "Rex", "You"}, {"Mia", "Rex", "You"}, {0, -300}},
        {{"Rex", "Mia", "Rex", "You"}, {"Rex", "Mia", "Rex"}, {40, 40}},   // the player fourth
        {{"You", "Rex", "Mia", "You"}, {"You", "Rex", "Mia"}, {0, -100}},  // and again fourth
    };
    for (const Case& c : cases) {
        // A new world for each case keeps the arrivals of one from counting in the next.
        testing_support::TestWorld world = BoardWorld();
        Scene& scene = world.Scene();
        for (const std::string& racer : c.arrivals) Arrive(scene, racer);
        world.Frames(1);
        // Written every frame, whatever was there before.
        scene.Find("Board/First/Name")->GetComponent<UIText>()->SetText("stale");
        // The third row carries its label itself, so both ways of placing a label are tested for
        // being rewritten.
        scene.Find("Board/Third")->GetComponent<UIText>()->SetText("stale");
        world.Frames(1);
        const std::string where = "after " + std::to_string(c.arrivals.size()) + " arrivals";
        EXPECT_EQ(Text(scene, "Board/First/Name"), c.rows[0]) << where;
        EXPECT_EQ(Text(scene, "Board/Second/Name"), c.rows[1]) << where;
        EXPECT_EQ(Text(scene, "Board/Third"), c.rows[2]) << where;
        EXPECT_EQ(Highlight(scene), c.highlight) << where;
        // The other labels of the rows are left alone.
        EXPECT_EQ(Text(scene, "Board/First/Decoy"), "decoy") << where;
        // Place comes before Name among the row's children, so a board that took the first active
        // label without looking at its tag would overwrite the "1" here.
        EXPECT_EQ(Text(scene, "Board/First/Place"), "1") << where;
        EXPECT_EQ(Text(scene, "Board/Second/Place"), "2") << where;
    }
}

TEST(RankingBoard, FollowsArrivalsAsTheyComeAndLeavesTheRowOfARemovedRacerEmpty) {
    testing_support::TestWorld world = BoardWorld();
    Scene& scene = world.Scene();
    // The board runs once with no arrivals, so names it shows later cannot come from a list read
    // only at its start.
    world.Frames(1);
    Arrive(scene, "Rex");
    world.Frames(1);
    EXPECT_EQ(Text(scene, "Board/First/Name"), "Rex");
    EXPECT_EQ(Text(scene, "Board/Second/Name"), "-----");

    // With both the arrival and the player's racer gone, the empty entry is nobody's row.
    scene.Destroy(*scene.Find("Rex"));
    scene.Destroy(*scene.Find("You"));
    // Two frames let the removals take effect and the board write its rows afterwards, whatever
    // their order within one frame.
    world.Frames(2);
    EXPECT_EQ(Text(scene, "Board/First/Name"), "-----");
    // If a removed arrival were taken to equal the removed player, the highlight would have moved
    // to the first row's (0, -100).
    EXPECT_EQ(Highlight(scene), Vector2(40, 40));
}

// Keeps just the messages that mention the board's type, so complaints about other things these
// small scenes lack do not affect the counts.
std::vector<std::string> BoardProblems(const std::string& sceneText) {
    testing_support::TestWorld world([&](Scene& scene) {
        app::RegisterGameComponents();
        BuildSceneFromText(scene, sceneText, "board.json");
    });
    std::vector<std::string> problems;
    for (const std::string& p : CheckSceneSetup(world.Scene(), "board.json"))
        if (p.find("UIRankingController") != std::string::npos) problems.push_back(p);
    return problems;
}

TEST(RankingBoard, TheSceneCheckNamesARowWithoutAnActiveNameLabel) {
    // The second row's tagged label is hidden and its visible one untagged; the board itself
    // starts hidden, which is no fault.
    const std::string broken = R"({"objects": [
      {"name": "Board", "active": false,
       "components": [{"type": "UIRankingController", "_firstPlace": "Board/First",
                       "_secondPlace": "Board/Second", "_thirdPlace": "Board/Third",
                       "_yourBG": "Board/First"}],
       "children": [
         {"name": "First", "tag": "RankingName", "components": [{"type": "RectTransform"}, {"type": "UIText"}]},
         {"name": "Second", "components": [{"type": "RectTransform"}],
          "children": [
            {"name": "Name", "tag": "RankingName", "active": false, "components": [{"type": "UIText"}]},
            {"name": "Place", "components": [{"type": "UIText"}]}]},
         {"name": "Third", "components": [{"type": "RectTransform"}],
          "children": [{"name": "Name", "tag": "RankingName", "components": [{"type": "UIText"}]}]}]}
    ]})";
    const std::vector<std::string> problems = BoardProblems(broken);
    // The first row, tagged itself, and the third, with a tagged child, must both pass, leaving
    // the second as the one problem. The assertion stops the test here on any other count, because
    // the lines below read problems[0].
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("board.json"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("object 'Board'"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("_secondPlace"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("Board/Second"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("RankingName"), std::string::npos) << problems[0];

    // The working board passes although its first row also holds a hidden tagged decoy: one active
    // tagged label is enough.
    EXPECT_TRUE(BoardProblems(BoardScene).empty());
}

}  // namespace
