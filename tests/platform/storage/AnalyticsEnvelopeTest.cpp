#include "platform/storage/AnalyticsEnvelope.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "platform/core/Log.h"
#include "platform/storage/Analytics.h"
#include "platform/storage/AnalyticsPackage.h"
#include "platform/storage/Settings.h"

namespace fs = std::filesystem;
using nlohmann::json;
using platform::AnalyticsEnvelope;
using platform::Settings;

namespace {

bool IsHex32(const std::string& text) {
    return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

class AnalyticsEnvelopeTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        _dir = fs::temp_directory_path() / ("snacksprint-envelope-" + std::to_string(getpid()) +
                                            "-" + std::to_string(counter++));
        fs::create_directories(_dir);
        platform::SetLogSink([](const std::string&) {});
    }
    void TearDown() override {
        platform::ResetLogSink();
        fs::remove_all(_dir);
    }
    fs::path _dir;
};

// The envelope's fields come first, in the documented order; the report's own follow byte for
// byte as they were.
TEST_F(AnalyticsEnvelopeTest, EnvelopeComesFirstAndTheReportFollowsUnchanged) {
    int64_t now = 1767225600123;
    AnalyticsEnvelope envelope("0123456789abcdef0123456789abcdef",
                               "fedcba9876543210fedcba9876543210", "native", 42u, 42u,
                               [&now] { return now; });
    const std::string report = platform::LevelFinishedJson(true, 0.0f, "Level_1", std::nullopt);
    const std::string line = envelope.Wrap(report);
    const std::string eventId = json::parse(line)["event_id"];
    EXPECT_EQ(line, "{\"event_id\":\"" + eventId +
                        "\",\"time_ms\":1767225600123,"
                        "\"install_id\":\"0123456789abcdef0123456789abcdef\","
                        "\"session_id\":\"fedcba9876543210fedcba9876543210\","
                        "\"version\":\"0.1.0\",\"platform\":\"native\",\"seed\":42,"
                        "\"event\":\"level_finished\",\"completed\":true,\"score\":0.0,"
                        "\"level\":\"Level_1\",\"extra\":null}");
    EXPECT_TRUE(IsHex32(eventId)) << eventId;

    // No seed, no seed field; the time is the clock's at each event.
    AnalyticsEnvelope unseeded("i", "s", "page", std::nullopt, std::nullopt,
                               [&now] { return now; });
    now = 5;
    const json started = json::parse(unseeded.Wrap(platform::LevelStartedJson("Level_2")));
    EXPECT_FALSE(started.contains("seed"));
    EXPECT_EQ(started["time_ms"], 5);
    EXPECT_EQ(started["platform"], "page");
    EXPECT_EQ(started["level"], "Level_2");
}

// A seeded headless run writes the same lines every time; another seed, other ids. Without a
// seed for the ids every id is new, and within a session no event id comes twice.
TEST_F(AnalyticsEnvelopeTest, RepeatableEnvelopesAreTheSameRunAfterRunAndIdsAreUnique) {
    const auto lines = [](std::optional<uint64_t> seed, bool repeatable) {
        Settings settings("");
        AnalyticsEnvelope envelope = AnalyticsEnvelope::ForRun(settings, "native", seed, repeatable,
                                                               [] { return int64_t{1000}; });
        std::vector<std::string> out;
        for (int i = 0; i < 3; ++i) out.push_back(envelope.Wrap(platform::LevelStartedJson("L")));
        return out;
    };
    EXPECT_EQ(lines(7u, true), lines(7u, true));
    EXPECT_NE(json::parse(lines(7u, true)[0])["event_id"],
              json::parse(lines(8u, true)[0])["event_id"]);
    EXPECT_NE(json::parse(lines(7u, true)[0])["install_id"],
              json::parse(lines(8u, true)[0])["install_id"]);
    // Seeded but not repeatable (a window's run): the seed is reported, the ids are random.
    const std::vector<std::string> a = lines(7u, false);
    const std::vector<std::string> b = lines(7u, false);
    EXPECT_NE(json::parse(a[0])["session_id"], json::parse(b[0])["session_id"]);
    EXPECT_EQ(json::parse(a[0])["seed"], 7);

    Settings settings("");
    for (bool repeatable : {true, false}) {
        AnalyticsEnvelope envelope = AnalyticsEnvelope::ForRun(settings, "native", 1u, repeatable,
                                                               [] { return int64_t{0}; });
        std::set<std::string> ids;
        for (int i = 0; i < 5000; ++i) {
            const std::string id = json::parse(envelope.Wrap("{}"))["event_id"];
            ASSERT_TRUE(IsHex32(id)) << id;
            ids.insert(id);
        }
        EXPECT_EQ(ids.size(), 5000u);
        EXPECT_TRUE(IsHex32(envelope.InstallId()));
        EXPECT_TRUE(IsHex32(envelope.SessionId()));
    }
}

// The install id is made on the first start and kept in the settings file, beside the level
// number; each start is a new session of it.
TEST_F(AnalyticsEnvelopeTest, InstallIdIsKeptInTheSettingsAndEachStartIsANewSession) {
    const std::string path = (_dir / "settings.json").string();
    std::string install;
    std::string session;
    {
        Settings settings(path);
        settings.SetInt("LevelNum", 3);
        AnalyticsEnvelope first = AnalyticsEnvelope::ForRun(settings, "native", std::nullopt, false,
                                                            AnalyticsEnvelope::WallClockMs);
        install = first.InstallId();
        session = first.SessionId();
    }
    Settings again(path);  // read back from the file
    EXPECT_EQ(again.GetInt("LevelNum", 1), 3);
    for (const char* key : AnalyticsEnvelope::InstallKeys) EXPECT_TRUE(again.HasKey(key)) << key;
    AnalyticsEnvelope second = AnalyticsEnvelope::ForRun(again, "native", std::nullopt, false,
                                                         AnalyticsEnvelope::WallClockMs);
    EXPECT_EQ(second.InstallId(), install);
    EXPECT_NE(second.SessionId(), session);
    // A repeatable run keeps the install it finds, too.
    EXPECT_EQ(
        AnalyticsEnvelope::ForRun(again, "native", 9u, true, [] { return int64_t{0}; }).InstallId(),
        install);

    const int64_t now = AnalyticsEnvelope::WallClockMs();
    EXPECT_GT(now, AnalyticsEnvelope::RepeatableEpochMs) << "milliseconds since 1970, UTC";
}

// The file sink of the package writes the lines a publisher reads, envelope and all.
TEST_F(AnalyticsEnvelopeTest, PackageWritesEnvelopedLinesToTheFileSink) {
    const fs::path path = _dir / "analytics.jsonl";
    platform::AnalyticsPackage package(
        AnalyticsEnvelope("i", "s", "native", 3u, 3u, [] { return int64_t{77}; }));
    package.AddSink(std::make_unique<platform::FileAnalytics>(path.string()));
    std::vector<std::string> seen;
    package.AddLineSink([&seen](const std::string& line) { seen.push_back(line); });
    package.LevelStarted("Level_1");
    package.LevelFinished(false, 0.0f, "Level_1", std::nullopt);

    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines, seen);
    const std::string suffix = R"("seed":3,"event":"level_started","level":"Level_1"})";
    EXPECT_EQ(lines[0].substr(lines[0].size() - suffix.size()), suffix);
    EXPECT_EQ(json::parse(lines[1])["completed"], false);
    EXPECT_NE(json::parse(lines[0])["event_id"], json::parse(lines[1])["event_id"]);
}

}  // namespace
