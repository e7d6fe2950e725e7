/*
 * Checks that level events reach the analytics service one call for one event. A recording service
 * installed in the test world's engine turns each call into a row of a list, and the test calls
 * the handler directly, then compares the rows in order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Support.h"
#include "platform/storage/Analytics.h"
#include "session/GemlarkAnalyticsHandler.h"

using namespace platform;
using game::GemlarkAnalyticsHandler;

namespace {

// A started row sets just the first two fields, so its score stays at -1 and differs from the 0
// expected of a finished row.
struct Report {
    std::string kind;  // "started" or "finished"
    std::string level;
    bool completed = false;
    float score = -1;
    bool hasExtra = false;
};

class RecordingAnalytics : public Analytics {
public:
    explicit RecordingAnalytics(std::vector<Report>& reports) : _reports(reports) {}
    void LevelStarted(const std::string& levelId) override {
        _reports.push_back({"started", levelId});
    }
    void LevelFinished(bool completed, float score, const std::string& levelId,
                       const std::optional<AnalyticsProperties>& extra) override {
        _reports.push_back({"finished", levelId, completed, score, extra.has_value()});
    }

private:
    std::vector<Report>& _reports;
};

class AnalyticsReports : public ::testing::Test {
protected:
    AnalyticsReports()
        : world([this](Scene& s) {
              handler = s.CreateObject("Game")->AddComponent<GemlarkAnalyticsHandler>();
          }) {
        world.engine.SetAnalytics(std::make_unique<RecordingAnalytics>(reports));
    }

    std::vector<Report> reports;
    // Must stay above world: members initialise in declaration order, and the scene callback fills
    // this pointer during world's construction, so a later nullptr initialiser would wipe it.
    GemlarkAnalyticsHandler* handler = nullptr;
    testing_support::TestWorld world;
};

TEST_F(AnalyticsReports, EachLevelEventIsOneReportWithTheLevelIdentifier) {
    handler->OnLevelStart(1);
    handler->OnLevelComplete(12);
    handler->OnLevelFailed(12);  // a failure after a completion is reported as it comes

    // An assertion that ends the test, because indexing a shorter list below would run past its
    // end.
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].kind, "started");
    EXPECT_EQ(reports[0].level, "Level_1");

    struct Finished {
        const Report& report;
        bool completed;
    };
    for (const Finished& f : {Finished{reports[1], true}, Finished{reports[2], false}}) {
        EXPECT_EQ(f.report.kind, "finished");
        EXPECT_EQ(f.report.level, "Level_12");
        EXPECT_EQ(f.report.completed, f.completed);
        EXPECT_EQ(f.report.score, 0.0f);
        EXPECT_FALSE(f.report.hasExtra) << "the extra properties are absent, not empty";
    }
}

}  // namespace
