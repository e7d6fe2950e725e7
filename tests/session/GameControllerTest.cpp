/*
 * Runs a level session in a real engine, with the scene built from a text and the analytics
 * replaced by a list of lines. Start builds the engine and loads the scene. The tests then raise
 * the finish line's or the racer's events, press the end screens' buttons and step fixed frames.
 * What they check is what comes out: captions, active screens, stored settings and the report
 * lines. The report list belongs to the fixture and outlives each engine, so it grows across Start
 * calls until a test clears it.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/runner/GameComponents.h"
#include "finish/FinishController.h"
#include "platform/Engine.h"
#include "platform/core/Log.h"
#include "platform/scenefile/SceneFile.h"
#include "platform/storage/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UIText.h"
#include "racers/PlayerControlBase.h"
#include "racers/PlayerController.h"
#include "session/GameController.h"

using namespace platform;
using game::FinishController;
using game::GameController;
using game::PlayerController;

namespace {

// At 0.02 s a frame, 50 frames make one second; the frame counts in the tests are chosen on this,
// so changing it moves them all.
constexpr float Frame = 0.02f;

// Reports as one line each: "started Level_1", "finished false 0 Level_1 absent".
class RecordingAnalytics : public Analytics {
public:
    // Keeps a reference to the caller's list, which must therefore outlive the engine that owns
    // this object.
    explicit RecordingAnalytics(std::vector<std::string>& lines) : _lines(lines) {}
    void LevelStarted(const std::string& levelId) override {
        _lines.push_back("started " + levelId);
    }
    void LevelFinished(bool completed, float score, const std::string& levelId,
                       const std::optional<AnalyticsProperties>& extra) override {
        // The optional extra properties are reduced to whether they were passed at all; their
        // content is not compared.
        _lines.push_back(std::string("finished ") + (completed ? "true " : "false ") +
                         std::to_string(score) + " " + levelId + (extra ? " present" : " absent"));
    }

private:
    std::vector<std::string>& _lines;
};

// The score goes through std::to_string as a float, exactly as the recorder does it, so both sides
// carry the same decimals and the lines can be compared as plain strings.
std::string Failed(int level) {
    return "finished false " + std::to_string(0.0f) + " Level_" + std::to_string(level) + " absent";
}
std::string Completed(int level) {
    return "finished true " + std::to_string(0.0f) + " Level_" + std::to_string(level) + " absent";
}
std::string Started(int level) {
    return "started Level_" + std::to_string(level);
}

struct Layout {
    // When false the controller's reference is written as null, but the UI/Tutorial object is
    // still in the scene, so its visibility can be checked either way.
    bool tutorialReferenced = true;
    // Starting alpha of the lose screen's canvas group; the win screen's is fixed at 0.
    float loseAlpha = 0;
};

// The level's session objects: the controller and its reporter, the finish line, the player's
// racer and the screen UI with the two end screens and their buttons.
std::string SessionScene(const Layout& layout) {
    // The inner quotes belong to the value: the scene text gets either a quoted path or a bare
    // null.
    const std::string tutorial = layout.tutorialReferenced ? R"("UI/Tutorial")" : "null";
    // Components refer to one another by object path, so renaming an object here means changing
    // the references and the tests' lookups too. Both end screens start inactive, and the
    // multiplier starts as "stale" so that a test can tell a cleared line from an untouched one.
    return R"({"objects": [
      {"name": "Game", "components": [
        {"type": "GameController", "_tutorialUI": )" +
           tutorial + R"(, "_winUI": "UI/Win",
         "_winUILevelNum": "UI/Win/Level", "_loseUI": "UI/Lose", "_loseUILevelNum": "UI/Lose/Level",
         "_levelNumUI": "UI/Hud/Level", "_realPlayer": "Player", "_winUITitle": "UI/Win/Title",
         "_winUIMultiplier": "UI/Win/Multiplier", "_loseUITitle": "UI/Lose/Title"},
        {"type": "GemlarkAnalyticsHandler"}]},
      {"name": "Finish", "position": [0, 0, 100], "components": [{"type": "FinishController"}]},
      {"name": "Player", "components": [{"type": "PlayerController", "_controlType": "Real"}]},
      {"name": "UI", "children": [
        {"name": "Tutorial"},
        {"name": "Hud", "children": [{"name": "Level", "components": [{"type": "UIText"}]}]},
        {"name": "Win", "active": false, "components": [{"type": "CanvasGroup", "_alpha": 0}],
         "children": [
           {"name": "Title", "components": [{"type": "UIText", "_text": "You win!"}]},
           {"name": "Multiplier", "components": [{"type": "UIText", "_text": "stale"}]},
           {"name": "Level", "components": [{"type": "UIText"}]},
           {"name": "Next", "components": [
             {"type": "Button", "_target": "Game", "_action": "NextLevel"}]}]},
        {"name": "Lose", "active": false, "components": [
           {"type": "CanvasGroup", "_alpha": )" +
           std::to_string(layout.loseAlpha) + R"(}],
         "children": [
           {"name": "Title", "components": [{"type": "UIText", "_text": "Too big to eat!"}]},
           {"name": "Level", "components": [{"type": "UIText"}]},
           {"name": "Retry", "components": [
             {"type": "Button", "_target": "Game", "_action": "ReloadScene"}]}]}]}
    ]})";
}

class Session : public ::testing::Test {
protected:
    // Stored keys are written before the scene is first built, as a previous run left them.
    void Start(const std::map<std::string, int>& stored, const Layout& layout = Layout()) {
        app::RegisterGameComponents();
        engine.reset();  // one engine at a time
        engine = std::make_unique<Engine>();
        // The recorder and the stored keys have to be in place before LoadScene, because the level
        // number can be read as soon as the scene is loaded.
        engine->SetAnalytics(std::make_unique<RecordingAnalytics>(reports));
        for (const auto& [key, value] : stored) engine->GetSettings().SetInt(key, value);
        const std::string text = SessionScene(layout);
        // The builder holds its own copy of the text, since it runs again at each reload, long
        // after Start has returned.
        engine->AddScene("level", [text](Scene& s) { BuildSceneFromText(s, text, "level.json"); });
        engine->LoadScene(0);
    }
    void Frames(int n) { engine->RunFrames(n, Frame); }

    // Searches the active scene at each call, so after a reload it gives the newly built object. A
    // reference kept from before the reload must not be used.
    GameObject& Object(const std::string& path) const {
        GameObject* o = engine->ActiveScene()->Find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    GameController& Game() const { return *Object("Game").GetComponent<GameController>(); }
    PlayerController& Player() const { return *Object("Player").GetComponent<PlayerController>(); }
    FinishController& Finish() const { return *Object("Finish").GetComponent<FinishController>(); }
    CanvasGroup& Screen(const std::string& name) const {
        return *Object("UI/" + name).GetComponent<CanvasGroup>();
    }
    std::string Text(const std::string& path) const {
        return Object(path).GetComponent<UIText>()->Text();
    }
    bool TutorialShown() const { return Object("UI/Tutorial").ActiveSelf(); }
    bool HasKey(const std::string& key) { return engine->GetSettings().HasKey(key); }
    // Gives -1 for a key that is not stored, which the tests read as "never written".
    int Stored(const std::string& key) { return engine->GetSettings().GetInt(key, -1); }

    // The player's racer comes to rest after the finish, as its control reports it.
    void PlayerComesToRest() { Player().Control()->MoveFinishedEvent.Raise(); }

    // Declared before the engine so that it is destroyed after it: the engine's recorder refers to
    // this list.
    std::vector<std::string> reports;
    std::unique_ptr<Engine> engine;
};

TEST_F(Session, TheLevelNumberFeedsTheCaptionsAndTheStartReportAtTheFirstFrame) {
    struct Case {
        std::map<std::string, int> stored;
        int level;
    };
    // With no key stored the level is 1, and the key must still be absent afterwards; with 7
    // stored it is 7.
    for (const Case& c : {Case{{}, 1}, Case{{{"LevelNum", 7}}, 7}}) {
        SCOPED_TRACE(c.level);
        reports.clear();
        Start(c.stored);
        EXPECT_EQ(Game().LevelNum(), c.level);
        EXPECT_TRUE(reports.empty()) << "the start is reported at the first frame";

        Frames(1);
        const std::string digits = std::to_string(c.level);
        EXPECT_EQ(Text("UI/Hud/Level"), digits);
        EXPECT_EQ(Text("UI/Win/Level"), "level " + digits);
        EXPECT_EQ(Text("UI/Lose/Level"), "level " + digits);
        EXPECT_EQ(reports, std::vector<std::string>{Started(c.level)});
        EXPECT_TRUE(TutorialShown());
        EXPECT_EQ(HasKey("LevelNum"), !c.stored.empty()) << "reading writes nothing";
    }
}

TEST_F(Session, AWinAtLevelNStoresNPlusOneOnceTheRacerRestsAndTheNextLevelPlaysIt) {
    Start({{"LevelNum", 4}});
    Frames(1);
    Finish().RealPlayerEnteredFinishEvent.Raise();
    // 1.2 s pass with the finish crossed but no rest reported, so a win that depended on time
    // alone would show up here.
    Frames(60);  // the racer is still rolling: no win yet
    EXPECT_FALSE(Object("UI/Win").ActiveSelf());
    EXPECT_EQ(Stored("LevelNum"), 4);
    EXPECT_EQ(reports.size(), 1u);

    PlayerComesToRest();
    Frames(1);
    EXPECT_TRUE(Object("UI/Win").ActiveSelf());
    EXPECT_EQ(Stored("LevelNum"), 5) << "stored before any reload";
    EXPECT_EQ(reports, (std::vector<std::string>{Started(4), Completed(4)}));
    // The store already holds 5, but the running session keeps 4, so the win screen names the
    // level just played.
    EXPECT_EQ(Game().LevelNum(), 4);
    EXPECT_EQ(Text("UI/Hud/Level"), "4");
    EXPECT_EQ(Text("UI/Win/Level"), "level 4");
    EXPECT_FALSE(Object("UI/Lose").ActiveSelf());

    Object("UI/Win/Next").GetComponent<Button>()->Press();
    // Read after the press, because the press does not load at once; the reload falls within the
    // next 10 frames (0.2 s).
    const int64_t loaded = engine->ScenesLoaded();
    Frames(10);
    ASSERT_EQ(engine->ScenesLoaded(), loaded + 1);
    Frames(1);
    EXPECT_EQ(Game().LevelNum(), 5);
    EXPECT_EQ(Text("UI/Hud/Level"), "5");
    EXPECT_FALSE(Object("UI/Win").ActiveSelf());
    EXPECT_EQ(reports.back(), Started(5));
}

// Unlike a win, a loss needs no rest and no further frame: the screen and the report are there as
// soon as the event returns.
TEST_F(Session, ALossShowsTheLoseScreenReportsItAndKeepsTheStoredLevel) {
    Start({{"LevelNum", 3}});
    Frames(1);
    Player().EverythingVomitedEvent.Raise();
    EXPECT_TRUE(Object("UI/Lose").ActiveSelf());
    EXPECT_FALSE(Object("UI/Win").ActiveSelf());
    EXPECT_EQ(reports, (std::vector<std::string>{Started(3), Failed(3)}));
    EXPECT_EQ(Stored("LevelNum"), 3);

    Object("UI/Lose/Retry").GetComponent<Button>()->Press();
    Frames(10);
    Frames(1);
    EXPECT_EQ(Game().LevelNum(), 3);
    EXPECT_EQ(Text("UI/Lose/Level"), "level 3");
    EXPECT_EQ(reports.back(), Started(3));
    EXPECT_EQ(Stored("LevelNum"), 3);
}

TEST_F(Session, TheLevelNumberNeverGoesBackwardsAndOneBelowOneReadsAsOne) {
    // The highest number stays the highest on a win, instead of wrapping round.
    Start({{"LevelNum", 2147483647}});
    Frames(1);
    Finish().RealPlayerEnteredFinishEvent.Raise();
    PlayerComesToRest();
    Frames(1);
    EXPECT_TRUE(Object("UI/Win").ActiveSelf());
    EXPECT_EQ(Stored("LevelNum"), 2147483647);
    EXPECT_EQ(Text("UI/Win/Level"), "level 2147483647");

    struct Case {
        int stored;
        bool reported;
    };
    // The smallest int is written as a subtraction because 2147483648 does not fit an int literal.
    // The value 1 is the lowest that is accepted without a log line.
    for (const Case c :
         {Case{-5, true}, Case{0, true}, Case{-2147483647 - 1, true}, Case{1, false}}) {
        SCOPED_TRACE(c.stored);
        std::vector<std::string> log;
        // Set before Start so that it catches what is logged while the scene loads. The sink
        // refers to this pass's local list.
        SetLogSink([&log](const std::string& line) { log.push_back(line); });
        Start({{"LevelNum", c.stored}});
        Frames(1);
        EXPECT_EQ(Game().LevelNum(), 1);
        EXPECT_EQ(Text("UI/Hud/Level"), "1");
        EXPECT_EQ(reports.back(), Started(1));
        // A lost level reloads; the number is not reported a second time.
        Player().EverythingVomitedEvent.Raise();
        Object("UI/Lose/Retry").GetComponent<Button>()->Press();
        // 0.24 s, past the reload delay, so the rebuilt scene has read the same stored number
        // again by now.
        Frames(12);
        EXPECT_EQ(Game().LevelNum(), 1);
        // Must come before the assertion below: a failed ASSERT leaves the test at once, and the
        // sink would go on pointing at a destroyed list.
        ResetLogSink();
        // Counts the whole log over both loads, so an unrelated line logged in between would fail
        // this as well.
        ASSERT_EQ(log.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_NE(log[0].find(std::to_string(c.stored)), std::string::npos) << log[0];
        }
    }
}

TEST_F(Session, BothEndScreenActionsReloadTheActiveSceneAfterATenthOfASecond) {
    Start({});
    for (const char* action : {"NextLevel", "ReloadScene"}) {
        SCOPED_TRACE(action);
        EXPECT_TRUE(Game().HasAction(action));
        Frames(1);
        const int64_t loaded = engine->ScenesLoaded();
        // A Ref turns false once its object is destroyed, which shows that the reload really
        // replaced the controller and did not merely reset it.
        const Ref<GameController> before(&Game());
        ASSERT_TRUE(Game().InvokeAction(action));
        Frames(4);  // 0.08 s
        EXPECT_EQ(engine->ScenesLoaded(), loaded);
        EXPECT_TRUE(before);
        Frames(2);  // 0.12 s
        EXPECT_EQ(engine->ScenesLoaded(), loaded + 1);
        EXPECT_EQ(engine->ActiveSceneIndex(), 0);
        EXPECT_FALSE(before) << "the scene is built again";
        // The shared instance has to follow the reload and name the new controller, not the
        // destroyed one.
        EXPECT_TRUE(GameController::Instance() == Ref<GameController>(&Game()));
    }
    EXPECT_FALSE(Game().HasAction("Quit"));
    EXPECT_FALSE(Game().InvokeAction("Quit"));
}

TEST_F(Session, TheTutorialOverlayHidesASecondAfterTheFirstSteering) {
    struct Case {
        const char* name;
        bool referenced;
        // Stored as 5, a value the controller does not write itself, so finding 5 at the end
        // proves that the key was left alone.
        bool alreadyPassed;
        bool shownAtFirstFrame;
        bool writesTheKey;
    };
    const Case cases[] = {
        {"first run", true, false, true, true},
        {"passed before", true, true, false, true},
        {"no overlay set", false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        std::map<std::string, int> stored;
        if (c.alreadyPassed) stored["TutorialPassed"] = 5;
        Layout layout;
        layout.tutorialReferenced = c.referenced;
        Start(stored, layout);

        Frames(1);
        EXPECT_EQ(TutorialShown(), c.shownAtFirstFrame);
        // The subscription depends on the overlay being set, not on whether the tutorial was
        // passed before.
        EXPECT_EQ(Player().ControlledEvent.HasSubscribers(), c.referenced);

        Player().ControlledEvent.Raise();
        Frames(49);  // 0.98 s
        EXPECT_EQ(TutorialShown(), c.shownAtFirstFrame);
        EXPECT_EQ(Stored("TutorialPassed"), c.alreadyPassed ? 5 : -1);

        Frames(2);  // 1.02 s
        // Still visible only where no overlay was set: the first case gives true and not true, so
        // hidden; the last gives true and not false, so shown.
        EXPECT_EQ(TutorialShown(), c.shownAtFirstFrame && !c.referenced);
        EXPECT_EQ(HasKey("TutorialPassed"), c.writesTheKey || c.alreadyPassed);
        if (c.writesTheKey) {
            // The stored value is 0, so it is the key's presence that marks the tutorial as
            // passed, not a non-zero number.
            EXPECT_EQ(Stored("TutorialPassed"), 0);
        }
    }
}

TEST_F(Session, AScreenFadesInAtThreeQuartersPerSecondAndOneAlreadyOpaqueEndsAtOnce) {
    struct Case {
        float startAlpha;
        size_t fadeRoutines;  // left running by the lose event
    };
    for (const Case& c : {Case{0, 1}, Case{1, 0}}) {
        SCOPED_TRACE(c.startAlpha);
        Layout layout;
        layout.loseAlpha = c.startAlpha;
        Start({}, layout);
        Frames(1);

        // The count before the event is the baseline, as the scene may have routines of its own
        // running.
        const size_t routines = engine->ActiveScene()->Routines().Count();
        Player().EverythingVomitedEvent.Raise();
        EXPECT_TRUE(Object("UI/Lose").ActiveSelf());
        EXPECT_EQ(engine->ActiveScene()->Routines().Count(), routines + c.fadeRoutines);
        if (c.startAlpha == 1) {
            EXPECT_EQ(Screen("Lose").Alpha(), 1.0f);
            continue;
        }
        // The first step is taken inside the event itself, before a frame runs: 0.75 * 0.02 =
        // 0.015.
        EXPECT_NEAR(Screen("Lose").Alpha(), 0.75f * Frame, 1e-6f);
        Frames(60);  // 61 steps of 0.015
        EXPECT_NEAR(Screen("Lose").Alpha(), 61 * 0.75f * Frame, 1e-4f);
        // 66 steps give 0.99 and the 67th would give 1.005, so the exact comparison with 1 checks
        // the clamp.
        Frames(6);  // the 67th step lands on 1 and does not pass it
        EXPECT_EQ(Screen("Lose").Alpha(), 1.0f);
        // The routine needs one more frame after reaching 1 before it is gone from the count.
        Frames(1);
        EXPECT_EQ(engine->ActiveScene()->Routines().Count(), routines);
    }
}

TEST_F(Session, PlacesReadAsOrdinals) {
    // The last digit alone does not decide: 11, 12, 13 and 111 take "th", while 21, 22, 23 and 101
    // go by their last digit.
    const std::pair<int, const char*> cases[] = {
        {1, "1st place"},   {2, "2nd place"},   {3, "3rd place"},     {4, "4th place"},
        {11, "11th place"}, {12, "12th place"}, {13, "13th place"},   {21, "21st place"},
        {22, "22nd place"}, {23, "23rd place"}, {101, "101st place"}, {111, "111th place"},
    };
    for (const auto& [place, caption] : cases)
        EXPECT_EQ(GameController::PlaceCaption(place), caption);
}

// The tutorial's hand and hint never show through an end screen, whichever screen it is, and
// the caption the trace records is the shown screen's title.
TEST_F(Session, AnEndScreenHidesTheTutorialAndNamesItsCaption) {
    for (const bool win : {true, false}) {
        SCOPED_TRACE(win ? "win" : "lose");
        Start({});
        Frames(1);
        ASSERT_TRUE(TutorialShown()) << "the player has not steered yet";
        EXPECT_EQ(Game().ShownScreen(), game::EndScreen::None);
        EXPECT_EQ(Game().EndCaption(), "");
        if (win) {
            // A win takes both events, the finish and then the rest; the loss below takes one.
            Finish().RealPlayerEnteredFinishEvent.Raise();
            PlayerComesToRest();
        } else {
            Player().EverythingVomitedEvent.Raise();
        }
        Frames(1);
        EXPECT_FALSE(TutorialShown());
        EXPECT_EQ(Game().ShownScreen(), win ? game::EndScreen::Win : game::EndScreen::Lose);
        // The racer never entered the finish's list here, so the title keeps the scene's text;
        // without a lit arc the multiplier line is empty.
        EXPECT_EQ(Game().EndCaption(), win ? "You win!" : "Too big to eat!");
        if (win) {
            EXPECT_EQ(Text("UI/Win/Multiplier"), "");
        }
        EXPECT_FALSE(HasKey("TutorialPassed")) << "hiding it for the screen passes nothing";
    }
}

TEST_F(Session, TheSceneCheckNamesWhatTheSessionCannotDoWithout) {
    Start({});
    std::vector<std::string> problems;
    Game().CheckSetup(problems);
    EXPECT_TRUE(problems.empty());

    GameObject* bare = engine->ActiveScene()->CreateObject("Bare");
    // This controller has no references set and no reporter beside it, so all four requirements
    // fail together. The problems are appended to the same list, which is why it had to be empty
    // before.
    bare->AddComponent<GameController>()->CheckSetup(problems);
    ASSERT_EQ(problems.size(), 4u);
    // The order of the problems is left open: each name may turn up in whichever message carries
    // it.
    for (const char* what : {"_realPlayer", "_winUI", "_loseUI", "GemlarkAnalyticsHandler"}) {
        bool named = false;
        for (const std::string& p : problems) named = named || p.find(what) != std::string::npos;
        EXPECT_TRUE(named) << what;
    }
}

}  // namespace
