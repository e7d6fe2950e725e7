// The run through the multiplier arcs on the real level, drawn at a phone's shape: the camera
// rises over the row, each lit arc's caption comes up on the screen above the racer, and the
// run ends with the racer in view.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "RenderSupport.h"
#include "Support.h"
#include "app/hosts/FrameEffects.h"
#include "app/players/AutoplayInput.h"
#include "app/runner/GameComponents.h"
#include "common/FrameFacts.h"
#include "finish/MultiplierArcController.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/presentation/Camera.h"
#include "platform/storage/Analytics.h"
#include "platform/storage/Settings.h"
#include "racers/PlayerController.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;
using game::FrameFacts;
using testing_support::DrawnFrame;

const std::string LevelPath = SNACK_ASSETS_DIR "/scenes/level.json";
constexpr int Width = 390, Height = 844;
const Color Gold{1, 0.8f, 0.18f, 1};
// The callout's band on a 390x844 screen: 76 px letters centred 203 px from the top, popping
// in at up to 1.35 times that; below the HUD's gold "leader".
constexpr float CalloutTop = 125, CalloutBottom = 300;

class ArcRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        context = std::make_unique<OffscreenContext>(Width, Height);
        if (!context->IsReady())
            GTEST_SKIP() << "no offscreen OpenGL ES 3.0 here: " << context->Error();
        renderer = std::make_unique<Renderer>();
        app::RegisterGameComponents();
        SetLogSink({});
        dir = testing_support::FreshTestFolder("snack-arcs-");
        Random::Seed(1);  // a race that lights all eight arcs
        engine = std::make_unique<Engine>();
        engine->SetSettings(std::make_unique<Settings>((dir / "settings.json").string()));
        engine->SetAnalytics(std::make_unique<FileAnalytics>((dir / "analytics.jsonl").string()));
        engine->SetInputSource(std::make_unique<app::AutoplayInput>());
        engine->AddSceneFile(LevelPath);
        engine->LoadScene(0);
    }
    void TearDown() override {
        engine.reset();
        renderer.reset();
        context.reset();
        ResetLogSink();
        if (!dir.empty()) fs::remove_all(dir);
    }
    const FrameFacts& Frame() {
        engine->RunFrame(Engine::DefaultFrameTime);
        renderer->Observe(*engine);
        const FrameFacts& facts = engine->Record<FrameFacts>();
        app::ShowFrameFacts(*renderer, facts);
        return facts;
    }
    DrawnFrame Draw() {
        renderer->Draw(*engine, Width, Height);
        DrawnFrame frame{Width, Height, {}};
        renderer->ReadPixels(Width, Height, frame.rgba);
        return frame;
    }
    GameObject& Racer() { return game::PlayerController::RealPlayer()->Owner(); }
    // The player's racer on the frame drawn last, in pixels from the top left, with room above
    // its head for its crown and its name: x0, y0, x1, y1.
    bool RacerOnScreen(float box[4]) {
        const GameObject& racer = Racer();
        const float s = racer.LocalScale().z;
        Vector3 corners[8];
        int n = 0;
        for (const float dx : {-0.5f, 0.5f})
            for (const float dy : {0.0f, 2.8f})
                for (const float dz : {-0.5f, 0.5f})
                    corners[n++] = racer.Position() + Vector3(dx, dy, dz) * s;
        float clip[4];
        if (!renderer->ViewProjection().ClipBox(corners, n, clip)) return false;
        box[0] = (clip[0] * 0.5f + 0.5f) * Width;
        box[1] = (0.5f - clip[3] * 0.5f) * Height;
        box[2] = (clip[2] * 0.5f + 0.5f) * Width;
        box[3] = (0.5f - clip[1] * 0.5f) * Height;
        return true;
    }
    float GoldInCalloutBand(const DrawnFrame& frame) const {
        return frame.Share({0, CalloutTop, static_cast<float>(Width), CalloutBottom - CalloutTop},
                           [](const Color& c) { return testing_support::SameHue(c, Gold, 0.15f); });
    }

    fs::path dir;
    std::unique_ptr<OffscreenContext> context;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<Engine> engine;
};

TEST_F(ArcRunTest, EachLitArcsCaptionComesUpAboveTheRacerAndTheRunEndsWithTheRacerInView) {
    std::vector<int64_t> litFrames, calloutFrames;
    std::vector<float> thresholds;
    DrawnFrame last;
    bool won = false;
    for (int i = 0; i < 4000 && !won; ++i) {
        const FrameFacts& facts = Frame();
        for (const FrameFacts::ArcLit& lit : facts.arcsLit) {
            litFrames.push_back(engine->FrameCount());
            thresholds.push_back(lit.threshold);
        }
        won = std::find(facts.screensShown.begin(), facts.screensShown.end(),
                        FrameFacts::Screen::Win) != facts.screensShown.end();
        // Through the run, the captions come up in the sky, clear of the racer, its crown and
        // its name.
        if (won || litFrames.empty() || engine->FrameCount() % 4) continue;
        last = Draw();
        const DrawnFrame& frame = last;
        if (GoldInCalloutBand(frame) > 0.01f) calloutFrames.push_back(engine->FrameCount());
        float box[4];
        ASSERT_TRUE(RacerOnScreen(box)) << "frame " << engine->FrameCount();
        EXPECT_GT(box[1], CalloutBottom) << "frame " << engine->FrameCount();
    }
    ASSERT_TRUE(won);
    ASSERT_EQ(litFrames.size(), 8u);
    EXPECT_TRUE(std::is_sorted(thresholds.begin(), thresholds.end()));
    // Each lighting brings a caption up within three quarters of a second.
    for (const int64_t lit : litFrames)
        EXPECT_TRUE(std::any_of(calloutFrames.begin(), calloutFrames.end(),
                                [&](int64_t shown) { return shown >= lit && shown <= lit + 45; }))
            << "no caption after the arc lit at frame " << lit;

    // At the end, just before the win screen, the callouts are gone, the camera looks down on
    // the row from above its highest arch, and the racer stands whole on the screen.
    EXPECT_EQ(GoldInCalloutBand(last), 0);
    const Camera* camera = engine->ActiveScene()->FindFirst<Camera>();
    ASSERT_TRUE(camera);
    EXPECT_GT(camera->Owner().Position().y, 8.5f);
    EXPECT_LT(camera->Owner().Position().z, Racer().Position().z);
    float box[4];
    ASSERT_TRUE(RacerOnScreen(box));
    EXPECT_GE(box[0], 0);
    EXPECT_LE(box[2], Width);
    EXPECT_GE(box[1], CalloutBottom);
    EXPECT_LE(box[3], Height);
}

}  // namespace
