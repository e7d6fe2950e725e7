/*
 * Checks the JSON lines FileAnalytics leaves on disk, and what it logs when it cannot write. The
 * fixture gives each test a fresh temporary folder; a test lets FileAnalytics objects report into
 * a file there and reads it back with ReadLines. Log lines are captured as well, so a test can
 * tell a quiet success from a reported failure.
 */
#include "platform/storage/Analytics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace fs = std::filesystem;
using nlohmann::json;
using platform::FileAnalytics;

namespace {

std::vector<std::string> ReadLines(const fs::path& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        // The process id keeps test programs running side by side apart, and the counter does the
        // same for tests within one process.
        _dir = fs::temp_directory_path() / ("snacksprint-analytics-" + std::to_string(getpid()) +
                                            "-" + std::to_string(counter++));
        fs::create_directories(_dir);
        platform::SetLogSink([this](const std::string& line) { _logLines.push_back(line); });
    }

    void TearDown() override {
        // The sink points into this fixture, so it has to go before the fixture does.
        platform::ResetLogSink();
        fs::remove_all(_dir);
    }

    fs::path _dir;
    std::vector<std::string> _logLines;
};

TEST_F(AnalyticsTest, EachReportIsOneJsonLineAppendedToTheFile) {
    // Nothing has made the reports folder yet, so FileAnalytics must create it for any line to
    // arrive.
    const fs::path path = _dir / "reports" / "analytics.jsonl";
    {
        FileAnalytics analytics(path.string());
        analytics.LevelStarted("Level_1");
        analytics.LevelFinished(false, 0.0f, "Level_1", std::nullopt);
    }
    // A second object on the same path: three lines at the end show that opening appends and does
    // not truncate.
    FileAnalytics later(path.string());
    later.LevelFinished(true, 0.0f, "Level_\"1\"\n",
                        platform::AnalyticsProperties{
                            {"coins", 3}, {"ratio", 0.1f}, {"boss", true}, {"name", "Crumb"}});

    const std::vector<std::string> lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], R"({"event":"level_started","level":"Level_1"})");
    EXPECT_EQ(lines[1],
              R"({"event":"level_finished","completed":false,"score":0.0,"level":"Level_1",)"
              R"("extra":null})");

    // Fields in the order they are written, the properties in their keys' order.
    EXPECT_EQ(lines[2],
              R"({"event":"level_finished","completed":true,"score":0.0,"level":"Level_\"1\"\n",)"
              R"("extra":{"boss":true,"coins":3,"name":"Crumb","ratio":0.1}})");
    // The float 0.1f widened to double is about 0.100000001, which differs from 0.1. The
    // comparison holds because the text says 0.1.
    const json finished = json::parse(lines[2]);
    const json expected = {
        {"event", "level_finished"},
        {"completed", true},
        {"score", 0.0},
        {"level", "Level_\"1\"\n"},
        {"extra", {{"coins", 3}, {"ratio", 0.1}, {"boss", true}, {"name", "Crumb"}}}};
    EXPECT_EQ(finished, expected);
    // The JSON library treats 0 and 0.0 as equal, so the number types need their own checks.
    EXPECT_TRUE(finished["score"].is_number_float());
    EXPECT_TRUE(finished["extra"]["coins"].is_number_integer());
    EXPECT_TRUE(_logLines.empty());
}

TEST_F(AnalyticsTest, EmptyExtraIsAnObjectNotNull) {
    const fs::path path = _dir / "analytics.jsonl";
    // The temporary is destroyed at the end of this statement, before the file is read.
    FileAnalytics(path.string())
        .LevelFinished(true, 0.0f, "Level_2", platform::AnalyticsProperties{});
    const std::vector<std::string> lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(json::parse(lines[0])["extra"], json::object());
}

TEST_F(AnalyticsTest, ReportThatCannotBeWrittenIsLogged) {
    // A regular file in the folder's place makes the write fail whatever rights the user has.
    std::ofstream(_dir / "blocker") << "not a folder";
    const std::string path = (_dir / "blocker" / "analytics.jsonl").string();
    FileAnalytics(path).LevelStarted("Level_1");
    ASSERT_EQ(_logLines.size(), 1u);
    EXPECT_NE(_logLines[0].find(path), std::string::npos) << _logLines[0];
}

}  // namespace
