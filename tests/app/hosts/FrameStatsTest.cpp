#include <gtest/gtest.h>

#include "app/hosts/FrameStats.h"

namespace {

TEST(FrameStats, PlayerVisibleGivesTheLeastTheTenthPercentileAndTheMean) {
    app::FrameStats stats;
    EXPECT_EQ(stats.PlayerVisibleReport(), "");  // no race frames drawn, no line
    // Twenty frames: two of them hide half the racer, one hides all but a fifth.
    for (int i = 0; i < 17; ++i) stats.AddPlayerVisible(1);
    stats.AddPlayerVisible(0.5f);
    stats.AddPlayerVisible(0.2f);
    stats.AddPlayerVisible(0.5f);
    EXPECT_EQ(stats.PlayerVisibleReport(), "player visible: min 0.200 p10 0.500 mean 0.910");
}

}  // namespace
