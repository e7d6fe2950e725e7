// The runner's view of analytics reports: a finished level is complete or failed by what the
// game reported, and each kind goes into the trace under the name the trace has always used.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/runner/GameRunner.h"
#include "app/runner/ReportKind.h"

namespace {

TEST(Reports, AFinishedLevelIsCompleteOrFailedAndTracedUnderItsName) {
    app::ObservedAnalytics analytics(nullptr);
    analytics.LevelStarted("Level_1");
    analytics.LevelFinished(false, 0, "Level_1", std::nullopt);
    analytics.LevelStarted("Level_1");
    analytics.LevelFinished(true, 1, "Level_1", std::nullopt);
    std::vector<std::string> traced;
    for (const app::ObservedAnalytics::Report& report : analytics.TakeReports())
        traced.push_back(std::string(app::ReportKindText(report.kind)) + " " + report.level);
    EXPECT_EQ(traced, (std::vector<std::string>{"started Level_1", "failed Level_1",
                                                "started Level_1", "complete Level_1"}));
    EXPECT_TRUE(analytics.TakeReports().empty()) << "each report is taken once";
}

}  // namespace
