// Whole races on the real level scene, played headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>

#include "Support.h"
#include "app/hosts/ExitCode.h"
#include "app/runner/GameComponents.h"
#include "app/runner/GameRunner.h"
#include "level/FoodController.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/presentation/SpriteRenderer.h"
#include "platform/storage/Settings.h"
#include "platform/ui/CanvasGroup.h"
#include "racers/PlayerController.h"
#include "session/GameController.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace platform;
using game::FoodController;
using game::GameController;
using game::PlayerController;

// Plays the real level from fixed seeds and checks results, saves, traces and printed messages. A
// test drives it through GameRunner in this process, steps an Engine by hand, or launches the
// built program to see its exit code and output. The fixture supplies a new folder and options
// pointing the save into it; the test then reads back the files the run left there. A seed fixes
// the race only together with the stored level, so runs that should match need equal starting
// saves as well as equal seeds.
const std::string LevelPath = SNACK_ASSETS_DIR "/scenes/level.json";

// Binary mode keeps the bytes as written, so two traces can be compared exactly. A file that
// cannot be opened gives an empty string and no error, so equality of two reads does not by itself
// show that either file was written.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Holds the folder that one test's saves, traces and altered scenes go into. gtest builds a new
// fixture for each test, so no save passes from one test to the next.
class Race : public ::testing::Test {
protected:
    void SetUp() override {
        // Some tests load the scene into an Engine without a GameRunner, so the component types
        // that the scene names are registered before any test body runs.
        app::RegisterGameComponents();
        SetLogSink({});
        // gtest's random seed is 0 unless the tests are shuffled, so this prefix alone does not
        // tell two runs of the suite apart; the helper has to supply a folder that is new.
        dir = testing_support::FreshTestFolder(
            "snack-race-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-");
    }
    // gtest calls this even after a failed ASSERT has left the test body early, so the log sink
    // and the folder are cleaned up on that path too.
    void TearDown() override {
        ResetLogSink();
        fs::remove_all(dir);
    }

    // Every call names the same data folder. A second run with these options therefore goes on
    // from what the first one stored: after a win on level 1 it plays level 2. A test that needs
    // two equal runs must give one of them another dataDir.
    app::RunOptions Options(uint64_t seed) const {
        app::RunOptions o;
        o.scenePath = LevelPath;
        o.headless = true;
        o.autoplay = true;
        o.quiet = true;
        o.seed = seed;
        o.dataDir = dir.string();
        return o;
    }

    fs::path dir;
};

// Steers at the nearest item ahead that is too big to eat: the way to lose.
class CarelessFinger : public InputSource {
public:
    // Finds the real player's racer, picks the nearest food ahead by z that it cannot eat, and
    // turns that food's x into a finger position. The first sample that finds a player only
    // presses; later ones drag. Without such food the target is the racer's own x. Once the racer
    // has been removed the function returns early and leaves the finger held where it was.
    void Sample(int64_t, double, PointerState& state) override {
        // Down and up mark a single frame, while held lasts. Without this reset the press would be
        // reported again in each later frame.
        state.down = state.up = false;
        const PlayerController* player = nullptr;
        for (const Ref<PlayerController>& r : PlayerController::Players())
            if (r && r->ControlType() == game::PlayerControlType::Real) player = r.Get();
        if (!player) return;
        const Vector3 p = player->Owner().Position();
        float best = 1e9f, targetX = p.x;
        for (const FoodController* food : FoodController::GetAllFoods()) {
            const Vector3 f = food->Owner().Position();
            // Food level with the racer or behind it can no longer be hit, so only a larger z
            // counts.
            if (f.z <= p.z || FoodController::CanPlayerEatIt(food->Owner())) continue;
            if (f.z - p.z < best) {
                best = f.z - p.z;
                targetX = f.x;
            }
        }
        if (!state.held) {
            state.down = state.held = true;
            // The press lands at the middle of the 1080 wide screen, which makes 540 the zero
            // point of the drag computed below.
            state.position = {540, 1500};
            return;
        }
        // The finger never lifts, so the control's target is the drag from the press point.
        const float scale = player->Owner().LocalScale().z;
        // The screen's width stands for 6 units times the racer's scale. At scale 1 a target x of
        // 2 gives 540 + 2 * 1080 / 6 = 900; at scale 2 the same target gives 720. The clamp keeps
        // the finger on the screen, so targets beyond 3 times the scale on either side end at its
        // edge.
        state.position = {Clamp(540 + targetX * 1080 / (6 * scale), 0, 1080), 1500};
    }
    // Sample's 540 and 1080 are half and the whole of this width, so they have to change together.
    int ScreenWidth() const override { return 1080; }
    int ScreenHeight() const override { return 1920; }
};

// Follows one win through every place that records it: the summary, the settings file, the
// analytics and the trace. The exact values, such as 51 rows, belong to seed 1 on this scene, so a
// change to the scene or to the order of random draws can move them.
TEST_F(Race, AGoodRunWinsRollsThroughArcsAndAdvancesTheLevel) {
    app::RunOptions options = Options(1);
    options.tracePath = (dir / "trace.jsonl").string();
    app::GameRunner runner(options);
    ASSERT_EQ(app::ReportErrors(runner.Run()), 0);
    ASSERT_EQ(runner.Summaries().size(), 1u);
    const app::RaceResult& s = runner.Summaries()[0];
    EXPECT_EQ(s.level, 1);
    EXPECT_EQ(s.outcome, app::Outcome::Win);
    EXPECT_EQ(s.place, 1);
    EXPECT_GE(s.arcsFired, 1);
    EXPECT_EQ(s.rows, 51);
    EXPECT_GT(s.playerBites, 0);
    EXPECT_EQ(s.storedLevel, 2);
    // A new Settings object reads the file from disk, so this checks what was saved and not what
    // the runner still holds in memory.
    EXPECT_EQ(Settings((dir / "settings.json").string()).GetInt("LevelNum", 0), 2);

    const std::string analytics = ReadAll((dir / "analytics.jsonl").string());
    // Searching backwards from position 0 can only match at the very start, so this is a
    // starts-with test.
    EXPECT_EQ(analytics.rfind(R"({"event_id":")", 0), 0u) << "each event in its envelope";
    EXPECT_NE(analytics.find(R"("event":"level_started","level":"Level_1"})"), std::string::npos);
    // The finish event names the level that was played, Level_1, although the store already holds
    // 2 when the file is read.
    EXPECT_NE(analytics.find(R"("completed":true,"score":0.0,"level":"Level_1","extra":null)"),
              std::string::npos);
    const std::string trace = ReadAll(options.tracePath);
    EXPECT_NE(trace.find(R"({"t":"screen")"), std::string::npos);
    EXPECT_NE(trace.find(R"("screen":"win")"), std::string::npos);
    EXPECT_NE(trace.find(R"({"t":"arc")"), std::string::npos);
    EXPECT_EQ(trace.find(R"("screen":"lose")"), std::string::npos);
}

// A loss removes the player's racer, as the steering test below checks, so the summary has to hold
// the size from the moment of losing. One bite of a too large item divides the starting size of 1
// by 1.25.
TEST_F(Race, ALostLevelsSummaryGivesTheSizeThePlayerLostAt) {
    app::RunOptions options = Options(2);
    options.autoplay = false;  // nobody steers: the first large item ends it
    app::GameRunner runner(options);
    ASSERT_EQ(app::ReportErrors(runner.Run()), 0);
    ASSERT_EQ(runner.Summaries().size(), 1u);
    EXPECT_EQ(runner.Summaries()[0].outcome, app::Outcome::Lose);
    EXPECT_FLOAT_EQ(runner.Summaries()[0].finalSize, 0.8f);  // 1 / 1.25
}

struct LevelRun {
    std::unique_ptr<Engine> engine;
    std::vector<std::string> reports;
};

// Turns the analytics calls into short strings, so a test can compare a level's whole history in
// one assertion and stop its frame loop once the second report, the finish, has come in.
class RecordingAnalytics : public Analytics {
public:
    explicit RecordingAnalytics(std::vector<std::string>& out) : _out(out) {}
    void LevelStarted(const std::string& id) override { _out.push_back("started " + id); }
    // The score and the extra properties are dropped; only the result and the level's id are
    // recorded.
    void LevelFinished(bool completed, float, const std::string& id,
                       const std::optional<AnalyticsProperties>&) override {
        _out.push_back((completed ? "complete " : "failed ") + id);
    }

private:
    // A reference to the test's own vector. The tests declare that vector before the Engine that
    // owns this object, so it is destroyed after the Engine and the reference stays valid
    // throughout.
    std::vector<std::string>& _out;
};

TEST_F(Race, SteeringIntoLargeItemsLosesAndLeavesTheLevelAsItWas) {
    // No runner seeds the generator here, so the test does it, and before LoadScene so that draws
    // made while loading are fixed as well.
    Random::Seed(2);
    std::vector<std::string> reports;
    Engine engine;
    engine.SetSettings(std::make_unique<Settings>((dir / "settings.json").string()));
    engine.SetAnalytics(std::make_unique<RecordingAnalytics>(reports));
    engine.SetInputSource(std::make_unique<CarelessFinger>());
    engine.AddSceneFile(LevelPath);
    engine.LoadScene(0);
    // At most 3600 frames, one minute of play. The loop ends early at the second report; if none
    // comes, the comparison below fails instead of the test hanging.
    for (int frame = 0; frame < 60 * 60 && reports.size() < 2; ++frame) engine.RunFrame(1 / 60.0f);
    ASSERT_EQ(reports, (std::vector<std::string>{"started Level_1", "failed Level_1"}));
    // The failure is reported before the screen is fully visible. Two more seconds of frames let
    // its alpha rise past the 0.9 checked below.
    engine.RunFrames(120);
    const GameObject* lose = engine.ActiveScene()->Find("HUD/LoseScreen");
    ASSERT_NE(lose, nullptr);
    EXPECT_TRUE(lose->ActiveSelf());
    EXPECT_GT(lose->GetComponent<CanvasGroup>()->Alpha(), 0.9f);
    EXPECT_FALSE(engine.ActiveScene()->Find("HUD/WinScreen")->ActiveSelf());
    EXPECT_FALSE(GameController::Instance()->RealPlayer()) << "the player's racer was removed";
    EXPECT_FALSE(Store::HasKey("LevelNum")) << "a loss stores nothing";
}

// Arriving behind a bot still completes the level, hence "complete" in the reports. What differs
// is that the player is led to its own end point and the arcs stay invisible.
TEST_F(Race, WhenABotArrivesFirstThePlayerStopsAtItsPointAndNoArcAppears) {
    Random::Seed(4);
    std::vector<std::string> reports;
    Engine engine;
    engine.SetAnalytics(std::make_unique<RecordingAnalytics>(reports));
    engine.AddSceneFile(LevelPath);
    engine.LoadScene(0);
    // A player who runs at half speed and never steers cannot keep up.
    PlayerController* player =
        engine.ActiveScene()->Find("Racers/Player")->GetComponent<PlayerController>();
    // Halves whatever speed the scene gives, so the handicap stays in proportion if the level's
    // speed is tuned.
    player->RealControlSettings().SetMoveSpeed(player->RealControlSettings().MoveSpeed() * 0.5f);
    // Three minutes of frames instead of the one minute above, because this racer covers the track
    // at half speed.
    for (int frame = 0; frame < 60 * 180 && reports.size() < 2; ++frame) engine.RunFrame(1 / 60.0f);
    ASSERT_EQ(reports, (std::vector<std::string>{"started Level_1", "complete Level_1"}));
    const GameObject* end = engine.ActiveScene()->Find("FinishPoints/PlayerEnd");
    EXPECT_NEAR(player->Owner().Position().z, end->Position().z, 0.5f);
    EXPECT_NEAR(player->Owner().Position().x, end->Position().x, 0.05f);
    // The arcs are judged by their colour's alpha, not by whether they are active: an arc that
    // never showed has alpha 0.
    for (const GameObject* arc : engine.ActiveScene()->Find("Multipliers")->Children())
        EXPECT_EQ(arc->GetComponent<SpriteRenderer>()->GetColor().a, 0) << arc->Name();
}

TEST_F(Race, TheSameSeedAndInputReplayTheSameTrace) {
    app::RunOptions first = Options(4);
    first.tracePath = (dir / "a.jsonl").string();
    app::RunOptions second = Options(4);
    second.tracePath = (dir / "b.jsonl").string();
    // The first run wins and stores level 2. In the same folder the second run would play that
    // level and its trace could not match.
    second.dataDir = (dir / "other").string();
    ASSERT_EQ(app::ReportErrors(app::GameRunner(first).Run()), 0);
    ASSERT_EQ(app::ReportErrors(app::GameRunner(second).Run()), 0);
    const std::string a = ReadAll(first.tracePath);
    // Rules out two missing or nearly empty traces, which would also compare equal.
    EXPECT_GT(a.size(), 10000u);
    EXPECT_EQ(a, ReadAll(second.tracePath));
}

// The level scene with one piece of text replaced, written into the test's folder.
std::string LevelSceneWith(const fs::path& dir, const std::string& from, const std::string& to) {
    std::string text = ReadAll(LevelPath);
    const size_t at = text.find(from);
    // Without this a renamed or retuned field would leave the scene unchanged and the test would
    // quietly play the normal level. The exception makes gtest fail the test instead. Only the
    // first occurrence is replaced, so the text passed in should be unique in the scene.
    if (at == std::string::npos) throw std::logic_error("the level scene has no " + from);
    text.replace(at, from.size(), to);
    const fs::path path = dir / "changed-level.json";
    // The unnamed stream closes at the end of this statement, so the file is complete before its
    // path is returned. The file name is fixed: a second call in the same test overwrites the
    // first scene.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

// What remains of a run after its GameRunner is gone; the summaries are held by value for that
// reason.
struct RunResult {
    int exitCode;
    std::string said;  // on stderr
    std::vector<app::RaceResult> summaries;
};

// Capturing starts before the runner is built and ends after ReportErrors, so messages from
// construction, from the run and from the error report all land in the same text.
RunResult RunCapturingStderr(const app::RunOptions& options) {
    testing::internal::CaptureStderr();
    app::GameRunner runner(options);
    const int exitCode = app::ReportErrors(runner.Run());
    return {exitCode, testing::internal::GetCapturedStderr(), runner.Summaries()};
}

TEST_F(Race, ALevelThatRunsIntoTheTimeLimitIsAFaultButOneCutShortByFramesIsNot) {
    // A player's racer that crawls after the finish reaches its end point far too late (one with
    // no speed at all is refused by the scene check).
    app::RunOptions options = Options(1);
    // The racer still wins the race but then hardly moves towards its end point, so the level
    // cannot finish. The run stops at the limit of 600 s, which at 60 frames a second is the frame
    // 36000 named in the message.
    options.scenePath =
        LevelSceneWith(dir, "\"_moveFinishSpeed\": 420", "\"_moveFinishSpeed\": 0.001");
    const RunResult stuck = RunCapturingStderr(options);
    EXPECT_EQ(stuck.exitCode, 1);
    EXPECT_EQ(stuck.said,
              "snacksprint: level 1 did not end within 600 s (level 1 of this run); stopped at "
              "frame 36000\n");
    ASSERT_EQ(stuck.summaries.size(), 1u);
    EXPECT_EQ(stuck.summaries[0].outcome, app::Outcome::Unfinished);

    // This 600 counts frames, so the run ends after ten seconds. The same slowed scene is
    // unfinished again, but this time the caller asked for the cut, and the exit code is 0 with
    // nothing on stderr.
    options.frames = 600;
    const RunResult cut = RunCapturingStderr(options);
    EXPECT_EQ(cut.exitCode, 0);
    EXPECT_EQ(cut.said, "");
    ASSERT_EQ(cut.summaries.size(), 1u);
    EXPECT_EQ(cut.summaries[0].outcome, app::Outcome::Unfinished);
}

// Seed 25678: a push at frame 1028 leaves the player's racer sliding sideways at about 60 units
// per second, and in one physics step it passes through the right border (x 7.38 at frame 1035,
// 8.58 at 1036). Left outside, it ran along the border's outer face until it caught on the seam
// between two border pieces at z 180, and the level never ended.
TEST_F(Race, ARacerKnockedThroughABorderIsPutBackAndTheLevelEnds) {
    float farthest = 0;  // the player's racer's largest |x| in any frame
    app::RunnerServices services;
    // The sink gets the trace line by line as JSON. Only frame records carry the racers'
    // positions, so others are skipped, and pos[0] is x. The lambda writes to farthest by
    // reference, which is why that variable is declared before the runner.
    services.traceSink = [&farthest](const std::string& line) {
        const json record = json::parse(line);
        if (record["t"] != "frame") return;
        for (const json& racer : record["racers"])
            if (racer["name"] == "You")
                farthest = std::max(farthest, std::fabs(racer["pos"][0].get<float>()));
    };
    app::GameRunner runner(Options(25678), std::move(services));
    EXPECT_EQ(app::ReportErrors(runner.Run()), 0) << "1: the level did not end within 600 s";
    ASSERT_EQ(runner.Summaries().size(), 1u);
    EXPECT_EQ(runner.Summaries()[0].outcome, app::Outcome::Win);
    // The borders run from x 7 to 8 on each side: the push still carries the racer's centre into
    // the right one, and it is back inside before it can pass it.
    EXPECT_GT(farthest, 7.0f);
    EXPECT_LT(farthest, 8.0f);
}

TEST_F(Race, ASceneThatTheCheckRefusesIsNotPlayedAndLeavesTheProgressAlone) {
    {
        // The braces end this object's life before the run, and Flush puts level 5 on disk, where
        // the runner will look for it.
        Settings stored((dir / "settings.json").string());
        stored.SetInt("LevelNum", 5);
        stored.Flush();
    }
    app::RunOptions options = Options(1);
    // The key is spelled as it is in the scene file. With any other spelling LevelSceneWith finds
    // nothing and throws.
    options.scenePath = LevelSceneWith(dir, "\"_chainMinLenght\": 3", "\"_chainMinLenght\": -2");
    testing::internal::CaptureStderr();
    // Code 2 stands for input refused before play, while a level that fails to end, as in the time
    // limit test, gives 1.
    EXPECT_EQ(app::ReportErrors(app::GameRunner(options).Run()), 2);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(
        said.find(options.scenePath + ": object 'Level', component 'LevelController': The "
                                      "level generator's _chainMinLenght must be at least 1."),
        std::string::npos)
        << said;
    // The stored level must still be 5: neither reset by the refusal nor moved on to 6.
    EXPECT_EQ(Settings((dir / "settings.json").string()).GetInt("LevelNum", 0), 5);
    EXPECT_FALSE(fs::exists(dir / "analytics.jsonl")) << "no level was started";
}

// Any name in a scene makes a layer: a misspelt one leaves nothing on the layer that rays look
// for, and every component that looks for it says so, all in one report, before anything plays.
TEST_F(Race, AMisspeltLayerInTheLevelIsRefusedByEveryComponentThatLooksForIt) {
    struct Case {
        std::string layer;
        std::vector<std::string> lookers;  // object and component
    };
    // The lookers are listed in the order in which the report names them, since the whole of
    // stderr is compared as one string.
    const std::vector<Case> cases{{"Food",
                                   {"'Racers/BotLeft', component 'PlayerController'",
                                    "'Racers/BotRight', component 'PlayerController'"}},
                                  {"Border", {"'Level', component 'LevelController'"}}};
    for (const Case& c : cases) {
        std::string text = ReadAll(LevelPath);
        const std::string from = "\"layer\": \"" + c.layer + "\"";
        // Dropping the first letter gives a different but still valid name: "Food" becomes "ood"
        // and "Border" becomes "order".
        const std::string to = "\"layer\": \"" + c.layer.substr(1) + "\"";
        size_t misspelt = 0;
        // The search resumes at the place just replaced. That is enough to move on, because the
        // shortened text no longer matches the one searched for.
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
            text.replace(at, from.size(), to);
            ++misspelt;
        }
        // If the scene wrote its layers in another way nothing would be replaced, and the run
        // below would test the unchanged level.
        ASSERT_GT(misspelt, 0u) << c.layer;
        const std::string path = (dir / ("misspelt-" + c.layer + ".json")).string();
        std::ofstream(path, std::ios::binary) << text;
        app::RunOptions options = Options(1);
        options.scenePath = path;
        testing::internal::CaptureStderr();
        EXPECT_EQ(app::ReportErrors(app::GameRunner(options).Run()), 2) << c.layer;
        std::string expected;
        for (const std::string& looker : c.lookers)
            expected += path + ": object " + looker + ": It looks for the layer \"" + c.layer +
                        "\", which no object of the scene is on.\n";
        EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
    }
    EXPECT_FALSE(fs::exists(dir / "analytics.jsonl")) << "no level was started";
}

// Runs the game as its own process and returns what it printed.
std::string RunGame(const std::string& args, int& exitCode) {
    const std::string command = std::string(SNACK_APP_PATH) + " " + args + " 2>/dev/null";
    return testing_support::CommandOutput(command, exitCode);
}

TEST_F(Race, ProgressAndTheTutorialFlagSurviveARestartAndReplaysMatchAcrossProcesses) {
    const std::string common =
        "--headless --autoplay --quiet --seed 1 --data-dir " + dir.string() + " " + LevelPath;
    int code = -1;
    const std::string first = RunGame(common + " --trace " + (dir / "p1.jsonl").string(), code);
    ASSERT_EQ(code, 0);
    EXPECT_NE(first.find(R"("level":1,"outcome":"win")"), std::string::npos) << first;
    const Settings stored((dir / "settings.json").string());
    EXPECT_EQ(stored.GetInt("LevelNum", 0), 2);
    EXPECT_TRUE(stored.HasKey("TutorialPassed"));

    // Same command and same data folder, but a new process: level 2 can only come from the file
    // the first process saved.
    const std::string second = RunGame(common, code);
    ASSERT_EQ(code, 0);
    EXPECT_NE(second.find(R"("level":2,)"), std::string::npos) << second;

    // The same run in a fresh data folder, in another process, traces the same bytes.
    const fs::path fresh = dir / "fresh";
    // The first trace began from an empty store, so its twin needs one too. In the folder used
    // above this run would start at a later level.
    RunGame("--headless --autoplay --quiet --seed 1 --data-dir " + fresh.string() + " --trace " +
                (dir / "p2.jsonl").string() + " " + LevelPath,
            code);
    EXPECT_EQ(ReadAll((dir / "p1.jsonl").string()), ReadAll((dir / "p2.jsonl").string()));
}

// Every file under dir with its contents, to see that a run changed nothing there.
std::map<std::string, std::string> FilesUnder(const fs::path& dir) {
    // Keys are paths relative to dir, and folders get an entry of their own, so a newly made empty
    // folder shows up as a difference too. The map sorts its keys, which makes the comparison
    // independent of the order in which the disk is walked.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        files[fs::relative(entry.path(), dir).string()] =
            entry.is_regular_file() ? ReadAll(entry.path().string()) : "(folder)";
    return files;
}

TEST_F(Race, AHeadlessRunWithoutADataFolderLeavesThePlayersSaveAloneAndAWindowKeepsIt) {
    // The player's save at level 5 in each place a window would look for it.
    const fs::path own = dir / "own", xdg = dir / "xdg" / "snacksprint",
                   home = dir / "home" / ".local" / "share" / "snacksprint";
    for (const fs::path& save : {own, xdg, home}) {
        fs::create_directories(save);
        std::ofstream(save / "settings.json") << R"({"LevelNum": 5, "TutorialPassed": 1})";
    }
    // Assignments placed before a shell command hold for that command only, so this process's own
    // environment is untouched until the window part below.
    const std::string env = "SNACKSPRINT_DATA_DIR=" + own.string() +
                            " XDG_DATA_HOME=" + (dir / "xdg").string() +
                            " HOME=" + (dir / "home").string() + " ";
    const std::map<std::string, std::string> before = FilesUnder(dir);
    // The traces need a folder outside dir, or they would themselves count as changes when dir is
    // compared with its state before the runs.
    const fs::path traces = testing_support::FreshTestFolder("snack-race-traces-");
    std::string summaries[2];
    // Two runs, because a save kept anywhere between them would make the second start at level 2
    // and its summary differ from the first.
    for (int run = 0; run < 2; ++run) {
        int code = -1;
        summaries[run] = testing_support::CommandOutput(
            env + SNACK_APP_PATH + " --headless --autoplay --quiet --seed 1 --trace " +
                (traces / ("t" + std::to_string(run) + ".jsonl")).string() + " " + LevelPath +
                " 2>&1",
            code);
        ASSERT_EQ(code, 0) << summaries[run];
    }
    EXPECT_NE(summaries[0].find(R"({"level":1,"outcome":"win")"), std::string::npos)
        << "an empty store starts at level 1: " << summaries[0];
    EXPECT_EQ(summaries[0], summaries[1]);
    const std::string trace = ReadAll((traces / "t0.jsonl").string());
    EXPECT_NE(trace.find(R"("level":"Level_1")"), std::string::npos);
    // Compared inside EXPECT_TRUE so that a mismatch prints the short message and not two whole
    // traces.
    EXPECT_TRUE(trace == ReadAll((traces / "t1.jsonl").string())) << "the two traces differ";
    EXPECT_EQ(FilesUnder(dir), before) << "no save, analytics or folder written";
    fs::remove_all(traces);

    // A window's run, with no data folder given either, plays on from the player's save.
    const std::string saved[] = {"SNACKSPRINT_DATA_DIR", "XDG_DATA_HOME", "HOME"};
    // An empty optional means the variable was not set at all, which has to be restored with
    // unsetenv; a variable set to an empty string is a different state.
    std::map<std::string, std::optional<std::string>> previous;
    for (const std::string& name : saved)
        if (const char* value = std::getenv(name.c_str()))
            previous[name] = value;
        else
            previous[name] = std::nullopt;
    setenv("SNACKSPRINT_DATA_DIR", own.c_str(), 1);
    app::RunOptions window = Options(1);
    window.headless = false;
    // Options fills in the test's folder. It has to be cleared for the run to look the save's
    // place up from the environment.
    window.dataDir.clear();
    window.frames = 60;
    app::GameRunner runner(window);
    testing::internal::CaptureStdout();
    const int code = app::ReportErrors(runner.Run());
    testing::internal::GetCapturedStdout();
    // The environment is put back before the checks, since a failing ASSERT would leave the
    // function and later tests would inherit the changed variable.
    for (const auto& [name, value] : previous)
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    EXPECT_EQ(code, 0);
    ASSERT_EQ(runner.Summaries().size(), 1u);
    EXPECT_EQ(runner.Summaries()[0].level, 5);
    EXPECT_NE(ReadAll((own / "analytics.jsonl").string()).find("Level_5"), std::string::npos);
}

// In both cases the race is won but the stored level stays where it began. One save cannot be
// written because a folder occupies its path; the other already holds 2147483647, the largest
// 32-bit signed integer, which has no successor.
TEST_F(Race, TheSummaryReportsTheLevelThatIsStoredWhenASaveFailsOrCannotAdvance) {
    struct Case {
        const char* label;
        std::string settings;  // empty: settings.json is a folder
        std::string expected;
    };
    const Case cases[] = {
        {"folder", "", R"("level":1,"outcome":"win")"},
        {"highest", R"({"LevelNum": 2147483647})", R"("level":2147483647,"outcome":"win")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path data = dir / c.label;
        fs::create_directories(c.settings.empty() ? data / "settings.json" : data);
        if (!c.settings.empty()) std::ofstream(data / "settings.json") << c.settings;
        int code = -1;
        const std::string out = RunGame(
            "--headless --autoplay --quiet --seed 1 --data-dir " + data.string() + " " + LevelPath,
            code);
        EXPECT_EQ(code, 0);
        EXPECT_NE(out.find(c.expected), std::string::npos) << out;
        const std::string stored = c.settings.empty() ? "1" : "2147483647";
        // The closing brace is part of the searched text, so a stored level of 12 cannot pass for
        // 1.
        EXPECT_NE(out.find("\"storedLevel\":" + stored + "}"), std::string::npos) << out;
    }
}

TEST_F(Race, FilesWithNumbersThatDoNotFitOrDeepNestingExitWithTwo) {
    // The brackets balance, with 10000 objects nested through their children, so the text is valid
    // JSON and it is the depth alone that has to be refused.
    std::string deep = "{\"objects\": [";
    for (int i = 0; i < 10000; ++i) deep += "{\"name\": \"a\", \"children\": [";
    for (int i = 0; i < 10000; ++i) deep += "]}";
    deep += "]}";
    struct Case {
        const char* file;
        std::string text;
        const char* option;
    };
    // 1e999 is correct JSON syntax but lies beyond the largest double, about 1.8e308. Each option
    // string ends with the flag that takes a file, because the path is appended straight after it.
    const Case cases[] = {
        {"script.json", R"({"events": [{"frame": 1, "type": "down", "x": 1e999, "y": 1}]})",
         "--headless --frames 2 --input"},
        {"scene.json", R"({"objects": [{"name": "A", "position": [0, 0, 1e999]}]})",
         "--check-scene"},
        {"deep.json", deep, "--check-scene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::ofstream(dir / c.file) << c.text;
        int code = -1;
        RunGame(std::string(c.option) + " " + (dir / c.file).string(), code);
        // A crash by a signal, such as a stack overflow on the deep file, would not give 2, so
        // this also shows that the program ended in an orderly way.
        EXPECT_EQ(code, 2);
    }
}

// Runs the game as its own process and returns what it said on stderr.
std::string RunGameSaying(const std::string& args, int& exitCode) {
    // The order of the redirections matters: stderr is first joined to the captured stdout, and
    // only then is stdout sent away. The other way round both would be discarded.
    const std::string command = std::string(SNACK_APP_PATH) + " " + args + " 2>&1 >/dev/null";
    return testing_support::CommandOutput(command, exitCode);
}

TEST_F(Race, OutputGoesOnlyIntoFoldersThatExistAndAFailedWriteIsAnError) {
    struct Case {
        std::string args;
        int exitCode;
        std::string said;
    };
    const std::string missing = (dir / "missing").string();
    const std::string run = "--headless --quiet --seed 1 --frames 120 --data-dir " +
                            (dir / "data").string() + " " + LevelPath + " ";
    // The missing folders are noticed up front and give 2. The device /dev/full can be opened but
    // refuses every write for lack of space, so that case fails only on writing and gives 1.
    const Case cases[] = {
        {run + "--trace " + missing + "/t.jsonl", 2,
         "snacksprint: --trace " + missing + "/t.jsonl: the folder " + missing +
             " does not exist\n"},
        {run + "--screenshot 5:" + missing + "/s.png", 2,
         "snacksprint: --screenshot " + missing + "/s.png: the folder " + missing +
             " does not exist\n"},
        {"--headless --quiet --seed 1 --frames 120 --data-dir " + missing + "/d " + LevelPath, 2,
         "snacksprint: --data-dir " + missing + "/d: the folder " + missing + " does not exist\n"},
        {run + "--trace /dev/full", 1,
         "snacksprint: --trace /dev/full: writing failed: No space left on device\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        int code = -1;
        EXPECT_EQ(RunGameSaying(c.args, code), c.said);
        EXPECT_EQ(code, c.exitCode);
        // Checked after every case, so one that created the folder is caught at once and cannot
        // let the following cases pass or fail for the wrong reason.
        EXPECT_FALSE(fs::exists(missing)) << "no folder is made for an output";
    }
}

TEST_F(Race, TheTraceNamesASeedWithAllSixtyFourBits) {
    // This is 2^64 - 1, the largest 64-bit unsigned value. Passing through a signed integer it
    // would be traced as -1, and through a double it would be rounded to 18446744073709551616.
    app::RunOptions options = Options(18446744073709551615u);
    options.frames = 1;
    options.tracePath = (dir / "trace.jsonl").string();
    ASSERT_EQ(app::ReportErrors(app::GameRunner(options).Run()), 0);
    const std::string trace = ReadAll(options.tracePath);
    EXPECT_EQ(trace.rfind(R"({"t":"run","seed":18446744073709551615,)", 0), 0u)
        << trace.substr(0, 80);
}

TEST_F(Race, BadArgumentsAndBadFilesExitWithTwoAndNameTheProblem) {
    int code = -1;
    RunGame("--levels zero", code);
    EXPECT_EQ(code, 2);
    // Well-formed JSON with a component type that nobody registered, so the refusal comes from the
    // scene's content and not from its syntax.
    std::ofstream(dir / "broken.json") << "{\"objects\": [ {\"name\": \"A\", \"components\": "
                                          "[{\"type\": \"Nope\"}]} ]}";
    RunGame("--headless " + (dir / "broken.json").string(), code);
    EXPECT_EQ(code, 2);
    std::ofstream(dir / "input.json") << "{\"events\": [{\"frame\": 1, \"type\": \"tap\"}]}";
    RunGame("--headless --input " + (dir / "input.json").string() + " " + LevelPath, code);
    EXPECT_EQ(code, 2);
    // The unchanged level passes the same check with 0, which shows that the option does not
    // simply refuse every scene.
    RunGame("--check-scene " + LevelPath, code);
    EXPECT_EQ(code, 0);
}

}  // namespace
