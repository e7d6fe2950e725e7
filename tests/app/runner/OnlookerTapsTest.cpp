// A person watching a race that plays itself (the page's ?autoplay=1) still has the sound button.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Support.h"
#include "app/runner/GameComponents.h"
#include "app/runner/GameRunner.h"
#include "platform/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/ManualInput.h"
#include "platform/ui/UiLayout.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadAll;
using namespace platform;

// Silences the log and gives the test a fresh folder. TearDown undoes both, because the log sink
// belongs to the whole process and would stay silent for later tests.
class OnlookerTaps : public ::testing::Test {
protected:
    void SetUp() override {
        app::RegisterGameComponents();
        SetLogSink({});
        dir = testing_support::FreshTestFolder("snack-onlooker-");
    }
    void TearDown() override {
        ResetLogSink();
        fs::remove_all(dir);
    }

    // Two runs made from these options differ in nothing but their paths: the same seed and the
    // same 300 frames make the traces comparable, and separate data folders keep what one run
    // stores away from the other.
    app::RunOptions Options(const std::string& name) const {
        app::RunOptions o;
        o.scenePath = SNACK_ASSETS_DIR "/scenes/level.json";
        o.headless = o.quiet = o.autoplay = true;
        o.seed = 2;
        o.frames = 300;
        o.dataDir = (dir / (name + "-data")).string();
        o.tracePath = (dir / (name + ".jsonl")).string();
        return o;
    }

    fs::path dir;
};

// The path must name an object of the active scene, since the result of Find is dereferenced. An
// object without a layout element gives (0, 0), which the test's check on x catches.
Vector2 CentreOf(Engine& engine, const char* path) {
    UiLayout layout;
    layout.Build(*engine.ActiveScene(), 1080, 1920);
    const UiLayout::Element* e = layout.Find(*engine.ActiveScene()->Find(path));
    return e ? Vector2{e->rect.x + e->rect.width / 2, e->rect.y + e->rect.height / 2} : Vector2{};
}

TEST_F(OnlookerTaps, TheSoundButtonTakesAPersonsTapsWhileTheGamePlaysItselfAndTheRaceIsTheSame) {
    ASSERT_TRUE(app::GameRunner(Options("alone")).Run().empty());

    app::RunnerServices services;
    auto finger = std::make_unique<ManualInput>();
    // Taken before the move: once the services own the input, this pointer is how the test still
    // reaches it.
    ManualInput* hand = finger.get();
    services.personInput = std::move(finger);
    services.tapButtons = true;
    app::GameRunner runner(Options("watched"), std::move(services));
    ASSERT_TRUE(runner.Start().empty());
    ASSERT_TRUE(runner.Frame(Engine::DefaultFrameTime));
    Engine& engine = runner.GetEngine();
    const Vector2 mute = CentreOf(engine, "HUD/Mute");
    ASSERT_GT(mute.x, 0);
    EXPECT_FALSE(engine.GetAudio().Muted());
    struct Tap {
        int frame;
        Vector2 at;
        bool mutedAfter;
    };
    const Tap taps[] = {{50, mute, true},
                        {120, {540, 1200}, true},  // the track: the autoplay's, not the onlooker's
                        {200, mute, false}};
    // Starts at 1 for the frame run before the button was looked up. The first tap thus waits 49
    // more frames, presses with 50 behind it, and leaves the count at 52 after its press and
    // release frames.
    int frame = 1;
    for (const Tap& tap : taps) {
        for (; frame < tap.frame; ++frame) ASSERT_TRUE(runner.Frame(Engine::DefaultFrameTime));
        hand->Press(tap.at.x, tap.at.y);
        ASSERT_TRUE(runner.Frame(Engine::DefaultFrameTime));
        hand->Release();
        ASSERT_TRUE(runner.Frame(Engine::DefaultFrameTime));
        frame += 2;
        EXPECT_EQ(engine.GetAudio().Muted(), tap.mutedAfter) << "after the tap at " << tap.frame;
    }
    while (runner.Frame(Engine::DefaultFrameTime)) {
    }
    EXPECT_TRUE(runner.Finish().empty());
    // Compared inside EXPECT_TRUE so that a difference does not print two whole traces.
    EXPECT_TRUE(ReadAll(dir / "watched.jsonl") == ReadAll(dir / "alone.jsonl"))
        << "the sound button changes nothing in the race";
}

}  // namespace
