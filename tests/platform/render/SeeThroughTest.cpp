// See-through bodies and name labels drawn offscreen: a see-through body shows what stands
// behind it but never its own far side, and labels lie whole inside the screen, apart from each
// other, and fade with their racer and as they close in, never at once.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GameFixture.h"
#include "RenderSupport.h"
#include "Support.h"
#include "platform/presentation/Animator.h"
#include "platform/presentation/MeshRenderer.h"
#include "platform/presentation/TextLabel.h"
#include "platform/render/Looks.h"

namespace {

using namespace platform;
using testing_support::AddTestCamera;
using testing_support::AddTestMesh;
using testing_support::DrawnFrame;
using testing_support::Near;
using testing_support::OffscreenTest;
using testing_support::SetSceneField;
using testing_support::TestWorld;

const Color Background = testing_support::TestBackground;

class SeeThroughTest : public OffscreenTest {
protected:
    // A name label on its own object, or on a child of a racer (an object with an animator).
    static TextLabel* AddLabel(Scene& scene, const std::string& text, const Vector3& position,
                               GameObject* parent = nullptr) {
        GameObject* object = scene.CreateObject(text, parent);
        object->SetLocalPosition(position);
        TextLabel* label = object->AddComponent<TextLabel>();
        SetSceneField(*label, "_text", text);
        SetSceneField(*label, "_color", Color(1, 1, 1, 1));
        SetSceneField(*label, "_size", 0.6f);
        return label;
    }
    const Renderer::LabelPlace& Place(const TextLabel& label) const {
        for (const Renderer::LabelPlace& p : renderer->Labels())
            if (p.object == &label.Owner()) return p;
        throw std::logic_error(label.Text() + " was not laid out");
    }
    // Every label drawn lies whole inside the frame, and no two drawn ones overlap.
    void ExpectInsideAndApart(const std::string& what) const {
        const std::vector<Renderer::LabelPlace>& labels = renderer->Labels();
        for (size_t i = 0; i < labels.size(); ++i) {
            const Renderer::LabelPlace& a = labels[i];
            if (a.alpha <= 0) continue;
            EXPECT_GE(a.x0, 0) << what;
            EXPECT_GE(a.y0, 0) << what;
            EXPECT_LE(a.x1, Width) << what;
            EXPECT_LE(a.y1, Height) << what;
            for (size_t j = i + 1; j < labels.size(); ++j) {
                const Renderer::LabelPlace& b = labels[j];
                const bool overlap = a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
                EXPECT_FALSE(overlap && b.alpha > 0.1f && a.alpha > 0.1f) << what;
            }
        }
    }
};

// A body in front and a slab of another colour fixed to its back, one object with two slots,
// seen from the front; behind both, off to one side, an opaque object of a third colour.
TEST_F(SeeThroughTest, ASeeThroughBodyShowsWhatIsBehindItButNotItsOwnFarSide) {
    MeshRecipe backed;
    backed.BeginSlot();
    backed.Box({0, 0, 0}, {3, 3, 1}, {1, 1, 1, 1});
    backed.EndSlot();
    backed.BeginSlot();
    backed.Box({0, 0, 0.8f}, {2, 2, 0.4f}, {1, 1, 1, 1});
    backed.EndSlot();
    Looks::AddMesh("TestBacked", backed);
    const Color grey(0.5f, 0.5f, 0.5f, 1), red(1, 0, 0, 1), green(0, 0.9f, 0.1f, 1);
    MeshRenderer* body = nullptr;
    TestWorld world([&](Scene& scene) {
        AddTestCamera(scene);
        body = AddTestMesh(scene, "TestBacked", {0, 0, 10}, grey);
        body->Materials() = {Material("Body", grey), Material("Back", red)};
        AddTestMesh(scene, MeshLibrary::Cube, {1.5f, 0, 16}, green)
            ->Owner()
            .SetLocalScale({2, 6, 1});
    });
    world.Frames(1);
    // In the middle only the back slab lies behind the body; to the right, the green object.
    const ScreenRect middle = testing_support::Around(360, 640, 20);
    const DrawnFrame solid = Draw(world.engine);
    ASSERT_TRUE(Near(solid.At(360, 640), solid.At(430, 640), 0.02f));

    for (Material& m : body->Materials()) m.color.a = 0.4f;
    const DrawnFrame seeThrough = Draw(world.engine);
    // Where only its own back lies behind it, the body is drawn over the background alone.
    const Color front = seeThrough.At(360, 640);
    EXPECT_GT(seeThrough.Share(middle, [&](const Color& c) { return Near(c, front, 0.02f); }),
              0.95f);
    EXPECT_LT(front.r - front.g, 0.03f) << "the back slab's red shows through";
    EXPECT_GT(front.r, Background.r + 0.05f);
    EXPECT_LT(front.r, solid.At(360, 640).r - 0.05f);
    // What stands behind it, another object, shows through.
    const Color overGreen = seeThrough.At(430, 640);
    EXPECT_GT(overGreen.g - overGreen.r, 0.1f);
    EXPECT_GT(overGreen.g, front.g + 0.1f);
}

TEST_F(SeeThroughTest, LabelsLieWholeInsideTheScreenAndApart) {
    struct Case {
        const char* what;
        Vector3 a, b;  // where the two names stand
        bool aShows, bShows;
    };
    // The camera sees about 3.2 units either side of the middle at a depth of 10.
    const Case cases[] = {
        {"far apart", {-1.8f, 0, 10}, {1.8f, 0, 10}, true, true},
        {"one behind the other", {0, 0, 10}, {0.2f, 0, 12}, true, false},
        {"one behind the other, the far one first", {0.2f, 0, 12}, {0, 0, 10}, false, true},
        {"a little beyond the left edge, moved in", {-2.6f, 0, 10}, {1.8f, 0, 10}, true, true},
        {"far beyond the right edge", {-1.8f, 0, 10}, {4.5f, 0, 10}, true, false},
        {"across the top edge", {0, 4.4f, 8}, {0, -1, 10}, false, true},
    };
    for (const Case& c : cases) {
        TextLabel *a = nullptr, *b = nullptr;
        TestWorld world([&](Scene& scene) {
            AddTestCamera(scene);
            a = AddLabel(scene, "Ana", c.a);
            b = AddLabel(scene, "Bo", c.b);
        });
        world.Frames(1);
        const DrawnFrame frame = Draw(world.engine);
        EXPECT_EQ(Place(*a).alpha > 0.9f, c.aShows) << c.what << ": " << Place(*a).alpha;
        EXPECT_EQ(Place(*b).alpha > 0.9f, c.bShows) << c.what << ": " << Place(*b).alpha;
        EXPECT_EQ(Place(*a).alpha < 0.01f, !c.aShows) << c.what;
        EXPECT_EQ(Place(*b).alpha < 0.01f, !c.bShows) << c.what;
        ExpectInsideAndApart(c.what);
        // The letters are where the layout says, and nowhere at all for a name left out.
        const auto white = [](const Color& p) { return p.r > 0.8f && p.g > 0.8f && p.b > 0.8f; };
        for (const TextLabel* label : {a, b}) {
            const Renderer::LabelPlace& p = Place(*label);
            const ScreenRect box{p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0};
            if (p.alpha > 0.9f) {
                EXPECT_GT(frame.Share(box, white), 0.04f) << c.what;
            }
        }
        // A name left out leaves no letters where it would be, beside the one shown.
        for (const TextLabel* label : {a, b}) {
            const Renderer::LabelPlace& p = Place(*label);
            const Renderer::LabelPlace& other = Place(*(label == a ? b : a));
            const bool apart = p.x1 < other.x0 || other.x1 < p.x0;
            if (p.alpha > 0 || !apart) continue;
            EXPECT_EQ(frame.Share({p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0}, white), 0.0f) << c.what;
        }
    }
}

// A racer's name is as see-through as its body, in the layout and in the pixels.
TEST_F(SeeThroughTest, ARacersNameFadesAsItsBodyDoes) {
    MeshRenderer* body = nullptr;
    TextLabel* name = nullptr;
    TestWorld world([&](Scene& scene) {
        AddTestCamera(scene);
        GameObject* racer = scene.CreateObject("Racer");
        racer->SetLocalPosition({0, -2, 10});
        racer->AddComponent<Animator>();
        body = AddTestMesh(scene, MeshLibrary::Cube, {0, 0, 0}, {0.2f, 0.4f, 0.9f, 1}, racer);
        name = AddLabel(scene, "Bo", {0, 3, 0}, racer);
    });
    world.Frames(1);
    auto brightest = [&](const DrawnFrame& frame) {
        const Renderer::LabelPlace& p = Place(*name);
        float most = 0;
        for (int y = static_cast<int>(p.y0); y < p.y1; ++y)
            for (int x = static_cast<int>(p.x0); x < p.x1; ++x)
                most = std::max(most, frame.At(x, y).g);
        return most;
    };
    const float full = brightest(Draw(world.engine));
    EXPECT_NEAR(Place(*name).alpha, 1, 1e-5f);
    for (const float alpha : {0.6f, 0.25f, 0.0f}) {
        for (Material& m : body->Materials()) m.color.a = alpha;
        const DrawnFrame frame = Draw(world.engine);
        EXPECT_NEAR(Place(*name).alpha, alpha, 1e-5f);
        EXPECT_NEAR(brightest(frame), Background.g + alpha * (full - Background.g), 0.04f)
            << "at " << alpha;
    }
}

// A name sliding across a nearer one: it gives way over many frames' worth of travel, never in
// one step, and is gone before they touch, while the nearer stays.
TEST_F(SeeThroughTest, ANameGivesWayGraduallyAsAnotherClosesIn) {
    TextLabel *near = nullptr, *far = nullptr;
    TestWorld world([&](Scene& scene) {
        AddTestCamera(scene);
        near = AddLabel(scene, "Ana", {-1.5f, 0, 10});
        far = AddLabel(scene, "Bo", {1.5f, 0, 12});
    });
    world.Frames(1);
    float last = 1, largestStep = 0;
    int fading = 0;
    for (float x = 1.5f; x > -1.5f; x -= 0.01f) {
        far->Owner().SetLocalPosition({x, 0, 12});
        Draw(world.engine);
        const float alpha = Place(*far).alpha;
        largestStep = std::max(largestStep, std::fabs(alpha - last));
        fading += alpha > 0.05f && alpha < 0.95f;
        last = alpha;
        ExpectInsideAndApart("at x " + std::to_string(x));
        EXPECT_GT(Place(*near).alpha, 0.99f) << "at x " << x;
    }
    EXPECT_EQ(last, 0);
    EXPECT_LT(largestStep, 0.15f);
    EXPECT_GT(fading, 10);
}

}  // namespace
