// The end screens as a player sees them on a phone, drawn offscreen at 390x844: every text reads
// against what is drawn behind it, the ranking board leaves the racer in sight, and a 2nd or 3rd
// place shows a medal of another colour than a 1st.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DrawnLevel.h"
#include "RenderSupport.h"
#include "Support.h"
#include "app/players/AutoplayInput.h"
#include "app/players/CarelessInput.h"
#include "app/runner/GameComponents.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/input/ManualInput.h"
#include "platform/storage/Analytics.h"
#include "platform/storage/Settings.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIText.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;
using testing_support::DrawnFrame;

constexpr int MaxFrames = 4000;
constexpr float LeastContrast = 4.5f;  // the accessibility guidelines' bound for body text

// The relative luminance of a drawn pixel, and the contrast ratio of two, as the accessibility
// guidelines define them.
float Luminance(const Color& c) {
    auto linear = [](float v) {
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

float Contrast(const Color& a, const Color& b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

float Difference(const Color& a, const Color& b) {
    return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

class EndScreenLook : public testing_support::DrawnLevel {
protected:
    EndScreenLook() : DrawnLevel("snack-end-look-") {}

    // Plays the level from a fresh save until the screen has faded in whole.
    bool PlayUntilShown(uint64_t seed, std::unique_ptr<InputSource> input,
                        const std::string& screen) {
        StartLevel(seed, std::move(input), true);
        for (int i = 0; i < MaxFrames; ++i) {
            engine->RunFrame(Engine::DefaultFrameTime);
            renderer->Observe(*engine);
            const GameObject& ui = Object(screen);
            if (ui.ActiveInHierarchy() && ui.GetComponent<CanvasGroup>()->Alpha() >= 1) return true;
        }
        return false;
    }
    ScreenRect RectOf(const GameObject& object) {
        UiLayout layout;
        layout.Build(*engine->ActiveScene(), Width, Height);
        const UiLayout::Element* e = layout.Find(object);
        if (!e) throw std::logic_error(object.Path() + " is not laid out");
        return e->rect;
    }
    std::vector<UIText*> Texts(const std::string& screen) {
        std::vector<UIText*> texts;
        for (UIText* text : Object(screen).GetComponentsInChildren<UIText>(false))
            if (!text->Text().empty()) texts.push_back(text);
        return texts;
    }

    // Each text of the screen, drawn and then drawn away: where the glyphs cover a pixel whole it
    // shows the text's own colour, and the same pixel without the text is what lies behind it.
    void ExpectEveryTextReads(const std::string& screen) {
        const std::vector<UIText*> texts = Texts(screen);
        ASSERT_GE(texts.size(), 3u) << screen;
        const DrawnFrame with = Draw();
        for (UIText* text : texts) {
            SCOPED_TRACE(text->Owner().Path() + " \"" + text->Text() + "\"");
            const Color colour = text->GetColor();
            text->SetColor({colour.r, colour.g, colour.b, 0});
            const DrawnFrame without = Draw();
            text->SetColor(colour);
            const ScreenRect r = RectOf(text->Owner());
            int glyphPixels = 0;
            float least = 100;
            for (int y = std::max(0, int(r.y)); y < std::min(Height, int(r.y + r.height)); ++y)
                for (int x = std::max(0, int(r.x)); x < std::min(Width, int(r.x + r.width)); ++x) {
                    const Color drawn = with.At(x, y);
                    if (Difference(drawn, colour) > 0.06f) continue;  // an edge, or no glyph
                    if (Difference(drawn, without.At(x, y)) < 0.02f) continue;  // not the text
                    ++glyphPixels;
                    least = std::min(least, Contrast(drawn, without.At(x, y)));
                }
            EXPECT_GT(glyphPixels, 30) << "the text is drawn in its colour";
            EXPECT_GE(least, LeastContrast);
        }
    }

    // The pixels that change when the player's racer, and its crown if it wears it, are drawn
    // away with no screen over them. Its name label is left: the board may hide that.
    std::vector<bool> RacerPixels(const std::string& screen) {
        GameObject& ui = Object(screen);
        GameObject& body = Object("Racers/Player/Model");
        GameObject& crown = Object("Crown");
        const float scale = Object("Racers/Player").LocalScale().y;
        const bool worn =
            (crown.Position() - Object("Racers/Player/CrownPoint").Position()).Length() <
            0.5f * scale;
        ui.SetActive(false);
        const DrawnFrame with = Draw();
        body.SetActive(false);
        crown.SetActive(!worn);
        const DrawnFrame without = Draw();
        body.SetActive(true);
        crown.SetActive(true);
        ui.SetActive(true);
        std::vector<bool> racer(static_cast<size_t>(Width) * Height);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                racer[static_cast<size_t>(y) * Width + x] =
                    Difference(with.At(x, y), without.At(x, y)) > 0.04f;
        return racer;
    }
    static int Count(const std::vector<bool>& pixels, const ScreenRect& r) {
        int n = 0;
        for (int y = std::max(0, int(r.y)); y < std::min(Height, int(r.y + r.height)); ++y)
            for (int x = std::max(0, int(r.x)); x < std::min(Width, int(r.x + r.width)); ++x)
                n += pixels[static_cast<size_t>(y) * Width + x];
        return n;
    }
};

// Seeds 1 and 11 win 1st with all arcs lit (seed 11's board was once printed across its racer),
// seed 2 arrives 2nd, a careless player on seed 6 3rd: the three looks of the win screen, each
// with its medal, over racers of different sizes.
TEST_F(EndScreenLook,
       EveryWinScreenTextReadsTheBoardLeavesTheRacerInSightAndTheMedalShowsThePlace) {
    struct Case {
        uint64_t seed;
        bool careless;
        const char* title;
        bool multiplier;
    };
    std::vector<Color> medals;
    for (const Case& c : {Case{1, false, "1st place", true}, Case{11, false, "1st place", true},
                          Case{2, false, "2nd place", false}, Case{6, true, "3rd place", false}}) {
        SCOPED_TRACE(c.title);
        std::unique_ptr<InputSource> input;
        if (c.careless)
            input = std::make_unique<app::CarelessInput>(c.seed);
        else
            input = std::make_unique<app::AutoplayInput>();
        ASSERT_TRUE(PlayUntilShown(c.seed, std::move(input), "HUD/WinScreen"));
        ASSERT_EQ(Object("HUD/WinScreen/Title").GetComponent<UIText>()->Text(), c.title);
        EXPECT_EQ(Object("HUD/WinScreen/MultiplierBand").ActiveSelf(), c.multiplier)
            << "the multiplier's band shows only with a multiplier";
        ExpectEveryTextReads("HUD/WinScreen");

        const std::vector<bool> racer = RacerPixels("HUD/WinScreen");
        const int racerPixels = Count(racer, {0, 0, Width, Height});
        ASSERT_GT(racerPixels, 3000) << "the racer stands in view";
        for (const char* panel : {"HUD/WinScreen/Ranking/Board", "HUD/WinScreen/Banner"})
            EXPECT_LT(Count(racer, RectOf(Object(panel))), racerPixels / 100)
                << panel << " crosses the racer";

        const GameObject& medal = Object("HUD/WinScreen/Medal");
        EXPECT_EQ(medal.GetComponentInChildren<UIText>()->Text(),
                  std::string(c.title).substr(0, 1));
        // The medal as drawn, at its middle (its number is drawn round the middle, not on it).
        const ScreenRect m = RectOf(medal);
        medals.push_back(Draw().At(int(m.x + m.width * 0.2f), int(m.y + m.height / 2)));
    }
    ASSERT_EQ(medals.size(), 4u);
    EXPECT_LT(Difference(medals[0], medals[1]), 0.02f) << "every 1st place's medal is alike";
    EXPECT_GT(Difference(medals[0], medals[2]), 0.15f) << "a 2nd place's medal is not a 1st's";
    EXPECT_GT(Difference(medals[0], medals[3]), 0.15f) << "a 3rd place's medal is not a 1st's";
    EXPECT_GT(Difference(medals[2], medals[3]), 0.15f) << "a 3rd place's medal is not a 2nd's";
}

// Seed 12's idle racer is lost at frame 950, over the pale sand of the track.
TEST_F(EndScreenLook, EveryLoseScreenTextReads) {
    ASSERT_TRUE(PlayUntilShown(12, std::make_unique<ManualInput>(), "HUD/LoseScreen"));
    ExpectEveryTextReads("HUD/LoseScreen");
}

}  // namespace
