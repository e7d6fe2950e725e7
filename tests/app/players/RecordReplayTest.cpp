// A recorded race replays to the same trace: headless runs with the built-in finger or a
// script, and a person's race in the window, with its uneven frames, its own clock seed and a
// tap on the win screen's button, and a window race that the player leaves for a while.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Support.h"
#include "app/hosts/ExitCode.h"
#include "app/hosts/WindowPlay.h"
#include "app/runner/GameComponents.h"
#include "app/runner/GameRunner.h"
#include "platform/Engine.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/input/ManualInput.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiLayout.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadAll;
using namespace platform;

class RecordReplay : public ::testing::Test {
protected:
    void SetUp() override {
        app::RegisterGameComponents();
        SetLogSink({});
        dir = testing_support::FreshTestFolder("snack-record-");
    }
    void TearDown() override {
        ResetLogSink();
        fs::remove_all(dir);
    }

    app::RunOptions Options(const std::string& name) const {
        app::RunOptions o;
        o.scenePath = SNACK_ASSETS_DIR "/scenes/level.json";
        o.headless = o.quiet = true;
        o.dataDir = (dir / (name + "-data")).string();
        o.tracePath = (dir / (name + ".jsonl")).string();
        o.recordPath = (dir / (name + ".json")).string();
        return o;
    }

    // Replays a recording headless, with nothing else given, and returns its trace.
    std::string Replay(const std::string& recording, int levels = 1) {
        app::RunOptions o = Options("replay-of-" + fs::path(recording).stem().string());
        o.inputPath = recording;
        o.levels = levels;
        o.frames = 50000;  // a replay that does not end where its recording did fails, not hangs
        o.recordPath.clear();
        EXPECT_EQ(app::ReportErrors(app::GameRunner(o).Run()), 0);
        return ReadAll(o.tracePath);
    }

    fs::path dir;
};

TEST_F(RecordReplay, HeadlessRacesReplayToTheSameTrace) {
    // A hand-written script with a tap inside one frame, time keys and a long drag.
    std::ofstream(dir / "script.json") << R"({"screen": [720, 1280], "events": [
        {"frame": 5, "type": "down", "x": 360, "y": 900}, {"frame": 5, "type": "up"},
        {"frame": 30, "type": "down", "x": 360, "y": 900},
        {"time": 1.0, "type": "move", "x": 100, "y": 900},
        {"time": 4.0, "type": "move", "x": 600, "y": 910},
        {"frame": 400, "type": "up"},
        {"frame": 401, "type": "down", "x": 500, "y": 900}, {"frame": 401, "type": "up"},
        {"frame": 401, "type": "down", "x": 300, "y": 900},
        {"frame": 700, "type": "move", "x": 360, "y": 900}]})";
    struct Case {
        const char* name;
        bool autoplay;
        const char* input;
    };
    const Case cases[] = {{"autoplay", true, ""}, {"scripted", false, "script.json"}};
    for (const Case& c : cases) {
        app::RunOptions o = Options(c.name);
        o.seed = 6;
        o.autoplay = c.autoplay;
        if (*c.input) o.inputPath = (dir / c.input).string();
        ASSERT_EQ(app::ReportErrors(app::GameRunner(o).Run()), 0) << c.name;
        const std::string trace = ReadAll(o.tracePath);
        ASSERT_NE(trace.find(R"("t":"screen")"), std::string::npos) << c.name << " ends a level";
        EXPECT_EQ(Replay(o.recordPath), trace) << c.name;
    }
}

TEST_F(RecordReplay, AReplayRefusesASeedOtherThanItsRecordings) {
    app::RunOptions o = Options("seeded");
    o.seed = 3;
    o.autoplay = true;
    o.frames = 200;
    ASSERT_EQ(app::ReportErrors(app::GameRunner(o).Run()), 0);
    const std::string trace = ReadAll(o.tracePath);
    struct Case {
        std::optional<uint64_t> seed;
        int exitCode;
    };
    for (const Case& c : {Case{std::nullopt, 0}, Case{3, 0}, Case{6, 2}}) {
        SCOPED_TRACE(c.seed ? std::to_string(*c.seed) : "no seed");
        app::RunOptions replay = Options("replay");
        replay.inputPath = o.recordPath;
        replay.recordPath.clear();
        replay.seed = c.seed;
        replay.frames = o.frames;
        fs::remove(replay.tracePath);
        testing::internal::CaptureStderr();
        EXPECT_EQ(app::ReportErrors(app::GameRunner(replay).Run()), c.exitCode);
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.exitCode == 0) {
            EXPECT_EQ(said, "");
            EXPECT_TRUE(ReadAll(replay.tracePath) == trace) << "the replay's trace differs";
        } else {
            EXPECT_EQ(said, "snacksprint: --seed 6: " + o.recordPath +
                                " was recorded with seed 3; a replay plays the recorded seed "
                                "(leave out --seed)\n");
            EXPECT_FALSE(fs::exists(replay.tracePath)) << "a refused replay traces nothing";
        }
    }
}

TEST_F(RecordReplay, APersonsSeededRaceEndsWhereThePersonStopped) {
    // A page with ?seed: fixed frames, and nothing but the recording says where the race ended.
    app::RunOptions o = Options("person");
    o.seed = 3;
    app::RunnerServices services;
    auto finger = std::make_unique<ManualInput>();
    ManualInput* pointer = finger.get();
    services.personInput = std::move(finger);
    {
        app::GameRunner runner(o, std::move(services));
        ASSERT_TRUE(runner.Start().empty());
        pointer->Press(540, 1500);
        for (int frame = 1; frame <= 300; ++frame) {
            if (frame == 100) pointer->Move(900, 1500);
            ASSERT_TRUE(runner.Frame(Engine::DefaultFrameTime));
        }
        runner.Finish();
    }
    const std::string trace = ReadAll(o.tracePath);
    EXPECT_EQ(ScriptedInput::FromText(ReadAll(o.recordPath), "person.json")->RecordedFrames(), 300);
    EXPECT_EQ(Replay(o.recordPath, INT_MAX), trace);
}

// Hand-written recordings: frames longer than a window's are clamped as the window's are, and a
// person's race that ended before its first frame replays no frame, whatever --levels says.
TEST_F(RecordReplay, ARecordingsFramesAreClampedAndAPersonsEndsWithItsLastFrame) {
    struct Case {
        const char* name;
        const char* script;
        std::vector<double> frameEnds;  // the game time at the end of each frame replayed
    };
    const Case cases[] = {
        {"long", R"({"events": [], "frameTimes": [5, 2, 0.25]})", {1 / 3.0, 2 / 3.0, 11 / 12.0}},
        {"empty", R"({"events": [], "person": true, "frameTimes": []})", {}},
    };
    for (const Case& c : cases) {
        std::ofstream(dir / (std::string(c.name) + ".json")) << c.script;
        app::RunOptions o = Options(c.name);
        o.inputPath = (dir / (std::string(c.name) + ".json")).string();
        o.recordPath.clear();
        o.levels = 2;
        o.frames = 600;  // where an unclamped or unending replay stops in this test
        ASSERT_EQ(app::ReportErrors(app::GameRunner(o).Run()), 0) << c.name;
        std::vector<double> frameEnds;
        std::istringstream trace(ReadAll(o.tracePath));
        for (std::string line; std::getline(trace, line);)
            if (line.find(R"("t":"frame")") != std::string::npos)
                frameEnds.push_back(std::stod(line.substr(line.find(R"("time":)") + 7)));
        ASSERT_EQ(frameEnds.size(), c.frameEnds.size()) << c.name;
        for (size_t i = 0; i < frameEnds.size(); ++i)
            EXPECT_NEAR(frameEnds[i], c.frameEnds[i], 1e-3) << c.name << ", frame " << i + 1;
    }
}

// Presses the shown end screen's button where the window would show it.
bool TapShownButton(app::GameRunner& game, ManualInput& pointer, int width, int height) {
    UiLayout layout;
    layout.Build(*game.GetEngine().ActiveScene(), width, height);
    for (const UiLayout::Element& e : layout.Elements()) {
        const Vector2 centre(e.rect.x + e.rect.width / 2, e.rect.y + e.rect.height / 2);
        Button* button = e.object->GetComponent<Button>();
        if (!button || layout.ButtonAt(centre) != button) continue;
        pointer.Press(centre.x, centre.y);
        return true;
    }
    return false;
}

// A person plays through the window's code, with no display: a finger that sweeps to and fro
// and lifts now and then, uneven frames, and a tap on the end screen's button once it shows.
// The window is closed 300 frames after the tap. Returns the frames played, 0 if the first
// level never ended or its button never showed.
int PlayInWindow(const app::RunOptions& options, int width, int height) {
    ManualInput* pointer = nullptr;
    const auto runner = app::MakeWindowRunner(options, width, height, {}, pointer);
    app::GameRunner& game = *runner;
    if (!game.Start().empty() || !pointer) return 0;
    int sinceOutcome = -1, sinceTap = -1;
    int frame = 1;
    for (; sinceTap < 300; ++frame) {
        if (frame > 20000) return 0;  // a level takes about 4,000 of these frames
        if (sinceOutcome < 0 && !game.Summaries().empty()) sinceOutcome = 0;
        const float x = width * (0.5f + 0.4f * static_cast<float>(((frame / 7) % 40) - 20) / 20);
        if (sinceOutcome < 0 && frame % 300 == 10) pointer->Press(x, 700);
        if (sinceOutcome < 0 && frame % 300 == 250) pointer->Release();
        if (frame % 3 == 0) pointer->Move(x, 700);
        if (sinceTap >= 0) ++sinceTap;
        // The end screen fades in: the finger lifts, then taps the button once it shows.
        if (sinceOutcome == 0) pointer->Release();
        if (sinceOutcome >= 0 && sinceTap < 0 && ++sinceOutcome >= 80) {
            if (TapShownButton(game, *pointer, width, height)) sinceTap = 0;
            if (sinceOutcome > 600) return 0;
        }
        // 8 to 45 ms, and now and then a stall that the runner clamps to a third of a second.
        const double seconds = frame % 500 == 0 ? 0.5 : 0.008 + 0.037 * ((frame * 37) % 19) / 18.0;
        if (!game.Frame(seconds)) return 0;
    }
    game.Finish();
    return frame - 1;
}

TEST_F(RecordReplay, APersonsWindowRaceReplaysWithItsFrameTimesAndSeed) {
    // No seed: the window seeds from the clock, and the recording keeps that seed.
    app::RunOptions o = Options("window");
    o.headless = false;
    const int frames = PlayInWindow(o, 540, 960);
    ASSERT_GT(frames, 0) << "the first level ended and its button took a tap";

    const std::string trace = ReadAll(o.tracePath);
    const std::string recording = ReadAll(o.recordPath);
    EXPECT_NE(trace.find(R"("kind":"started")"), trace.rfind(R"("kind":"started")"))
        << "the tap started the next level";
    auto script = ScriptedInput::FromText(recording, "window.json");
    ASSERT_TRUE(script->Seed().has_value());
    EXPECT_NE(trace.find("\"seed\":" + std::to_string(*script->Seed()) + ","), std::string::npos);
    EXPECT_TRUE(script->ByPerson());
    EXPECT_EQ(script->RecordedFrames(), frames);
    EXPECT_EQ(script->FrameTime(500, 0), Engine::MaxFrameTime);
    EXPECT_NE(script->FrameTime(1, 0), script->FrameTime(2, 0));

    EXPECT_TRUE(Replay(o.recordPath, INT_MAX) == trace) << "the replay's trace differs";
}

// Speakers that say when they are silenced and when they may sound again.
class HeardSuspensions : public AudioOutput {
public:
    void Suspend(bool suspended) override { told.push_back(suspended); }
    std::vector<bool> told;
};

TEST_F(RecordReplay, AWindowLeftForAWhileStandsStillAndGoesOnWithAFreshFrame) {
    app::RunOptions o = Options("away");
    o.headless = false;
    ManualInput* pointer = nullptr;
    HeardSuspensions speakers;
    app::RunnerServices services;
    services.speakers.push_back(&speakers);
    auto runner = app::MakeWindowRunner(o, 540, 960, std::move(services), pointer);
    app::GameRunner& game = *runner;
    ASSERT_TRUE(game.Start().empty());
    ASSERT_NE(pointer, nullptr);
    const Engine& engine = game.GetEngine();

    // The window's clock: frames 20 ms apart, with the finger steering to and fro.
    app::FrameClock clock;
    double now = 100;
    clock.Start(now);
    int frames = 0;
    const auto play = [&](int count, bool away) {
        int played = 0;
        for (int i = 0; i < count; ++i) {
            now += 0.02;
            if (!away && frames == 10) pointer->Press(270, 700);
            if (!away && frames % 40 == 0)
                pointer->Move(270 + ((frames / 40) % 2 ? 150 : -150), 700);
            if (app::PlayWindowFrame(game, clock, now, away, &speakers)) {
                ++played;
                ++frames;
            }
        }
        return played;
    };
    ASSERT_EQ(play(150, false), 150);
    EXPECT_TRUE(speakers.told.empty()) << "the speakers sound while the player is there";

    // Five seconds away from the game: no frame, no game time, the speakers silenced.
    const double timeLeft = engine.Time();
    const int64_t frameLeft = engine.FrameCount();
    const int framesBefore = frames;
    EXPECT_EQ(play(250, true), 0);
    EXPECT_EQ(engine.Time(), timeLeft);
    EXPECT_EQ(engine.FrameCount(), frameLeft);
    EXPECT_EQ(speakers.told, std::vector<bool>({true}));

    // Back: the first frame is a fresh one, the next ones measured again, the speakers on.
    ASSERT_EQ(play(1, false), 1);
    EXPECT_EQ(engine.FrameTime(), Engine::DefaultFrameTime);
    EXPECT_FLOAT_EQ(static_cast<float>(engine.Time() - timeLeft), Engine::DefaultFrameTime);
    EXPECT_EQ(speakers.told, std::vector<bool>({true, false}));
    ASSERT_EQ(play(150, false), 150);
    EXPECT_NEAR(engine.FrameTime(), 0.02, 1e-4);
    pointer->Release();
    game.Finish();
    runner.reset();  // the game's objects are the process's own: one game at a time

    // The recording holds no frame as long as the time away, and replays to the same trace.
    const std::string trace = ReadAll(o.tracePath);
    auto script = ScriptedInput::FromText(ReadAll(o.recordPath), "away.json");
    ASSERT_EQ(script->RecordedFrames(), frames);
    for (int64_t frame = 1; frame <= frames; ++frame)
        ASSERT_LT(script->FrameTime(frame, 1), 0.03f) << "frame " << frame;
    EXPECT_EQ(script->FrameTime(framesBefore + 1, 1), Engine::DefaultFrameTime);
    EXPECT_TRUE(Replay(o.recordPath, INT_MAX) == trace) << "the replay's trace differs";
}

}  // namespace
