// Drawing small scenes offscreen and reading the pixels back.
#include <gtest/gtest.h>

#include <string>

#include "GameFixture.h"
#include "RenderSupport.h"
#include "Support.h"
#include "platform/physics/RigidBody.h"
#include "platform/presentation/Animator.h"
#include "platform/presentation/Camera.h"
#include "platform/presentation/MeshRenderer.h"
#include "platform/presentation/ParticleSystem.h"
#include "platform/render/BodyInterpolation.h"
#include "platform/render/DrawLog.h"
#include "platform/render/FlatReplay.h"
#include "platform/render/Looks.h"
#include "platform/render/MeshLibrary.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIText.h"

namespace {

using namespace platform;
using testing_support::DrawnFrame;
using testing_support::Near;
using testing_support::OffscreenTest;
using testing_support::SameHue;
using testing_support::SetSceneField;
using testing_support::TestWorld;

// Tests tell drawn pixels from empty ones by their distance from this colour, each with a
// tolerance of its own: 0.05 for a lit particle, 0.004 for the flat replay.
const Color Background = testing_support::TestBackground;
using testing_support::AddTestCamera;
using testing_support::AddTestMesh;

class RenderTest : public OffscreenTest {};

// The same cube is drawn three times, at alpha 1, 0.5 and 0. Its material is changed in place and
// no frame is stepped in between, so a renderer that held on to the colour of the first drawing
// would fail here.
TEST_F(RenderTest, AMeshShowsItsMaterialColourAndBlendsByItsAlpha) {
    MeshRenderer* cube = nullptr;
    TestWorld world([&](Scene& scene) {
        AddTestCamera(scene);
        cube = AddTestMesh(scene, "Cube", {0, 0, 10}, {0.9f, 0.2f, 0.1f, 1});
        cube->Owner().SetLocalScale({3, 3, 3});
    });
    world.Frames(1);
    const DrawnFrame opaque = Draw(world.engine);
    const Color middle = opaque.At(360, 640);
    EXPECT_TRUE(SameHue(middle, {0.9f, 0.2f, 0.1f, 1}, 0.25f))
        << middle.r << " " << middle.g << " " << middle.b;
    EXPECT_TRUE(Near(opaque.At(10, 10), Background, 0.02f));

    cube->MaterialAt(0).color.a = 0.5f;
    const Color half = Draw(world.engine).At(360, 640);
    // The two bounds together rule out a cube drawn solid and one not drawn at all. They can both
    // hold only if the opaque red stands more than 0.3 above the background's.
    EXPECT_LT(half.r, middle.r - 0.15f);
    EXPECT_GT(half.r, Background.r + 0.15f);

    cube->MaterialAt(0).color.a = 0;
    EXPECT_TRUE(Near(Draw(world.engine).At(360, 640), Background, 0.02f));
}

TEST_F(RenderTest, AMeshGivenAfterTheRendererWasMadeDrawsEachSlotInItsMaterialsColour) {
    // Two boxes side by side, one per slot, given while the renderer already exists.
    MeshRecipe slab;
    // Each BeginSlot/EndSlot pair closes off one slot, and slots pair with materials by order. The
    // boxes are 2 wide and centred at x -1 and 1, so they meet at x 0, the middle column; the
    // pixels read at 300 and 420 lie 60 to either side of it.
    slab.BeginSlot();
    slab.Box({-1, 0, 0}, {2, 2, 0.5f}, {1, 1, 1, 1});
    slab.EndSlot();
    slab.BeginSlot();
    slab.Box({1, 0, 0}, {2, 2, 0.5f}, {1, 1, 1, 1});
    slab.EndSlot();
    Looks::AddMesh("TestSlab", slab);
    const Color red(0.9f, 0.1f, 0.1f, 1), green(0.1f, 0.8f, 0.2f, 1);
    TestWorld world([&](Scene& scene) {
        AddTestCamera(scene);
        MeshRenderer* renderer = AddTestMesh(scene, "TestSlab", {0, 0, 10}, red);
        // This assignment replaces the whole list on a renderer that already exists. The order
        // matters: the first material goes to the first slot, the left box.
        renderer->Materials() = {Material("Left", red), Material("Right", green)};
    });
    world.Frames(1);
    const DrawnFrame shown = Draw(world.engine);
    const Color left = shown.At(300, 640), right = shown.At(420, 640);
    EXPECT_TRUE(SameHue(left, red, 0.25f)) << left.r << " " << left.g << " " << left.b;
    EXPECT_TRUE(SameHue(right, green, 0.25f)) << right.r << " " << right.g << " " << right.b;
    EXPECT_TRUE(Near(shown.At(10, 10), Background, 0.02f));
}

// The box and the label are both children of the panel, so the one CanvasGroup on it has to hide
// them both at the end.
TEST_F(RenderTest, ScreenUiDrawsImagesAndTextWhereTheLayoutPutsThem) {
    GameObject* panel = nullptr;
    TestWorld world([&](Scene& scene) {
        AddTestCamera(scene);
        GameObject* canvas = scene.CreateObject("HUD");
        canvas->AddComponent<Canvas>();
        panel = scene.CreateObject("Panel", canvas);
        panel->AddComponent<CanvasGroup>();
        GameObject* box = scene.CreateObject("Box", panel);
        RectTransform* rect = box->AddComponent<RectTransform>();
        // Anchor (0, 1) is the top-left corner with y pointing up, hence the negative offset to go
        // down. A 200 by 100 box centred at (100, 100) covers columns 0 to 200 and rows 50 to 150.
        // The first area read stays 10 px inside those edges, and the second starts 20 px to the
        // right of them.
        SetSceneField(*rect, "_anchor", Vector2(0, 1));
        SetSceneField(*rect, "_anchoredPosition", Vector2(100, -100));
        SetSceneField(*rect, "_width", 200.0f);
        SetSceneField(*rect, "_height", 100.0f);
        SetSceneField(*box->AddComponent<Image>(), "_color", Color(1, 0.5f, 0, 1));
        // No anchor is set here, so the check relies on the default placing the label in the
        // middle of the screen: 400 by 120 round (360, 640) is the area {160, 580, 400, 120} read
        // below.
        GameObject* label = scene.CreateObject("Label", panel);
        RectTransform* labelRect = label->AddComponent<RectTransform>();
        SetSceneField(*labelRect, "_width", 400.0f);
        SetSceneField(*labelRect, "_height", 120.0f);
        UIText* text = label->AddComponent<UIText>();
        SetSceneField(*text, "_text", std::string("Hello"));
        SetSceneField(*text, "_fontSize", 80.0f);
        SetSceneField(*text, "_color", Color(1, 1, 1, 1));
    });
    world.Frames(1);
    const DrawnFrame shown = Draw(world.engine);
    const Color orange(1, 0.5f, 0, 1);
    // The box's centre sits 100 px right of the top-left corner and 100 px down.
    EXPECT_GT(
        shown.Share({10, 60, 180, 80}, [&](const Color& c) { return Near(c, orange, 0.05f); }),
        0.95f);
    EXPECT_LT(
        shown.Share({220, 60, 100, 80}, [&](const Color& c) { return Near(c, orange, 0.1f); }),
        0.02f);
    const auto white = [](const Color& c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; };
    const float letters = shown.Share({160, 580, 400, 120}, white);
    // Letters cover only part of their rectangle. The lower bound fails when no text is drawn, the
    // upper one when the area is filled with solid white.
    EXPECT_GT(letters, 0.08f);
    EXPECT_LT(letters, 0.6f);

    panel->GetComponent<CanvasGroup>()->SetAlpha(0);
    const DrawnFrame hidden = Draw(world.engine);
    // The tolerance is wider than in the checks above, so that a faint remainder of the orange
    // counts too; not one such pixel may be left.
    EXPECT_EQ(
        hidden.Share({10, 60, 180, 80}, [&](const Color& c) { return Near(c, orange, 0.2f); }),
        0.0f);
    EXPECT_EQ(hidden.Share({160, 580, 400, 120}, white), 0.0f);
}

TEST_F(RenderTest, ParticlesShowWhileTheirSystemPlaysAndGoWhenItEnds) {
    // An effect with a look given draws that look: squares of pure red rising from the effect;
    // one with none given is a puff of dust, pale, never red.
    Looks::AddParticleLook("TestSquares", [](const ParticleMoment& e, std::vector<Particle>& out) {
        // Five squares stand at x -2, -1, 0, 1 and 2 from the origin, and their height is the
        // moment's time, so they rise together as it grows.
        for (int i = 0; i < 5; ++i)
            out.push_back({e.origin + Vector3(i - 2.0f, e.t, 0), -0.2f, -0.2f, 0.4f, 0.4f,
                           Color(1, 0, 0, 1), Particle::Shape::Square});
    });
    struct Case {
        const char* effect;
        float duration;
        bool red;
    };
    for (const Case c : {Case{"Puff", 0.6f, false}, Case{"TestSquares", 2.5f, true}}) {
        ParticleSystem* particles = nullptr;
        TestWorld world([&](Scene& scene) {
            AddTestCamera(scene);
            GameObject* effect = scene.CreateObject(c.effect);
            effect->SetLocalPosition({0, 0, 8});
            particles = effect->AddComponent<ParticleSystem>();
            SetSceneField(*particles, "_effect", std::string(c.effect));
            SetSceneField(*particles, "_duration", c.duration);
        });
        world.Frames(1);
        const auto lit = [](const Color& p) { return !Near(p, Background, 0.05f); };
        const ScreenRect whole{0, 0, Width, Height};
        // Before Play the system must draw nothing, so the whole frame still has to match the
        // background.
        EXPECT_EQ(Draw(world.engine).Share(whole, lit), 0.0f) << c.effect;
        particles->Play();
        // Twelve frames at 60 a second are 0.2 s, well inside both durations, 0.6 s and 2.5 s.
        world.Frames(12);
        const DrawnFrame playing = Draw(world.engine);
        EXPECT_GT(playing.Share(whole, lit), 0.001f) << c.effect;
        const auto red = [](const Color& p) { return Near(p, Color(1, 0, 0, 1), 0.1f); };
        // This compares two truths: the squares must show red, and the puff must not.
        EXPECT_EQ(playing.Share(whole, red) > 0.001f, c.red) << c.effect;
        // These frames come on top of the 12 already played, so the end is surely passed: 38 more
        // for the puff, 152 more for the squares. The assertion after them makes sure that the
        // blank frame is one of a finished system.
        world.Frames(static_cast<int>(c.duration * 60) + 2);
        ASSERT_FALSE(particles->IsPlaying()) << c.effect;
        EXPECT_EQ(Draw(world.engine).Share(whole, lit), 0.0f) << c.effect;
    }
}

// The topmost row of the frame that shows the racer's body colour.
int TopOfColour(const DrawnFrame& frame, const Color& color) {
    // Rows are scanned from the top, so the first match is the highest. Skipping every other row
    // makes the answer even and up to a row late, and a patch narrower than 4 px can be missed.
    // When nothing matches, the frame's height comes back, which the caller has to rule out.
    for (int y = 0; y < frame.height; y += 2)
        for (int x = 0; x < frame.width; x += 4)
            if (SameHue(frame.At(x, y), color, 0.2f)) return y;
    return frame.height;
}

TEST_F(RenderTest, APoseGivenForAStateMovesTheModelWhileItsAnimatorIsInIt) {
    // Lifted 1.5 units for the first half second of the state, then back on the ground.
    Looks::AddPose("TestHop", [](const PoseMoment& m) {
        // The lift depends on the time in the state alone: 10 frames after the trigger, about 0.17
        // s, the body is still up; after 30 more, about 0.67 s, it is down again.
        Pose pose;
        pose.Translate({0, m.t < 0.5f ? 1.5f : 0.0f, 0});
        return pose;
    });
    Animator* animator = nullptr;
    const Color blue(0.25f, 0.6f, 1, 1);
    TestWorld world([&](Scene& scene) {
        AddTestCamera(scene);
        GameObject* body = scene.CreateObject("Body");
        body->SetLocalPosition({0, -1.5f, 9});
        animator = body->AddComponent<Animator>();
        AddTestMesh(scene, MeshLibrary::Cube, {0, 0.5f, 0}, blue, body);
    });
    world.Frames(1);
    const int standing = TopOfColour(Draw(world.engine), blue);
    ASSERT_LT(standing, Height);
    // The trigger carries the name the pose was given under; that is what links the two.
    animator->SetTrigger("TestHop");
    world.Frames(10);
    // Rows count downwards, so a lifted body has a smaller top row.
    EXPECT_LT(TopOfColour(Draw(world.engine), blue), standing - 60);
    world.Frames(30);
    EXPECT_NEAR(TopOfColour(Draw(world.engine), blue), standing, 2);
}

// A flat piece of ground, x0..x1 by z0..z1, facing up.
MeshRecipe GroundPiece(float x0, float x1, float z0, float z1) {
    MeshRecipe b;
    // This flag marks the mesh as ground. GroundTest depends on it: by depth alone, the lower
    // patch would stay hidden under the field.
    b.liesOnGround = true;
    b.BeginSlot();
    b.Quad({x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}, {1, 1, 1, 1});
    b.EndSlot();
    return b;
}

// A wide field, a patch of ground given after it and lying lower, and a box sunk halfway into
// the field, left of the patch.
class GroundTest : public OffscreenTest {
protected:
    const Color green{0.2f, 0.8f, 0.2f, 1}, red{0.9f, 0.15f, 0.1f, 1}, blue{0.15f, 0.3f, 0.9f, 1};

    TestWorld World() {
        // The field must come before the patch, both here and in the scene, since later ground is
        // expected to show over earlier ground. The box spans y -2 to 0, so the field at y -1 cuts
        // it in half, and its right side at x -1 stays clear of the patch, which starts at x 1.
        Looks::AddMesh("TestField", GroundPiece(-30, 30, 1, 80));
        Looks::AddMesh("TestPatch", GroundPiece(1, 5, 6, 14));
        return TestWorld([&](Scene& scene) {
            AddTestCamera(scene);
            AddTestMesh(scene, "TestField", {0, -1, 0}, green);
            AddTestMesh(scene, "TestPatch", {0, -1.5f, 0}, red);
            AddTestMesh(scene, MeshLibrary::Cube, {-2, -1, 10}, blue)
                ->Owner()
                .SetLocalScale({2, 2, 2});
        });
    }
    // Where the last frame drew a point of the world, in pixels from the top left.
    Color Shown(const DrawnFrame& frame, const Vector3& world) const {
        // The matrix is stored by columns, so each sum takes every fourth element; depth isn't
        // needed. Dividing by w gives -1 to 1 with y up, and y is flipped because rows count from
        // the top: y / w of 1 is row 0, and 0 is the middle row. Call it after Draw, with a point
        // in front of the camera and inside the frame.
        const float* m = renderer->ViewProjection().m;
        const float x = m[0] * world.x + m[4] * world.y + m[8] * world.z + m[12];
        const float y = m[1] * world.x + m[5] * world.y + m[9] * world.z + m[13];
        const float w = m[3] * world.x + m[7] * world.y + m[11] * world.z + m[15];
        return frame.At(static_cast<int>((x / w * 0.5f + 0.5f) * Width),
                        static_cast<int>((0.5f - y / w * 0.5f) * Height));
    }
};

TEST_F(GroundTest, TheGroundLiesUnderEveryMeshAndEachPieceOfItOverThoseGivenBefore) {
    // Seen from above, the lower patch and the sunk half of the box are behind the field: drawn
    // from the ground up, they show all the same.
    TestWorld world = World();
    world.Frames(1);
    const DrawnFrame shown = Draw(world.engine);
    // The box's near face is at z 9, so both of its points lie on that face, one above the field's
    // height of -1 and one below it, yet above the box's bottom at -2.
    const struct {
        Vector3 at;
        Color color;
    } cases[] = {
        {{2, -1, 40}, green},    // the field
        {{3, -1.5f, 10}, red},   // the patch, under the field's height
        {{-2, -0.5f, 9}, blue},  // the box above the field
        {{-2, -1.7f, 9}, blue},  // and sunk in it
    };
    for (const auto& c : cases) {
        const Color pixel = Shown(shown, c.at);
        EXPECT_TRUE(SameHue(pixel, c.color, 0.25f))
            << c.at.x << "," << c.at.y << "," << c.at.z << ": " << pixel.r << " " << pixel.g << " "
            << pixel.b;
    }
}

TEST_F(GroundTest, AFlatReplayOfAFrameCoversItsPixelsInItsDrawCalls) {
    TestWorld world = World();
    world.Frames(1);
    DrawLog log;
    renderer->KeepLog(&log);
    const DrawnFrame shown = Draw(world.engine);
    // The log is local to this test, so the renderer must let go of it before it goes out of
    // scope; this also keeps later drawing out of it.
    renderer->KeepLog(nullptr);
    EXPECT_EQ(log.DrawCalls(), renderer->DrawCalls());
    EXPECT_EQ(log.Triangles(), 2 + 2 + 12);  // the field, the patch, the box
    FlatReplay replay;
    // The replay's pixels are read back through the same renderer, so the frame to compare with
    // has to be read before this call.
    replay.Draw(log);
    DrawnFrame flat{Width, Height, {}};
    renderer->ReadPixels(Width, Height, flat.rgba);
    // The background where the frame drew nothing, one flat grey wherever it drew.
    int drawn = 0, unlike = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            // The tolerance of 0.004 is about one step of an 8-bit channel, 1/255, so this is
            // close to an exact match.
            const bool empty = Near(shown.At(x, y), Background, 0.004f);
            drawn += !empty;
            const Color expected = empty ? Background : Color(0.5f, 0.5f, 0.5f, 1);
            unlike += !Near(flat.At(x, y), expected, 0.004f);
        }
    // Without this, a blank frame and a blank replay would agree everywhere and the test would
    // pass having compared nothing.
    EXPECT_GT(drawn, Width * Height / 4);
    EXPECT_EQ(unlike, 0);
}

TEST(BodyInterpolationTest, AMovingBodyIsDrawnBetweenItsLastTwoStepsAndAMovedOneWhereItIs) {
    RigidBody* body = nullptr;
    TestWorld world([&](Scene& scene) {
        GameObject* object = scene.CreateObject("Body");
        body = object->AddComponent<RigidBody>();
        body->SetUseGravity(false);
        body->SetVelocity({0, 0, 10});
    });
    BodyInterpolation interpolation;
    const float stepLength = Engine::PhysicsStepLength;
    // Frames of a quarter step: a step every fourth frame, the frame's alpha in between.
    for (int i = 0; i < 10; ++i) {
        // Ten quarter steps come to two and a half, which leaves the alpha near 0.5, between two
        // steps. The assertions below demand only that it is clearly between, as an alpha close to
        // 0 or 1 would prove little.
        world.Frames(1, stepLength / 4);
        // Observing after every frame, with the step count, lets the interpolation tell the frames
        // in which a step happened from those in which none did.
        interpolation.Observe(world.Scene(), world.engine.PhysicsStepCount());
    }
    const float alpha = world.engine.PhysicsAlpha();
    ASSERT_GT(alpha, 0.1f);
    ASSERT_LT(alpha, 0.9f);
    const GameObject& object = body->Owner();
    // One step's travel is 10 * 0.02 = 0.2; drawn (1 - alpha) of it behind the latest step.
    EXPECT_NEAR(interpolation.Offset(object, alpha).z, -(1 - alpha) * 10 * stepLength, 1e-4f);
    // At alpha 1 the body is drawn exactly where its latest step left it. At 0.5 the check above
    // expects it 0.1 behind.
    EXPECT_NEAR(interpolation.Offset(object, 1).z, 0, 1e-6f);

    // The body is moved by hand while the step count stays the same. The offset must drop to
    // exactly zero, or the body would be drawn away from the place it was just put.
    body->Owner().SetPosition({5, 0, 0});
    interpolation.Observe(world.Scene(), world.engine.PhysicsStepCount());
    EXPECT_EQ(interpolation.Offset(object, alpha), Vector3::Zero());
}

}  // namespace
