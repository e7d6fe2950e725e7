// The real level drawn offscreen: the first frame, the end screens, their buttons and the
// draw-call bound.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "RenderSupport.h"
#include "Support.h"
#include "app/players/AutoplayInput.h"
#include "app/runner/GameComponents.h"
#include "level/FoodController.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/input/ManualInput.h"
#include "platform/presentation/Camera.h"
#include "platform/presentation/MeshRenderer.h"
#include "platform/storage/Analytics.h"
#include "platform/storage/Settings.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UiTaps.h"
#include "racers/PlayerController.h"
#include "view/AheadSightController.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;
using game::PlayerController;
using testing_support::DrawnFrame;
using testing_support::Near;
using testing_support::OffscreenTest;
using testing_support::Over;
using testing_support::SameHue;

const std::string LevelPath = SNACK_ASSETS_DIR "/scenes/level.json";

Color Pressed(const Color& c) {
    return {c.r * 0.78f, c.g * 0.78f, c.b * 0.78f, c.a};
}
// Bounds RunUntilShown, so a race that never reaches its end screen fails the test instead of
// hanging it.
constexpr int MaxFrames = 4000;

// Each test starts the level with StartLevel, steps it with Frame, then compares a drawn frame
// with what the scene says should be there: RectOf and OnScreen give the place to look, ColourOf
// the colour to expect. The engine is null until StartLevel has run, so the other helpers must
// come after it.
class ScreenTest : public OffscreenTest {
protected:
    void SetUp() override {
        OffscreenTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it is asked about again
        // here. Leaving early keeps dir empty, which TearDown relies on.
        if (IsSkipped()) return;
        app::RegisterGameComponents();
        SetLogSink({});
        dir = testing_support::FreshTestFolder("snack-screen-");
    }
    void TearDown() override {
        // UiTaps was built on a reference to the engine, so it goes first. The engine goes before
        // the folder is removed, because its settings and analytics were given paths inside it.
        taps.reset();
        engine.reset();
        ResetLogSink();
        if (!dir.empty()) fs::remove_all(dir);
        OffscreenTest::TearDown();
    }

    void StartLevel(std::unique_ptr<InputSource> input) {
        // Seeded before the level loads, so that each run of a test meets the same race.
        Random::Seed(1);
        engine = std::make_unique<Engine>();
        engine->SetSettings(std::make_unique<Settings>((dir / "settings.json").string()));
        engine->SetAnalytics(std::make_unique<FileAnalytics>((dir / "analytics.jsonl").string()));
        engine->SetInputSource(std::move(input));
        taps = std::make_unique<UiTaps>(*engine);
        engine->AddSceneFile(LevelPath);
        engine->LoadScene(0);
    }
    void Frame() {
        // The order matters: the frame runs first, then the taps are answered, then the renderer
        // observes the outcome. The renderer observes every frame stepped here, though few of them
        // are drawn.
        engine->RunFrame(Engine::DefaultFrameTime);
        taps->AnswerPointer();
        renderer->Observe(*engine);
    }
    // Asked of the engine at each call, so after a reload the helpers work on the level that is
    // active then.
    Scene& Level() { return *engine->ActiveScene(); }
    GameObject& Object(const std::string& path) {
        GameObject* object = Level().Find(path);
        // A missing path ends the test with its name in the failure, rather than with a null
        // dereference.
        if (!object) throw std::logic_error("the level has no " + path);
        return *object;
    }
    // Runs frames until the end screen has faded fully in; false if it never does.
    bool RunUntilShown(const std::string& screen) {
        for (int i = 0; i < MaxFrames; ++i) {
            Frame();
            const GameObject& ui = Object(screen);
            // A half-faded screen would blend its colours with the race and miss the tolerances in
            // ExpectEndScreen, hence the wait for full alpha. The screen object must carry a
            // CanvasGroup.
            if (ui.ActiveInHierarchy() && ui.GetComponent<CanvasGroup>()->Alpha() >= 1) return true;
        }
        return false;
    }
    // The default size is that of the drawn frame, for reading pixels. A tap needs the rectangle
    // in the finger's own screen size, so the lose test passes that instead.
    ScreenRect RectOf(const std::string& path, int width = Width, int height = Height) {
        UiLayout layout;
        layout.Build(Level(), width, height);
        const UiLayout::Element* e = layout.Find(Object(path));
        if (!e) throw std::logic_error(path + " is not laid out");
        return e->rect;
    }
    Color ColourOf(const std::string& path) {
        const GameObject& o = Object(path);
        // The first match wins: an object with both an image and a text gives the image's colour.
        // An object with neither must have a mesh renderer, whose first material is used.
        if (const Image* image = o.GetComponent<Image>()) return image->GetColor();
        if (const UIText* text = o.GetComponent<UIText>()) return text->GetColor();
        return o.GetComponentInChildren<MeshRenderer>()->MaterialAt(0).color;
    }
    // Where a point of the world lands in the frame, through the level's camera.
    float FocusDepth(const Camera& camera) {
        const GameObject& eye = camera.Owner();
        // Depth along the view direction, not straight-line distance: a focus offset by (3, 0, 4)
        // from an eye looking along +z is at depth 4, not 5. Without a focus the depth is 0.
        return camera.Focus() ? Dot(camera.Focus()->Position() - eye.Position(), eye.Forward()) : 0;
    }
    Vector2 OnScreen(const Vector3& world) {
        const Camera& camera = *Level().FindFirst<Camera>();
        const GameObject& eye = camera.Owner();
        // The view matrix is the inverse of the camera's own placement, taken at unit scale so
        // that only its position and rotation count.
        const Matrix4 viewProjection =
            Matrix4::Perspective(
                camera.FieldOfViewFor(static_cast<float>(Width) / Height, FocusDepth(camera)),
                static_cast<float>(Width) / Height, camera.NearClip(), camera.FarClip()) *
            Matrix4::TRS(eye.Position(), eye.Rotation(), Vector3::One()).Inverse();
        // The matrix is stored by columns, so its translation sits in elements 12 to 15. The z row
        // is skipped because only the place on screen is wanted.
        const float* m = viewProjection.m;
        const float x = m[0] * world.x + m[4] * world.y + m[8] * world.z + m[12];
        const float y = m[1] * world.x + m[5] * world.y + m[9] * world.z + m[13];
        const float w = m[3] * world.x + m[7] * world.y + m[11] * world.z + m[15];
        // Dividing by w gives -1 to 1 across the view, and y is flipped because pixels count down
        // from the top: x/w of 0.5 lands at three quarters of the width, y/w of 1 at row 0. The
        // point must lie in front of the camera.
        return {(x / w * 0.5f + 0.5f) * Width, (0.5f - y / w * 0.5f) * Height};
    }
    // The end screen tints the whole view: beside its panels each pixel is its backdrop over
    // what the race shows there, and its tint says which screen it is. Its caption and button
    // show.
    void ExpectEndScreen(const std::string& screen,
                         const std::function<bool(const Color&)>& tinted) {
        GameObject& ui = Object(screen);
        // No frame runs between the two drawings, so the race stands still and the screen is the
        // only difference between them. It is left active afterwards.
        ui.SetActive(false);
        const DrawnFrame behind = Draw(*engine);
        ui.SetActive(true);
        const DrawnFrame frame = Draw(*engine);
        const Color backdrop = ColourOf(screen + "/Backdrop");
        // Grey has equal channels, so any lead of one channel over another comes from the backdrop
        // and not from the race behind it.
        EXPECT_TRUE(tinted(Over(backdrop, {0.5f, 0.5f, 0.5f, 1}))) << "the tint over grey";
        for (const ScreenRect& edge :
             {ScreenRect{0, 300, 60, 700}, ScreenRect{660, 300, 60, 700}}) {
            int covered = 0, total = 0;
            // Every third pixel each way gives 20 by 234 samples, 4680 a strip, of which at most
            // 140 may miss.
            for (float y = edge.y; y < edge.y + edge.height; y += 3)
                for (float x = edge.x; x < edge.x + edge.width; x += 3) {
                    ++total;
                    const Color seen = frame.At(int(x), int(y));
                    covered += Near(seen, Over(backdrop, behind.At(int(x), int(y))), 0.04f);
                }
            EXPECT_GT(static_cast<float>(covered) / total, 0.97f) << screen;
        }
        const Color title = ColourOf(screen + "/Title");
        // Letters fill only a small part of their rectangle, so a low share is enough to show that
        // the text was drawn.
        EXPECT_GT(frame.Share(RectOf(screen + "/Title"),
                              [&](const Color& c) { return Near(c, title, 0.08f); }),
                  0.06f);
        const Color caption = ColourOf(screen + "/Caption");
        EXPECT_GT(frame.Share(RectOf(screen + "/Caption"),
                              [&](const Color& c) { return Near(c, caption, 0.08f); }),
                  0.03f);
        // The button shows its colour, or its pressed look while a finger rests on it.
        const Color button = ColourOf(screen + "/Button");
        const ScreenRect buttonRect = RectOf(screen + "/Button");
        EXPECT_GT(frame.Share(buttonRect,
                              [&](const Color& c) {
                                  return Near(c, button, 0.08f) || Near(c, Pressed(button), 0.08f);
                              }),
                  0.5f);
        const Color label = ColourOf(screen + "/Button/Label");
        EXPECT_GT(frame.Share(buttonRect, [&](const Color& c) { return Near(c, label, 0.08f); }),
                  0.03f);
    }
    void TapAt(ManualInput& finger, const ScreenRect& r) {
        // Press and release each get a frame of their own, so the game sees the finger down before
        // it sees it lifted. The rectangle is in the finger's screen size.
        finger.Press(r.x + r.width / 2, r.y + r.height / 2);
        Frame();
        finger.Release();
        Frame();
    }

    fs::path dir;
    // Declared before taps, so that taps is also destroyed first if the members go by themselves.
    std::unique_ptr<Engine> engine;
    std::unique_ptr<UiTaps> taps;
};

TEST_F(ScreenTest, TheFirstFrameShowsTheTrackTheThreeRacersAndTheHud) {
    StartLevel(std::make_unique<ManualInput>());
    Frame();
    const DrawnFrame frame = Draw(*engine);

    const Color track = ColourOf("Track");
    EXPECT_GT(
        frame.Share({200, 1180, 320, 90}, [&](const Color& c) { return SameHue(c, track, 0.15f); }),
        0.9f);
    for (const char* racer : {"Racers/Player", "Racers/BotLeft", "Racers/BotRight"}) {
        const GameObject& body = Object(racer);
        // One unit up, scaled by the racer's height scale, so the sampled spot rises with a bigger
        // body: at scale 2 it is 2 units above the position.
        const Vector2 p = OnScreen(body.Position() + Vector3(0, 1, 0) * body.LocalScale().y);
        const Color colour = ColourOf(racer);
        // All three stand whole on a portrait screen, none cut by its edge.
        EXPECT_GT(p.x, 40);
        EXPECT_LT(p.x, Width - 40);
        EXPECT_GT(frame.Share(testing_support::Around(p.x, p.y, 12),
                              [&](const Color& c) { return SameHue(c, colour, 0.2f); }),
                  0.6f)
            << racer << " at " << p.x << ", " << p.y;
    }
    // The progress bar's empty track: its translucent white over the sky.
    const Color sky = Level().FindFirst<Camera>()->Background();
    const Color bar = Over(ColourOf("HUD/Progress/Background"), sky);
    ScreenRect barRect = RectOf("HUD/Progress/Background");
    barRect.x += 40;
    barRect.width -= 40;  // the markers sit at its start
    EXPECT_GT(frame.Share(barRect, [&](const Color& c) { return Near(c, bar, 0.06f); }), 0.8f);
    const Color label = ColourOf("HUD/LevelLabel");
    EXPECT_GT(frame.Share(RectOf("HUD/LevelLabel"),
                          [&](const Color& c) { return Near(c, label, 0.08f); }),
              0.008f);
}

TEST_F(ScreenTest, AfterAWinTheWinScreenCoversTheView) {
    // Autoplay steers this race, so the win comes from playing the level and not from a call that
    // forces it.
    StartLevel(std::make_unique<app::AutoplayInput>());
    ASSERT_TRUE(RunUntilShown("HUD/WinScreen"));
    ExpectEndScreen("HUD/WinScreen", [](const Color& c) { return c.g > c.r + 0.12f && c.g > c.b; });
}

TEST_F(ScreenTest, AfterALossTheLoseScreenCoversTheViewAndItsButtonReloadsTheLevel) {
    auto finger = std::make_unique<ManualInput>();
    // Moving the pointer hands over ownership but leaves the object where it is, so this reference
    // stays good while the engine lives.
    ManualInput& tap = *finger;
    StartLevel(std::move(finger));
    for (int i = 0; i < 30; ++i) Frame();
    const int64_t loads = engine->ScenesLoaded();
    // Damage is dealt directly, so the loss does not depend on the racer hitting something.
    Object("Racers/Player").GetComponent<PlayerController>()->ReceiveDamage();
    ASSERT_TRUE(RunUntilShown("HUD/LoseScreen"));
    ExpectEndScreen("HUD/LoseScreen",
                    [](const Color& c) { return c.r > c.g + 0.12f && c.r > c.b; });

    const ScreenRect button =
        RectOf("HUD/LoseScreen/Button", tap.ScreenWidth(), tap.ScreenHeight());
    // The middle of this rectangle is 150 above the button's top edge. The 30 frames that follow
    // give a late reload time to show.
    TapAt(tap, {button.x, button.y - 200, button.width, 100});  // above it: nothing
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(engine->ScenesLoaded(), loads);
    // The finger going down on the button presses it: it looks pressed, and the level reloads.
    tap.Press(button.x + button.width / 2, button.y + button.height / 2);
    Frame();
    const Color colour = ColourOf("HUD/LoseScreen/Button");
    const ScreenRect drawn = RectOf("HUD/LoseScreen/Button");
    EXPECT_GT(
        Draw(*engine).Share(drawn, [&](const Color& c) { return Near(c, Pressed(colour), 0.05f); }),
        0.5f);
    tap.Release();
    Frame();
    // Stops at the first reload, within 30 frames; the exact count checked next would also catch a
    // second one.
    for (int i = 0; i < 30 && engine->ScenesLoaded() == loads; ++i) Frame();
    ASSERT_EQ(engine->ScenesLoaded(), loads + 1);
    Frame();
    const DrawnFrame again = Draw(*engine);
    const Color track = ColourOf("Track");
    EXPECT_GT(
        again.Share({200, 1180, 320, 90}, [&](const Color& c) { return SameHue(c, track, 0.15f); }),
        0.9f);
    // In the fresh level the hidden button takes no tap.
    TapAt(tap, button);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(engine->ScenesLoaded(), loads + 1);
}

TEST_F(ScreenTest, TenThousandFoodItemsTakeNoMoreDrawCallsThanTheBound) {
    StartLevel(std::make_unique<ManualInput>());
    // The player's racer stays opaque in front of the crowd: its see-through batch is not food's.
    Object("Racers/Player").GetComponent<game::AheadSightController>()->SetEnabled(false);
    Frame();
    Draw(*engine);
    // The baseline for the relative bound below, taken before any copies exist.
    const int ordinary = renderer->DrawCalls();
    const GameObject& food = Object("Food");
    ASSERT_TRUE(food.IsTemplate());
    GameObject* first = nullptr;
    for (int i = 0; i < 10000; ++i) {
        // Rows of 50, with whole-number division choosing the row: item 0 is at x -6, z 8 and item
        // 9999 at x 6.25, z 107.5.
        const Vector3 p(static_cast<float>(i % 50) * 0.25f - 6, 0,
                        8 + static_cast<float>(i / 50) * 0.5f);
        GameObject* copy = Level().Instantiate(food, p, Quaternion::Identity());
        if (!first) first = copy;
    }
    Frame();
    const DrawnFrame crowded = Draw(*engine);
    // At least, not exactly, since the level may hold food of its own.
    EXPECT_GE(game::FoodController::GetAllFoods().size(), 10000u);
    EXPECT_LE(renderer->DrawCalls(), 20);
    EXPECT_LE(renderer->DrawCalls(), ordinary + 2);  // at most the food's two material slots
    // Each item shows the colour its eat test gave it, over the crowd ahead of the racers.
    const Color skin = first->GetComponent<MeshRenderer>()->MaterialAt(0).color;
    EXPECT_GT(crowded.Share({100, 300, 520, 200},
                            [&](const Color& c) { return SameHue(c, skin, 0.25f); }),
              0.2f);
}

}  // namespace
