// A lit sprite's glow and the callouts on the screen: what the drawing shows of a sprite that
// lit up, and of the words that come up big one after another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameFixture.h"
#include "RenderSupport.h"
#include "Support.h"
#include "platform/presentation/SpriteRenderer.h"
#include "platform/render/EffectLooks.h"
#include "platform/render/Looks.h"

namespace {

using namespace platform;
using testing_support::DrawnFrame;
using testing_support::SameHue;
using testing_support::SetSceneField;
using testing_support::TestWorld;

const Color Blue{0.36f, 0.55f, 1, 1};
const Color Gold{1, 0.8f, 0.18f, 1};

class LitLooksTest : public testing_support::OffscreenTest {
protected:
    // A point of the world on the frame drawn last, in pixels from the top left.
    Vector2 OnScreen(const Vector3& p) const {
        float box[4];
        renderer->ViewProjection().ClipBox(&p, 1, box);
        return {(box[0] * 0.5f + 0.5f) * Width, (0.5f - box[1] * 0.5f) * Height};
    }
    // The share of the pixels round the top of an arch of this radius over the object's foot
    // that show the colour's hue.
    float ArchShare(const DrawnFrame& frame, const GameObject& arc, const Color& color) const {
        const Vector2 top = OnScreen(arc.Position() + Vector3(0, 7, 0));
        return frame.Share(testing_support::Around(top.x, top.y, 6),
                           [&](const Color& c) { return SameHue(c, color, 0.15f); });
    }
};

// Two blue arches side by side; one lights. It turns gold and stays gold, even once its own
// sprite has faded out as a used arc's does; the other keeps its blue.
TEST_F(LitLooksTest, ALitSpriteGlowsInItsLightsColourWhereAPlainOneKeepsItsOwn) {
    GameObject* left = nullptr;
    GameObject* right = nullptr;
    TestWorld world([&](Scene& scene) {
        testing_support::AddTestCamera(scene);
        for (GameObject** arc : {&left, &right}) {
            *arc = scene.CreateObject(arc == &left ? "Left" : "Right");
            (*arc)->SetLocalPosition({arc == &left ? -8.5f : 8.5f, -3, 40});
            SpriteRenderer* sprite = (*arc)->AddComponent<SpriteRenderer>();
            sprite->SetSprite("Arc");
            SetSceneField(*sprite, "_color", Blue);
        }
    });
    Looks::AddSpriteShape("Arc", {16, 8.5f, 0.5f, 0});  // as the game gives it
    world.Frames(1);
    const DrawnFrame plain = Draw(world.engine);
    EXPECT_GT(ArchShare(plain, *left, Blue), 0.8f);
    EXPECT_GT(ArchShare(plain, *right, Blue), 0.8f);

    renderer->Light(*left, Gold);
    const DrawnFrame flash = Draw(world.engine);
    // It lights with a white flash over the gold.
    EXPECT_LT(ArchShare(flash, *left, Gold), 0.5f);
    EXPECT_GT(ArchShare(flash, *right, Blue), 0.8f);

    left->GetComponent<SpriteRenderer>()->SetColor(Blue.WithAlpha(0));
    world.Frames(60);
    const DrawnFrame lit = Draw(world.engine);
    EXPECT_GT(ArchShare(lit, *left, Gold), 0.8f);
    EXPECT_EQ(ArchShare(lit, *left, Blue), 0);
    EXPECT_GT(ArchShare(lit, *right, Blue), 0.8f);
    EXPECT_EQ(ArchShare(lit, *right, Gold), 0);
}

// Callouts asked for together, or while one is on the screen, come one at a time in the order
// asked for, each once: for 0.55 s, or cut short by the next after 0.25 s; a new scene ends them.
TEST(Callouts, ComeOneAtATimeInTheOrderAskedForAndEachOnce) {
    EffectLooks looks;
    looks.Observe(10);
    looks.Callout("x2", Gold);
    looks.Callout("x3", Gold);
    looks.Observe(10.3);
    looks.Callout("x4", Gold);
    std::vector<std::string> seen;
    EffectLooks::ShownCallout shown;
    for (double t = 9.9; t < 13; t += 1.0 / 60) {
        if (!looks.CalloutAt(t, shown)) {
            if (!seen.empty() && seen.back() != "") seen.push_back("");
            continue;
        }
        if (seen.empty() || seen.back() != shown.text) seen.push_back(shown.text);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"x2", "x3", "x4", ""}));
    struct Moment {
        double time;
        const char* text;
    };
    const Moment moments[] = {{10, "x2"},    {10.24, "x2"}, {10.26, "x3"}, {10.49, "x3"},
                              {10.51, "x4"}, {11.04, "x4"}, {11.06, ""}};
    for (const Moment& m : moments) {
        const bool any = looks.CalloutAt(m.time, shown);
        EXPECT_EQ(any ? shown.text : "", m.text) << "at " << m.time;
    }

    // One asked for long after the others shows at once.
    looks.Observe(20);
    looks.Callout("x5", Gold);
    ASSERT_TRUE(looks.CalloutAt(20, shown));
    EXPECT_EQ(shown.text, "x5");
    looks.SceneLoaded();
    EXPECT_FALSE(looks.CalloutAt(20.1, shown));
}

}  // namespace
