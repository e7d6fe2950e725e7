#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "view/SightLine.h"

using namespace platform;
using game::SightBlocker;
using game::SightLine;

namespace {

// The cheap bound may keep an item the facing points then find in full view, but must never
// drop one they find partly hidden. Racers of many sizes, eyes behind and above them as the
// camera is or anywhere near, items round the body's sight line, many just clear of it.
TEST(SightLine, TheCheapBoundNeverDropsAnItemThePointsFindPartlyHidden) {
    std::mt19937 random(27);
    auto uniform = [&](float a, float b) {
        return std::uniform_real_distribution<float>(a, b)(random);
    };
    int hidden = 0, dropped = 0;
    for (int i = 0; i < 20000; ++i) {
        const float size = uniform(0.3f, 4);
        const SightBlocker body{{uniform(-5, 5), 0, uniform(0, 300)}, 0.5f * size, 2 * size};
        const Vector3 eye =
            i % 2 ? body.bottom + Vector3(uniform(-1, 1), 7, -7.5f) * size
                  : body.bottom + Vector3(uniform(-8, 8), uniform(-2, 10), uniform(-12, 4));
        // Along the look past the body's middle, pushed aside by up to a few body widths.
        const Vector3 middle = body.bottom + Vector3::Up() * (body.height / 2);
        const Vector3 through = middle - eye;
        const Vector3 center =
            eye + through * uniform(0.2f, 6) +
            Vector3(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)) * (body.radius * uniform(0, 6));
        const float radius = uniform(0.05f, 2);
        const float share = SightLine::UnhiddenShare(eye, center, radius, {body});
        const bool kept = SightLine::MayHide(body, eye, center, radius);
        if (share < 1) {
            ++hidden;
            ASSERT_TRUE(kept) << "case " << i << ": " << share << " unhidden, dropped";
        }
        dropped += !kept;
    }
    EXPECT_GT(hidden, 2000) << "cases partly hidden";
    EXPECT_GT(dropped, 2000) << "cases the bound spares the points";
}

}  // namespace
