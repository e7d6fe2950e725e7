// Rivals and their names in whole races drawn at 390x844: a rival level with the player's racer
// stays solid, and every name drawn lies whole inside the screen, apart from the others, and
// fades over frames rather than vanishing in one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "DrawnLevel.h"
#include "RenderSupport.h"
#include "Support.h"
#include "app/hosts/FrameEffects.h"
#include "app/players/AutoplayInput.h"
#include "app/runner/GameComponents.h"
#include "common/FrameFacts.h"
#include "finish/FinishController.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/presentation/Camera.h"
#include "platform/presentation/MeshRenderer.h"
#include "platform/storage/Analytics.h"
#include "platform/storage/Settings.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;
using testing_support::DrawnFrame;

class RivalsViewTest : public testing_support::DrawnLevel {
protected:
    RivalsViewTest() : DrawnLevel("snack-rivals-") {}
    void StartLevel(uint64_t seed) {
        DrawnLevel::StartLevel(seed, std::make_unique<app::AutoplayInput>());
    }
};

// Seeds 14 and 15 showed a name cut at the screen's side, a name on the player's own and a name
// gone in one frame. Drawn at every other frame up to the finish.
TEST_F(RivalsViewTest, NamesStayWholeApartAndFadeOverFrames) {
    for (const uint64_t seed : {14u, 15u}) {
        StartLevel(seed);
        std::map<const GameObject*, float> last;
        float largestStep = 0;
        std::string worst;
        int drawn = 0, frames = 0;
        while (frames < 4000 && !PlayerArrived()) {
            Frame();
            if (++frames % 2) continue;
            renderer->Draw(*engine, Width, Height);
            std::map<const GameObject*, float> now;
            const std::vector<Renderer::LabelPlace>& labels = renderer->Labels();
            for (size_t i = 0; i < labels.size(); ++i) {
                const Renderer::LabelPlace& a = labels[i];
                now[a.object] = a.fade;
                const auto before = last.find(a.object);
                if (before != last.end() && std::fabs(a.fade - before->second) > largestStep) {
                    largestStep = std::fabs(a.fade - before->second);
                    worst = a.object->Parent()->Name() + " at frame " +
                            std::to_string(engine->FrameCount());
                }
                if (a.alpha <= 0) continue;
                ++drawn;
                ASSERT_TRUE(a.x0 >= 0 && a.y0 >= 0 && a.x1 <= Width && a.y1 <= Height)
                    << "seed " << seed << " frame " << engine->FrameCount() << ": "
                    << a.object->Name() << " of " << a.object->Parent()->Name() << " at " << a.x0
                    << ".." << a.x1;
                for (size_t j = i + 1; j < labels.size(); ++j) {
                    const Renderer::LabelPlace& b = labels[j];
                    const bool overlap = a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
                    ASSERT_FALSE(overlap && a.alpha > 0.1f && b.alpha > 0.1f)
                        << "seed " << seed << " frame " << engine->FrameCount();
                }
            }
            last = now;
        }
        ASSERT_TRUE(PlayerArrived()) << "seed " << seed;
        EXPECT_GT(drawn, frames / 2) << "seed " << seed;  // names were there to be laid out
        // Between drawings two frames apart no name goes or comes whole. Where two names meet
        // faster than they fade (the race's framing of a big racer moves them quickly), the
        // farther still gives way by most of itself at once: 0.73 once in each of these seeds.
        EXPECT_LT(largestStep, 0.75f) << "seed " << seed << ": " << worst;
    }
}

// Seed 11, frame 40: a rival runs level with the player's racer, a little to its right. It is
// drawn in its own colour, not as a pale ghost.
TEST_F(RivalsViewTest, ARivalLevelWithThePlayersRacerIsDrawnSolid) {
    StartLevel(11);
    for (int i = 0; i < 40; ++i) Frame();
    const DrawnFrame frame = Draw();
    const GameObject& player = *engine->ActiveScene()->Find("Racers/Player");
    int level = 0;
    for (const char* path : {"Racers/BotLeft", "Racers/BotRight"}) {
        const GameObject& rival = *engine->ActiveScene()->Find(path);
        if (std::fabs(rival.Position().z - player.Position().z) > 0.3f ||
            std::fabs(rival.Position().x - player.Position().x) > 1.6f)
            continue;
        ++level;
        const Color body = rival.GetComponentInChildren<MeshRenderer>()->MaterialAt(0).color;
        EXPECT_EQ(body.a, 1) << path;
        const Vector2 middle = OnScreen(rival.Position() + Vector3(0, 1, 0));
        EXPECT_GT(
            frame.Share(testing_support::Around(middle.x, middle.y, 5),
                        [&](const Color& c) { return testing_support::SameHue(c, body, 0.08f); }),
            0.8f)
            << path;
    }
    EXPECT_EQ(level, 1);
}

}  // namespace
