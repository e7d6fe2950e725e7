/*
 * Checks the path from collected reports to the level table: FunnelInput::AddText divides the
 * lines into events, repeats, other reports and bad lines, BuildFunnel counts the events by level,
 * and FunnelCsv prints the counts. Report, Start and Finish build the JSON lines, and FirstFile
 * and SecondFile hold one fixed set of players that two of the tests share. The FunnelRun tests go
 * through real files with RunFunnel, and the last test covers the command line alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Support.h"
#include "app/funnel/Funnel.h"
#include "app/funnel/FunnelEvents.h"
#include "app/sweep/SweepFolder.h"

namespace fs = std::filesystem;
using app::PlayerModel;

namespace {

// One report as the game sends it.
std::string Report(const std::string& id, const std::string& install, const std::string& session,
                   long long ms, const std::string& event, int level, const char* completed = "") {
    // The line is put together by hand without escaping, so the ids and event names passed in must
    // hold no quotes or backslashes.
    std::string line = "{\"event_id\":\"" + id + "\",\"time_ms\":" + std::to_string(ms) +
                       ",\"install_id\":\"" + install + "\",\"session_id\":\"" + session +
                       "\",\"version\":\"1.0\",\"platform\":\"native\",\"event\":\"" + event +
                       "\",\"level\":\"Level_" + std::to_string(level) + "\"";
    // The value is written without quotes, as a JSON true or false. Left empty, the line carries
    // neither completed nor score, as for a start.
    if (*completed) line += std::string(",\"completed\":") + completed + ",\"score\":0.0";
    return line + "}\n";
}

std::string Start(const std::string& id, const std::string& install, const std::string& session,
                  long long ms, int level) {
    return Report(id, install, session, ms, "level_started", level);
}

std::string Finish(const std::string& id, const std::string& install, const std::string& session,
                   long long ms, int level, bool won) {
    return Report(id, install, session, ms, "level_finished", level, won ? "true" : "false");
}

// Four installs. a plays on to level 3 in one session, failing level 2 once. b fails level 1
// and never comes back. c completes level 1, fails level 2, and fails it again in a second
// session (written to a second file, before the first in time order). d's only report is a
// completed level 3 whose start was lost. A repeated batch, junk and a report of another kind
// are mixed in.
std::string FirstFile() {
    return Start("e1", "a", "a1", 1000, 1) + Finish("e2", "a", "a1", 31000, 1, true) +
           Finish("e2", "a", "a1", 31000, 1, true) +  // sent twice
           Start("e3", "a", "a1", 32000, 2) + Finish("e4", "a", "a1", 52000, 2, false) +
           "this is no report\n" + Start("e5", "a", "a1", 53000, 2) +
           Finish("e6", "a", "a1", 93000, 2, true) + Start("e7", "a", "a1", 94000, 3) +
           Start("e8", "b", "b1", 0, 1) + Finish("e9", "b", "b1", 10000, 1, false) +
           Start("e10", "c", "c1", 0, 1) + Finish("e11", "c", "c1", 50000, 1, true) +
           "{\"event_id\":\"x1\",\"time_ms\":5,\"session_id\":\"s\",\"event\":\"level_started\"}"
           "\n" +
           Start("e12", "c", "c1", 51000, 2) + Finish("e13", "c", "c1", 61000, 2, false) +
           Report("e16", "d", "d1", 4000, "app_opened", 1) + "\n" +
           Finish("e17", "d", "d1", 5000, 3, true) + Start("x2", "d", "d1", 6000, 0);
}

std::string SecondFile() {
    return Start("e14", "c", "c2", 1000000, 2) + Finish("e15", "c", "c2", 1015000, 2, false);
}

}  // namespace

TEST(Funnel, CountsEachLevelFromTheReports) {
    app::FunnelInput input;
    input.AddText("first.ndjson", FirstFile());
    input.AddText("second.ndjson", SecondFile());
    // The first file gives 14 events and the second 2. The repeated e2, the app_opened report, the
    // three bad lines and the empty line are not among them.
    EXPECT_EQ(input.events.size(), 16u);
    EXPECT_EQ(input.duplicates, 1u);
    EXPECT_EQ(input.otherEvents, 1u);
    ASSERT_EQ(input.badLineCount, 3u);
    EXPECT_EQ(input.badLines[0].file, "first.ndjson");
    EXPECT_EQ(input.badLines[0].line, 6u);
    EXPECT_EQ(input.badLines[0].why, "not JSON");
    EXPECT_EQ(input.badLines[1].line, 14u);
    EXPECT_EQ(input.badLines[1].why, "no \"install_id\"");
    EXPECT_EQ(input.badLines[2].line, 20u);
    EXPECT_EQ(input.badLines[2].why, "\"level\" is not Level_n");

    const app::Funnel funnel = app::BuildFunnel(input.events);
    EXPECT_EQ(funnel.installs, 4u);
    EXPECT_EQ(funnel.sessions, 5u);
    // On level 1 the finish times are 10, 30 and 50 seconds: the median is 30, and the 90 % point
    // lies 1.8 steps up the sorted list, at 30 + 0.8 * 20 = 46. One session of five, b1, ends
    // there, a share of 0.2. On level 3, a starts without finishing and d finishes without a
    // start, so one install counts as started, one as completed, and no time can be measured.
    EXPECT_EQ(app::FunnelCsv(funnel),
              "level,installs_started,installs_completed,installs_gone_after_failing,attempts,"
              "completions,failures,attempts_per_completion,win_rate,median_seconds_to_finish,"
              "p90_seconds_to_finish,sessions_ending,sessions_ending_share\n"
              "1,3,2,1,3,2,1,1.500,0.6667,30.000,46.000,1,0.2000\n"
              "2,2,1,1,4,1,3,4.000,0.2500,17.500,34.000,2,0.4000\n"
              "3,1,1,0,1,1,0,1.000,1.0000,,,2,0.4000\n");
}

// Start and finish share the time 7, so only the reading order tells which came first. With the
// finish ahead of its start there would be no pair to time, and the 0.0 seconds would be missing.
TEST(Funnel, ReportsOfTheSameMillisecondKeepTheOrderTheyWereRead) {
    app::FunnelInput input;
    input.AddText("f", Start("1", "a", "s", 7, 1) + Finish("2", "a", "s", 7, 1, false));
    const app::Funnel funnel = app::BuildFunnel(input.events);
    ASSERT_EQ(funnel.levels.size(), 1u);
    EXPECT_EQ(funnel.levels[0].installsGone, 1u);
    EXPECT_EQ(funnel.levels[0].secondsToFinish, std::vector<double>{0.0});
}

class FunnelRun : public ::testing::Test {
protected:
    // Made while the fixture is constructed, when the running test is already known. It stays
    // after the test, until the next run empties it.
    fs::path dir = testing_support::FreshTestFolder("snacksprint-funnel-");
};

TEST_F(FunnelRun, WritesTheTableAndThePageWithTheSweepsWinRatesBeside) {
    testing_support::WriteAll(dir / "first.ndjson", FirstFile());
    testing_support::WriteAll(dir / "second.ndjson", SecondFile());
    // A sweep of two seeds: autoplay wins both, idle loses one.
    app::SweepSetup setup;
    setup.seeds = 2;
    setup.players = {PlayerModel::Autoplay, PlayerModel::Idle};
    // Shard 1 of 1 is the whole sweep: two seeds times two players, so four races.
    std::vector<app::SweepRace> races = app::ShardRaces(setup, 1, 1);
    for (app::SweepRace& race : races) {
        const bool lost = race.player == PlayerModel::Idle && race.seed == 2;
        race.result.outcome = lost ? app::Outcome::Lose : app::Outcome::Win;
        if (!lost) race.result.place = 1;
        race.result.seconds = 30;
        race.result.finalSize = 2;
        race.result.finishZ = 300;
        race.result.sizes = {1};
    }
    std::string error;
    ASSERT_TRUE(app::WriteSweepFolder((dir / "sweep").string(), setup, 1, 1, races, error))
        << error;

    app::FunnelOptions options;
    options.funnel = true;
    options.files = {(dir / "first.ndjson").string(), (dir / "second.ndjson").string()};
    options.outDir = (dir / "out").string();
    options.sweepDir = (dir / "sweep").string();
    ASSERT_TRUE(app::RunFunnel(options).empty());
    const std::string csv = testing_support::ReadAll(dir / "out" / "funnel.csv");
    EXPECT_NE(csv.find(",simulated_win_rate_autoplay,simulated_win_rate_idle\n"), std::string::npos)
        << csv;
    // The last two columns are the sweep's win rates: autoplay won 2 of 2 and idle 1 of 2. They
    // belong to the sweep as a whole, so the level 2 row ends in the same two numbers.
    EXPECT_NE(csv.find("\n1,3,2,1,3,2,1,1.500,0.6667,30.000,46.000,1,0.2000,1.0000,0.5000\n"),
              std::string::npos)
        << csv;
    EXPECT_NE(csv.find("\n2,2,1,1,4,1,3,4.000,0.2500,17.500,34.000,2,0.4000,1.0000,0.5000\n"),
              std::string::npos)
        << csv;
    const std::string page = testing_support::ReadAll(dir / "out" / "report.html");
    EXPECT_NE(page.find("16 level reports of 4 installs in 5 sessions"), std::string::npos);
    EXPECT_NE(page.find("sweep, idle"), std::string::npos);
    EXPECT_NE(page.find("<code>" + (dir / "first.ndjson").string() + "</code></td><td>14</td>"),
              std::string::npos);
}

TEST_F(FunnelRun, AFileThatCannotBeReadIsRefusedByName) {
    const std::string missing = (dir / "none.ndjson").string();
    app::FunnelOptions options;
    options.files = {missing};
    options.outDir = (dir / "out").string();
    const app::AppErrors errors = app::RunFunnel(options);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].kind, app::ErrorKind::Refused);
    EXPECT_NE(errors[0].message.find(missing), std::string::npos) << errors[0].message;
    // Not even the folder may exist after the refusal, so the files must be read before any output
    // is created.
    EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST(FunnelOptions, ReadsTheFilesAndNamesWhatIsWrong) {
    auto parse = [](std::vector<std::string> args, app::FunnelOptions& o, std::string& error) {
        args.insert(args.begin(), "snacksprint");
        return app::ParseFunnelOptions(args, o, error);
    };
    app::FunnelOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--funnel", "a", "b", "--out", "d", "--sweep-dir", "s"}, o, error));
    EXPECT_EQ(o.files, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(o.outDir, "d");
    EXPECT_EQ(o.sweepDir, "s");
    ASSERT_TRUE(parse({"--seed", "3"}, o, error));
    EXPECT_FALSE(o.funnel);

    // The file list runs from --funnel to the next option: with --out directly behind it the list
    // is empty, and b after --out d no longer belongs to it.
    const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
        {{"--funnel", "--out", "d"}, "--funnel needs the files of collected reports"},
        {{"--funnel", "a"}, "--funnel needs --out DIR"},
        {{"--funnel", "a", "--out"}, "--out needs a value"},
        {{"--funnel", "a", "--out", "d", "b"}, "'b' is one argument too many"},
        {{"--funnel", "a", "--seed", "1", "--out", "d"}, "'--seed' cannot be used with --funnel"},
    };
    for (const auto& [args, says] : bad) {
        EXPECT_FALSE(parse(args, o, error)) << says;
        EXPECT_EQ(error, says);
    }
}
