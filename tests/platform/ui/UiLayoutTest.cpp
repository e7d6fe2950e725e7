// Where screen UI lands, and which button a tap finds: no drawing needed.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "Support.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiLayout.h"

namespace {

using namespace platform;
using testing_support::SetSceneField;
using testing_support::TestWorld;

// Writes the layout fields straight into the component, as a loaded scene would carry them. The
// pivot defaults to the rectangle's own centre, so the position given is where its middle lies
// relative to the anchor.
GameObject* AddRect(Scene& scene, const std::string& name, GameObject* parent, Vector2 anchor,
                    Vector2 position, Vector2 size, Vector2 pivot = {0.5f, 0.5f}) {
    GameObject* object = scene.CreateObject(name, parent);
    RectTransform* rect = object->AddComponent<RectTransform>();
    SetSceneField(*rect, "_anchor", anchor);
    SetSceneField(*rect, "_anchoredPosition", position);
    SetSceneField(*rect, "_width", size.x);
    SetSceneField(*rect, "_height", size.y);
    SetSceneField(*rect, "_pivot", pivot);
    return object;
}

// Plain pointers to objects the scene holds, so a Hud is of use only while its TestWorld lives.
struct Hud {
    GameObject* label;
    GameObject* bar;
    GameObject* fill;
    GameObject* panel;
    GameObject* button;
    GameObject* cover;
};

// Button and cover share one centre, 330 below the panel's middle. The cover is smaller and added
// later, so it lies on top: a tap can hit both, or the button alone beside the cover.
Hud BuildHud(Scene& scene) {
    Hud h;
    GameObject* canvas = scene.CreateObject("HUD");
    canvas->AddComponent<Canvas>();
    h.label = AddRect(scene, "Label", canvas, {0.5f, 1}, {0, -70}, {240, 60});
    h.bar = AddRect(scene, "Bar", canvas, {0.5f, 1}, {0, -140}, {440, 28});
    h.fill = AddRect(scene, "Fill", h.bar, {0, 0.5f}, {0, 0}, {440, 28}, {0, 0.5f});
    SetSceneField(*h.bar->AddComponent<Slider>(), "_fillRect", static_cast<Object*>(h.fill));
    // A quarter of the bar: the fill's 440 reference units should come out as 110.
    h.bar->GetComponent<Slider>()->SetValue(0.25f);
    h.panel = AddRect(scene, "Panel", canvas, {0.5f, 0.5f}, {0, 0}, {720, 1280});
    h.panel->AddComponent<CanvasGroup>();
    h.button = AddRect(scene, "Button", h.panel, {0.5f, 0.5f}, {0, -330}, {360, 110});
    h.button->AddComponent<Button>();
    h.cover = AddRect(scene, "Cover", h.panel, {0.5f, 0.5f}, {0, -330}, {100, 50});
    h.cover->AddComponent<Button>();
    return h;
}

TEST(UiLayoutTest, AnchorsPivotsAndSliderFillPlaceRectanglesOnAnyScreenSize) {
    Hud hud;
    TestWorld world([&](Scene& scene) { hud = BuildHud(scene); });
    struct Case {
        int width, height;
        float scale;
    };
    // The scale is the smaller of width / 720 and height / 1280. On 1920 x 1080 these are 2.67 and
    // 0.84375, so the height decides.
    for (const Case c : {Case{720, 1280, 1}, Case{1080, 1920, 1.5f}, Case{1920, 1080, 0.84375f}}) {
        UiLayout layout;
        layout.Build(world.Scene(), c.width, c.height);
        // Anchored at the top centre, 70 reference pixels down to its middle.
        const ScreenRect label = layout.Find(*hud.label)->rect;
        // Half the label's 240 lies left of the screen's middle: at 1080 wide, 540 - 180 = 360.
        EXPECT_FLOAT_EQ(label.x, c.width / 2.0f - 120 * c.scale);
        EXPECT_FLOAT_EQ(label.y, (70 - 30) * c.scale);
        EXPECT_FLOAT_EQ(label.width, 240 * c.scale);
        // The fill starts at the bar's left and is as long as the slider's value says.
        const ScreenRect bar = layout.Find(*hud.bar)->rect;
        const ScreenRect fill = layout.Find(*hud.fill)->rect;
        EXPECT_FLOAT_EQ(fill.x, bar.x);
        EXPECT_FLOAT_EQ(fill.y, bar.y);
        EXPECT_FLOAT_EQ(fill.width, bar.width * 0.25f);
        // Positive y goes up the screen: -330 is below the middle.
        const ScreenRect button = layout.Find(*hud.button)->rect;
        EXPECT_FLOAT_EQ(button.y + button.height / 2, c.height / 2.0f + 330 * c.scale);
        EXPECT_FLOAT_EQ(button.x + button.width / 2, c.width / 2.0f);
        // A panel of the whole reference size covers the whole screen, whatever its shape.
        const ScreenRect panel = layout.Find(*hud.panel)->rect;
        EXPECT_FLOAT_EQ(panel.x, 0);
        EXPECT_FLOAT_EQ(panel.y, 0);
        // Scaling alone would leave the panel 607.5 wide on the 1920 x 1080 screen, so this width
        // shows that it is stretched.
        EXPECT_FLOAT_EQ(panel.width, static_cast<float>(c.width));
        EXPECT_FLOAT_EQ(panel.height, static_cast<float>(c.height));
    }
}

TEST(UiLayoutTest, ATapFindsTheTopmostVisibleButtonOnly) {
    Hud hud;
    TestWorld world([&](Scene& scene) { hud = BuildHud(scene); });
    CanvasGroup* group = hud.panel->GetComponent<CanvasGroup>();
    UiLayout layout;
    // In 720 x 1280 the button spans x 180 to 540 and y 915 to 1025, the cover x 310 to 410. So x
    // 510 hits the button alone, and y 640 is on the panel but above both.
    const Vector2 middle(360, 640 + 330), edge(360 + 150, 640 + 330), outside(360, 640);
    struct Case {
        float alpha;
        Vector2 point;
        GameObject* expected;
    };
    for (const Case& c :
         {Case{1, middle, hud.cover}, Case{1, edge, hud.button}, Case{1, outside, nullptr},
          Case{0.4f, middle, nullptr}, Case{0.6f, edge, hud.button}}) {
        group->SetAlpha(c.alpha);
        // Built again after each change of alpha, so that the lookup works on a layout made with
        // it.
        layout.Build(world.Scene(), 720, 1280);
        Button* found = layout.ButtonAt(c.point);
        EXPECT_EQ(found ? &found->Owner() : nullptr, c.expected)
            << "alpha " << c.alpha << " at " << c.point.x << ", " << c.point.y;
    }
    // Full alpha again, so that only the inactive panel can explain what is missing below.
    group->SetAlpha(1);
    hud.panel->SetActive(false);
    layout.Build(world.Scene(), 720, 1280);
    EXPECT_EQ(layout.ButtonAt(middle), nullptr);
    EXPECT_EQ(layout.Find(*hud.button), nullptr);
}

}  // namespace
