// The real level drawn offscreen at a phone's shape: the player's racer stays in view, the
// crown stays on its wearer's head, one seed draws one picture, and the eat-or-dodge cue
// survives red-green colour blindness.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DrawnLevel.h"
#include "RenderSupport.h"
#include "Support.h"
#include "app/hosts/FrameEffects.h"
#include "app/players/AutoplayInput.h"
#include "app/runner/GameComponents.h"
#include "common/FrameFacts.h"
#include "finish/FinishController.h"
#include "hud/UIProgressController.h"
#include "level/FoodController.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/input/ManualInput.h"
#include "platform/presentation/Camera.h"
#include "platform/presentation/MeshRenderer.h"
#include "platform/presentation/ParticleSystem.h"
#include "platform/presentation/SpriteRenderer.h"
#include "platform/presentation/TextLabel.h"
#include "platform/render/BodyInterpolation.h"
#include "platform/storage/Analytics.h"
#include "platform/storage/Settings.h"
#include "racers/PlayerController.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;
using game::FinishController;
using game::FoodController;
using game::PlayerController;
using game::UIProgressController;
using testing_support::DrawnFrame;

constexpr int MaxFrames = 4000;

// One level on a fresh engine, drawn at 390x844.
class ViewTest : public testing_support::DrawnLevel {
protected:
    ViewTest() : DrawnLevel("snack-view-") {}
};

// Seed 6 was the worst race for it: rivals running just behind the player's racer, drawn huge
// and opaque between it and the camera, hid most of it for a tenth of the race.
TEST_F(ViewTest, ThePlayersRacerStaysInViewUpToTheFinish) {
    StartLevel(6, std::make_unique<app::AutoplayInput>());
    std::vector<float> shares;
    for (int i = 0; i < MaxFrames && !PlayerArrived(); ++i) {
        Frame();
        if (engine->FrameCount() % 5) continue;
        renderer->Draw(*engine, Width, Height);
        const float share = renderer->FocusVisibleShare(Width, Height);
        ASSERT_GE(share, 0) << "frame " << engine->FrameCount() << " has no player's racer";
        shares.push_back(share);
    }
    ASSERT_TRUE(PlayerArrived());
    ASSERT_GT(shares.size(), 200u);
    std::sort(shares.begin(), shares.end());
    EXPECT_GE(shares.front(), 0.5f);
    EXPECT_GE(shares[(shares.size() - 1) / 10], 0.8f);
}

// A phone held upright sees the whole start: the track's borders and all three racers with
// their names, none cut by the screen's edge.
TEST_F(ViewTest, TheStartShowsTheTrackAndEveryRacerWithItsName) {
    StartLevel(1, std::make_unique<ManualInput>());
    Frame();
    const DrawnFrame frame = Draw();
    const Color white(1, 1, 1, 1);
    for (const char* racer : {"Racers/Player", "Racers/BotLeft", "Racers/BotRight"}) {
        const GameObject& body = Object(racer);
        const Vector2 middle = OnScreen(body.Position() + Vector3(0, 1, 0));
        const Vector2 name = OnScreen(Object(std::string(racer) + "/Name").Position());
        const GameObject& label = Object(std::string(racer) + "/Name");
        const float halfWidth = 0.2f * label.GetComponent<TextLabel>()->Text().size();
        const Vector2 nameRight = OnScreen(label.Position() + Vector3(halfWidth, 0, 0));
        const float halfName = nameRight.x - name.x;
        EXPECT_GT(name.x - halfName, 0) << racer;
        EXPECT_LT(name.x + halfName, Width) << racer;
        EXPECT_GT(
            frame.Share(testing_support::Around(middle.x, middle.y, 6),
                        [&](const Color& c) {
                            return testing_support::SameHue(
                                c, body.GetComponentInChildren<MeshRenderer>()->MaterialAt(0).color,
                                0.2f);
                        }),
            0.6f)
            << racer;
        EXPECT_GT(
            frame.Share({name.x - halfName, name.y - 12, 2 * halfName, 24},
                        [&](const Color& c) { return testing_support::Near(c, white, 0.1f); }),
            0.05f)
            << racer << "'s name";
    }
    // Both borders of the track, a few strides ahead of the racers.
    for (const float x : {-7.5f, 7.5f}) {
        const Vector2 border = OnScreen({x, 1, 14});
        EXPECT_GT(border.x, 0);
        EXPECT_LT(border.x, Width);
    }
}

TEST_F(ViewTest, TheVisibleShareCountsOnlyTheFocusAndIsNoneWithoutOne) {
    StartLevel(1, std::make_unique<ManualInput>());
    Frame();
    renderer->Draw(*engine, Width, Height);
    EXPECT_NEAR(renderer->FocusVisibleShare(Width, Height), 1, 1e-6f);
    // Turned away from the racers, the view holds none of the player's racer: nothing shows.
    Object("Camera").SetRotation(Quaternion::Euler(-60, 180, 0));
    renderer->Draw(*engine, Width, Height);
    EXPECT_EQ(renderer->FocusVisibleShare(Width, Height), 0);
    Level().FindFirst<Camera>()->SetFocus(nullptr);
    renderer->Draw(*engine, Width, Height);
    EXPECT_LT(renderer->FocusVisibleShare(Width, Height), 0);
}

// Racers are drawn between physics steps; the crown the game puts on the leader's head every
// frame must be drawn with the same motion, or it slides off the head at speed.
TEST_F(ViewTest, TheCrownIsDrawnOnItsWearersHead) {
    StartLevel(1, std::make_unique<app::AutoplayInput>());
    BodyInterpolation drawn;  // the renderer's rule for where things are drawn
    const GameObject& crown = Object("Crown");
    float worstAcross = 0, worstResting = 0;
    int resting = 0;
    for (int i = 0; i < 1900; ++i) {
        Frame();
        drawn.Observe(Level(), engine->PhysicsStepCount());
        const UIProgressController* progress = UIProgressController::Instance().Get();
        const PlayerController* leader = progress ? progress->Leader() : nullptr;
        if (!leader) continue;
        const float alpha = engine->PhysicsAlpha();
        const Vector3 point = leader->CrownPosition() + drawn.Offset(leader->Owner(), alpha);
        const Vector3 worn = crown.Position() + drawn.Offset(crown, alpha);
        const Vector3 d = worn - point;
        // While the crown drops onto a new leader the height is the drop's; across, it sits.
        worstAcross = std::max(worstAcross, std::sqrt(d.x * d.x + d.z * d.z));
        if (Equal(crown.Position(), leader->CrownPosition())) {
            ++resting;
            worstResting = std::max(worstResting, d.Length());
        }
    }
    EXPECT_GT(resting, 1000);
    EXPECT_LT(worstAcross, 0.05f);
    EXPECT_LT(worstResting, 0.05f);
}

// One seed draws one picture: the puffs and crumbs take their looks from the seeded stream,
// not from where in memory their effect happens to live.
TEST_F(ViewTest, TheSameSeedDrawsTheSamePicture) {
    auto runToAPuff = [&] {
        StartLevel(1, std::make_unique<app::AutoplayInput>());
        for (int i = 0; i < MaxFrames; ++i) {
            Frame();
            for (const ParticleSystem* system : Level().FindAll<ParticleSystem>())
                if (system->Effect() == "Puff" && system->IsPlaying() && system->Elapsed() > 0.1f)
                    return Draw();
        }
        ADD_FAILURE() << "no puff in the race";
        return DrawnFrame();
    };
    const DrawnFrame first = runToAPuff();
    const int64_t frame = engine->FrameCount();
    // Memory held between the runs moves the second run's effects to other addresses.
    std::vector<std::unique_ptr<ParticleSystem>> held;
    for (int i = 0; i < 500; ++i) held.push_back(std::make_unique<ParticleSystem>());
    const DrawnFrame second = runToAPuff();
    EXPECT_EQ(engine->FrameCount(), frame);
    ASSERT_EQ(first.rgba.size(), second.rgba.size());
    size_t differing = 0;
    for (size_t i = 0; i < first.rgba.size(); ++i) differing += first.rgba[i] != second.rgba[i];
    EXPECT_EQ(differing, 0u);
}

// A bite pops: crumbs in the eaten item's colour burst round the racer's mouth for a moment.
TEST_F(ViewTest, ABiteBurstsIntoCrumbsOfTheItemsColour) {
    StartLevel(1, std::make_unique<app::AutoplayInput>());
    const GameObject& player = Object("Racers/Player");
    const PlayerController* racer = player.GetComponent<PlayerController>();
    Color green;  // what an item small enough to eat is painted
    for (int i = 0; i < 120; ++i) Frame();
    for (FoodController* food : FoodController::GetAllFoods())
        if (FoodController::CanPlayerEatIt(food->Owner()))
            green = food->Owner().GetComponentInChildren<MeshRenderer>()->MaterialAt(0).color;
    ASSERT_GT(green.g, 0.5f);
    auto greenNearTheMouth = [&](const DrawnFrame& frame) {
        const float s = player.LocalScale().z;
        const Vector2 mouth = OnScreen(player.Position() + Vector3(0, 1.1f, 0) * s);
        const Vector2 side = OnScreen(player.Position() + Vector3(1.5f, 1.1f, 0) * s);
        const float half = std::fabs(side.x - mouth.x);
        return frame.Share(testing_support::Around(mouth.x, mouth.y, half), [&](const Color& c) {
            return testing_support::SameHue(c, green, 0.2f);
        });
    };
    float before = -1;
    for (int i = 0; i < 1200; ++i) {
        const float target = racer->TargetScale().z;
        if (i > 600) before = greenNearTheMouth(Draw());
        Frame();
        if (before >= 0 && racer->TargetScale().z > target) break;
    }
    ASSERT_GE(before, 0) << "no bite after frame 600";
    for (int i = 0; i < 8; ++i) Frame();
    const float after = greenNearTheMouth(Draw());
    EXPECT_GT(after, 3 * before);
    EXPECT_GT(after, 0.025f);
}

// Seed 12 with nobody steering: the player's racer runs into items until it is lost, and is
// then drawn as a cloud of pieces of its own colour where it stood, not gone in one frame.
TEST_F(ViewTest, ALostRacerBurstsIntoPiecesOfItsColour) {
    StartLevel(12, std::make_unique<ManualInput>());
    const Color blue =
        Object("Racers/Player").GetComponentInChildren<MeshRenderer>()->MaterialAt(0).color;
    std::vector<game::FrameFacts::RacerLost> lost;
    for (int i = 0; i < 1500 && lost.empty(); ++i) {
        Frame();
        for (const auto& racer : engine->Record<game::FrameFacts>().racersLost)
            if (racer.player) lost.push_back(racer);
    }
    ASSERT_EQ(lost.size(), 1u) << "the player's racer was not lost";
    const game::FrameFacts::RacerLost& loss = lost.front();
    EXPECT_TRUE(testing_support::SameHue(loss.color, blue, 0.01f));
    EXPECT_EQ(loss.color.a, 1);
    auto blueWhereItStood = [&](const DrawnFrame& frame) {
        const float s = loss.scale;
        const Vector2 body = OnScreen(loss.position + Vector3(0, 0.9f, 0) * s);
        const Vector2 side = OnScreen(loss.position + Vector3(1.5f, 0.9f, 0) * s);
        const float half = std::fabs(side.x - body.x);
        return frame.Share(testing_support::Around(body.x, body.y, half),
                           [&](const Color& c) { return testing_support::SameHue(c, blue, 0.2f); });
    };
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_FALSE(Level().Find("Racers/Player"));  // the racer itself is gone
    EXPECT_GT(blueWhereItStood(Draw()), 0.1f);
}

// sRGB through the Machado, Oliveira and Fernandes (2009) full deuteranopia matrix.
Color AsDeuteranope(const Color& c) {
    auto linear = [](float v) {
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    auto encode = [](float v) {
        v = std::clamp(v, 0.0f, 1.0f);
        return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1 / 2.4f) - 0.055f;
    };
    const float r = linear(c.r), g = linear(c.g), b = linear(c.b);
    return {encode(0.367322f * r + 0.860646f * g - 0.227968f * b),
            encode(0.280085f * r + 0.672501f * g + 0.047413f * b),
            encode(-0.011820f * r + 0.042940f * g + 0.968881f * b), 1};
}

float Distance(const Color& a, const Color& b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) +
                     (a.b - b.b) * (a.b - b.b));
}

TEST_F(ViewTest, FoodToEatAndFoodToDodgeStayDistinctToADeuteranope) {
    StartLevel(1, std::make_unique<app::AutoplayInput>());
    // Mid-race, with plenty of both on screen and their colours settled.
    for (int i = 0; i < 700; ++i) Frame();
    const DrawnFrame frame = Draw();
    std::vector<Color> eatable, tooBig;
    for (FoodController* food : FoodController::GetAllFoods()) {
        if (!food->ShowCircle()) continue;  // a piece in flight, still changing its colours
        const GameObject& item = food->Owner();
        const float size = item.LocalScale().z;
        const Vector2 centre = OnScreen(item.Position() + Vector3(0, 0.35f, 0) * size);
        const Vector2 edge = OnScreen(item.Position() + Vector3(0.35f, 0.35f, 0) * size);
        const float radius = std::fabs(edge.x - centre.x);
        if (radius < 4 || centre.x < 0 || centre.x >= Width || centre.y < 0 || centre.y >= Height)
            continue;
        Color sum(0, 0, 0, 0);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const Color c = frame.At(static_cast<int>(centre.x) + dx * 2,
                                         static_cast<int>(centre.y) + dy * 2);
                sum = {sum.r + c.r / 9, sum.g + c.g / 9, sum.b + c.b / 9, 1};
            }
        const bool canEat = FoodController::CanPlayerEatIt(item);
        // Only where the item itself shows, not a racer or another item in front of it.
        const Color own = item.GetComponentInChildren<MeshRenderer>()->MaterialAt(0).color;
        if (testing_support::SameHue(sum, own, 0.45f))
            (canEat ? eatable : tooBig).push_back(AsDeuteranope(sum));
        // A second cue besides the colour: too-big items wear a toothed ring.
        const SpriteRenderer* circle = item.GetComponentInChildren<SpriteRenderer>();
        ASSERT_NE(circle, nullptr);
        EXPECT_EQ(circle->Sprite(), canEat ? "Circle" : "WarningCircle");
    }
    ASSERT_GE(eatable.size(), 3u);
    ASSERT_GE(tooBig.size(), 2u);
    auto mean = [](const std::vector<Color>& colours) {
        Color m(0, 0, 0, 1);
        for (const Color& c : colours)
            m = {m.r + c.r / colours.size(), m.g + c.g / colours.size(), m.b + c.b / colours.size(),
                 1};
        return m;
    };
    const Color eat = mean(eatable), dodge = mean(tooBig);
    EXPECT_GT(Distance(eat, dodge), 0.7f);
    // Every item seen through the simulation is nearer its own kind than the other.
    for (const Color& c : eatable) EXPECT_LT(Distance(c, eat), Distance(c, dodge));
    for (const Color& c : tooBig) EXPECT_LT(Distance(c, dodge), Distance(c, eat));
}

// A picture asked of a frame the run never reaches is an error; the ones it reaches are written.
TEST(ScreenshotOption, AFrameTheRunNeverReachesIsAnError) {
    const fs::path dir = fs::temp_directory_path() / "snack-view-screenshots";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string command = std::string(SNACK_APP_PATH) +
                                " --headless --quiet --frames 30 --size 64x96 --data-dir " +
                                dir.string() + " --screenshot 10:" + (dir / "a.png").string() +
                                " --screenshot 40:" + (dir / "b.png").string() + " 2>&1";
    int code = 0;
    const std::string out = testing_support::CommandOutput(command, code);
    if (out.find("cannot draw offscreen") != std::string::npos)
        GTEST_SKIP() << "no offscreen drawing here";
    EXPECT_EQ(code, 2) << out;
    EXPECT_NE(out.find("--screenshot 40:"), std::string::npos) << out;
    EXPECT_EQ(out.find("--screenshot 10:"), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(dir / "a.png"));
    EXPECT_FALSE(fs::exists(dir / "b.png"));
    fs::remove_all(dir);
}

}  // namespace
