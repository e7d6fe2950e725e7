// The balance sweep: the program plays its races in child processes, the folder it writes, the
// joining of shards, and the report page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "Support.h"
#include "app/GameComponents.h"
#include "app/GameRunner.h"
#include "app/Sweep.h"
#include "platform/core/Log.h"
#include "platform/os/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using app::PlayerModel;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class Sweep : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two runs of the test program at the same time out of each other's
        // folder; FreshTestFolder adds the test's name after the last dash.
        dir = testing_support::FreshTestFolder("snack-sweep-" + std::to_string(getpid()) + "-");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the game's program with these arguments; its exit code, and what it wrote on stderr.
    int RunApp(std::vector<std::string> args, std::string* errors = nullptr) {
        args.insert(args.begin(), SNACK_APP_PATH);
        std::string why;
        // The counter gives every call its own file, stderr-0.txt and then stderr-1.txt, so a
        // later run in the same test cannot overwrite an earlier one's messages.
        const fs::path err = dir / ("stderr-" + std::to_string(runs++) + ".txt");
        const int64_t pid = platform::ChildProcess::Start(args, "/dev/null", err.string(), why);
        EXPECT_GT(pid, 0) << why;
        platform::ChildExit exit;
        // Exits of other children are passed over; the loop stops at this pid, or when WaitForAny
        // returns false.
        while (platform::ChildProcess::WaitForAny(exit) && exit.pid != pid) {
        }
        if (errors) *errors = ReadAll(err);
        // A child that did not exit by itself gives 128 plus its code, as shells do: 9 becomes
        // 137, which cannot pass for the 0 or 2 the tests expect.
        return exit.exited ? exit.code : 128 + exit.code;
    }

    fs::path dir;
    int runs = 0;
};

// The same 120 races are played once whole and once as two shards that are then merged; equal
// files show that the split leaves no mark on the results.
TEST_F(Sweep, FortySeedsTimesThreePlayersAndTwoShardsMergedGiveTheSameFolder) {
    const fs::path whole = dir / "whole";
    ASSERT_EQ(RunApp({"--sweep", "40", "--jobs", "4", "--out", whole.string()}), 0);

    const std::vector<std::string> rows = Lines(ReadAll(whole / "races.csv"));
    ASSERT_EQ(rows.size(), 121u);
    EXPECT_EQ(rows[0],
              "seed,player,outcome,place,seconds,finalSize,arcsFired,rows,playerBites,allBursts,lostZ,"
              "finishZ,note");
    std::set<std::string> keys;
    for (size_t i = 1; i < rows.size(); ++i) {
        // The key is the text before the second comma: the inner find gives the first comma, and
        // the outer one searches from just after it. For a row starting 1,autoplay,win the key is
        // 1,autoplay.
        const std::string key = rows[i].substr(0, rows[i].find(',', rows[i].find(',') + 1));
        keys.insert(key);
        // Four characters after the key's comma are enough: win brings its own comma along, and
        // lose fills all four. Any other outcome fails here, so every race must have been won or
        // lost.
        const std::string outcome = rows[i].substr(key.size() + 1, 4);
        EXPECT_TRUE(outcome == "win," || outcome == "lose") << rows[i];
    }
    EXPECT_EQ(keys.size(), 120u);
    EXPECT_TRUE(keys.count("1,autoplay") && keys.count("40,idle") && keys.count("17,careless"));
    // Ordered by seed, then autoplay, idle, careless.
    EXPECT_EQ(rows[1].substr(0, 11), "1,autoplay,");
    EXPECT_EQ(rows[2].substr(0, 7), "1,idle,");
    EXPECT_EQ(rows[3].substr(0, 11), "1,careless,");

    const std::string report = ReadAll(whole / "report.html");
    for (const char* title : {"Outcomes", "Places", "Race times", "Final sizes", "Arcs lit",
                              "Where levels are lost", "The common size along the track",
                              "Races that did not end", "Scene values set for this sweep"})
        EXPECT_NE(report.find(std::string("<h2>") + title + "</h2>"), std::string::npos) << title;
    size_t plots = 0;
    for (size_t at = report.find("<svg"); at != std::string::npos; at = report.find("<svg", at + 1))
        ++plots;
    EXPECT_EQ(plots, 7u);
    EXPECT_NE(report.find("<polygon"), std::string::npos);  // the 10-90 % band
    EXPECT_EQ(report.find("http"), std::string::npos);      // nothing loaded from outside
    EXPECT_EQ(report.find("<script"), std::string::npos);

    const fs::path first = dir / "first", second = dir / "second", merged = dir / "merged";
    ASSERT_EQ(RunApp({"--sweep", "40", "--shard", "1/2", "--jobs", "4", "--out", first.string()}),
              0);
    // The options stand in another order than for the first shard, and the merge below gets the
    // second folder first; neither may change the merged files.
    ASSERT_EQ(RunApp({"--sweep", "40", "--jobs", "4", "--out", second.string(), "--shard", "2/2"}),
              0);
    EXPECT_EQ(Lines(ReadAll(first / "races.csv")).size(), 61u);
    ASSERT_EQ(RunApp({"--merge", second.string(), first.string(), "--out", merged.string()}), 0);
    for (const char* file : {"races.csv", "sizes.csv", "sweep.txt", "report.html"})
        EXPECT_EQ(ReadAll(merged / file), ReadAll(whole / file)) << file;
}

// Ties the sweep to normal play: seed 3 is raced once by the sweep's program and once here through
// GameRunner, and both must give the same numbers.
TEST_F(Sweep, AnAutoplayRowIsThePlainHeadlessRaceWithThatSeed) {
    ASSERT_EQ(RunApp({"--sweep", "3", "--players", "autoplay", "--out", dir.string()}), 0);
    const std::vector<std::string> rows = Lines(ReadAll(dir / "races.csv"));
    ASSERT_EQ(rows.size(), 4u);

    app::RegisterGameComponents();
    platform::SetLogSink({});
    app::RunOptions options;
    options.scenePath = SNACK_ASSETS_DIR "/scenes/level.json";
    options.headless = options.autoplay = options.quiet = true;
    options.seed = 3;
    options.dataDir = (dir / "plain").string();
    app::GameRunner runner(options);
    testing::internal::CaptureStdout();
    ASSERT_EQ(runner.Run(), 0);
    testing::internal::GetCapturedStdout();
    platform::ResetLogSink();
    const app::LevelSummary& s = runner.Summaries().at(0);
    // Rebuilds the row up to allBursts in the header's column order, with an empty place when the
    // race gave none. The closing comma matters for the prefix comparison: without it, 1 burst
    // would also match a row that says 12.
    const std::string expected = std::string("3,autoplay,") + app::OutcomeName(s.outcome) + "," +
                                 (s.place ? std::to_string(*s.place) : "") + "," +
                                 app::FixedText(s.seconds, 4) + "," +
                                 app::FixedText(s.finalSize, 4) + "," +
                                 std::to_string(s.arcsFired) + "," + std::to_string(s.rows) + "," +
                                 std::to_string(s.playerBites) + "," + std::to_string(s.allBursts) + ",";
    EXPECT_EQ(rows[3].substr(0, expected.size()), expected);
}

TEST_F(Sweep, MergeRefusesFoldersThatDoNotMakeOneSweep) {
    // Two seeds and one player make two races, one for each shard. The extra arguments come last,
    // which lets the sweep named other replace the player list given before them.
    auto sweep = [&](const std::string& name, std::vector<std::string> extra) {
        std::vector<std::string> args = {"--sweep", "2", "--players", "idle",
                                         "--jobs",  "2", "--out",     (dir / name).string()};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_EQ(RunApp(args), 0) << name;
    };
    sweep("a", {"--shard", "1/2"});
    sweep("b", {"--shard", "2/2"});
    sweep("other", {"--shard", "2/2", "--players", "idle,careless"});
    sweep("cut", {"--shard", "2/2"});
    {
        // Keeps the header with its newline and drops the rows, so the folder still presents
        // itself as shard 2/2 but holds 0 races.
        const std::string csv = ReadAll(dir / "cut" / "races.csv");
        std::ofstream((dir / "cut" / "races.csv"), std::ios::binary | std::ios::trunc)
            << csv.substr(0, csv.find('\n') + 1);
    }
    struct Case {
        std::vector<std::string> folders;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"a"}, "shard 2 of 2 missing"},
        {{"a", "a"}, "given twice"},
        {{"a", "other"}, "a shard of another sweep"},
        {{"a", "cut"}, "holds 0 races, not the 1 races of shard 2/2"},
        {{"a", "nowhere"}, "cannot read the file"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--merge"};
        for (const std::string& f : c.folders) args.push_back((dir / f).string());
        args.push_back("--out");
        args.push_back((dir / "merged").string());
        std::string errors;
        EXPECT_EQ(RunApp(args, &errors), 2) << c.says;
        EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
        // A refused merge must leave no table. The cases share one target folder, so a table
        // written by one of them would fail the later ones too.
        EXPECT_FALSE(fs::exists(dir / "merged" / "races.csv")) << c.says;
    }
}

// The sweep's own options are in order; it is a race that refuses the missing scene file. Its
// message must reach the sweep's stderr, and neither races.csv nor races-in-progress may stay
// behind.
TEST_F(Sweep, ARaceThatRefusesItsArgumentsStopsTheSweep) {
    std::string errors;
    EXPECT_EQ(
        RunApp({"--sweep", "3", "--out", dir.string(), (dir / "missing.json").string()}, &errors),
        2);
    EXPECT_NE(errors.find("refused its arguments"), std::string::npos) << errors;
    EXPECT_NE(errors.find("missing.json"), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(dir / "races.csv"));
    EXPECT_FALSE(fs::exists(dir / "races-in-progress"));
}

TEST_F(Sweep, AnOutFolderThatCannotBeMadeIsRefused) {
    // A plain file where a parent folder is needed makes the creation fail for every user, which
    // taking away write permission would not do for root.
    std::ofstream(dir / "file") << "not a folder";
    std::string errors;
    EXPECT_EQ(RunApp({"--sweep", "1", "--out", (dir / "file" / "sweep").string()}, &errors), 2);
    EXPECT_NE(errors.find("cannot create the folder"), std::string::npos) << errors;
}

TEST(SweepOptions, ReadsTheSweepAndTheMergeAndNamesWhatIsWrong) {
    auto parse = [](std::vector<std::string> args, app::SweepOptions& o, std::string& error) {
        args.insert(args.begin(), "snacksprint");
        return app::ParseSweepOptions(args, o, error);
    };
    app::SweepOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--sweep", "50", "--players", "careless,autoplay", "--jobs", "3", "--shard",
                       "2/5", "--set", "Level:A.b=1", "--out", "d", "--set", "X:Y.z=2", "s.json"},
                      o, error))
        << error;
    EXPECT_TRUE(o.sweep);
    EXPECT_EQ(o.setup.seeds, 50);
    // The players were given as careless,autoplay but come out with autoplay first, so the order
    // typed does not matter.
    EXPECT_EQ(o.setup.players,
              (std::vector<PlayerModel>{PlayerModel::Autoplay, PlayerModel::Careless}));
    EXPECT_EQ(o.jobs, 3);
    EXPECT_EQ(o.shardIndex, 2);
    EXPECT_EQ(o.shardCount, 5);
    EXPECT_EQ(o.setup.sets, (std::vector<std::string>{"Level:A.b=1", "X:Y.z=2"}));
    EXPECT_EQ(o.setup.scenePath, "s.json");
    EXPECT_EQ(o.outDir, "d");

    // The same o is used again on purpose: it held two players and 3 jobs, so finding three
    // players and 0 jobs shows that each parse starts from the defaults.
    ASSERT_TRUE(parse({"--sweep", "4", "--out", "d"}, o, error)) << error;
    EXPECT_EQ(o.setup.players.size(), 3u);
    EXPECT_EQ(o.jobs, 0);

    ASSERT_TRUE(parse({"--merge", "a", "b", "--out", "m"}, o, error)) << error;
    EXPECT_TRUE(o.merge);
    EXPECT_EQ(o.mergeDirs, (std::vector<std::string>{"a", "b"}));

    // Without --sweep or --merge the parse succeeds and leaves both flags off, although --seed is
    // refused beside --sweep below. The merge flag set by the previous parse must be gone too.
    ASSERT_TRUE(parse({"--headless", "--seed", "3"}, o, error));
    EXPECT_FALSE(o.sweep || o.merge);

    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // Each text is only a part of the message. Shards count from 1 to K, so both 0/2 and 3/2 are
    // out of range, and a lone 2 lacks its K.
    const std::vector<Case> cases = {
        {{"--sweep", "0", "--out", "d"}, "--sweep needs a whole number of at least 1"},
        {{"--sweep", "5"}, "--sweep needs --out DIR"},
        {{"--sweep", "5", "--out", "d", "--players", "autoplay,robot"}, "not 'robot'"},
        {{"--sweep", "5", "--out", "d", "--players", "idle,idle"}, "names idle twice"},
        {{"--sweep", "5", "--out", "d", "--players", ""}, "at least one player model"},
        {{"--sweep", "5", "--out", "d", "--shard", "3/2"}, "--shard needs I/K"},
        {{"--sweep", "5", "--out", "d", "--shard", "0/2"}, "--shard needs I/K"},
        {{"--sweep", "5", "--out", "d", "--shard", "2"}, "--shard needs I/K"},
        {{"--sweep", "5", "--out", "d", "--jobs", "0"}, "--jobs needs a whole number"},
        {{"--sweep", "5", "--out", "d", "--seed", "4"}, "'--seed' cannot be used with --sweep"},
        {{"--sweep", "5", "--out", "d", "--set", "a\nb"}, "must fit on one line"},
        {{"--sweep", "5", "--out", "d", "a.json", "b.json"}, "'b.json' is one argument too many"},
        {{"--sweep", "5", "--merge", "a", "--out", "d"}, "cannot be used together"},
        {{"--merge", "--out", "d"}, "--merge needs the shard folders"},
        {{"--merge", "a", "--out", "m", "c"}, "'c' is one argument too many"},
        {{"--merge", "a", "--out", "d", "--jobs", "2"}, "'--jobs' cannot be used with --merge"},
    };
    for (const Case& c : cases) {
        // Cleared so that the message of the case before cannot satisfy the search.
        error.clear();
        EXPECT_FALSE(parse(c.args, o, error)) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << "'" << error << "' for " << c.says;
    }
}

TEST(SweepShards, EveryRaceIsInExactlyOneShard) {
    app::SweepSetup setup;
    setup.seeds = 7;
    setup.players = {PlayerModel::Autoplay, PlayerModel::Careless};
    // A multiset, since a plain set would hide a race dealt to two shards.
    std::multiset<std::pair<int, int>> seen;
    for (int i = 1; i <= 3; ++i)
        for (const app::SweepRace& r : app::ShardRaces(setup, i, 3))
            seen.insert({r.seed, static_cast<int>(r.player)});
    EXPECT_EQ(seen.size(), 14u);
    for (int seed = 1; seed <= 7; ++seed)
        for (PlayerModel p : setup.players) EXPECT_EQ(seen.count({seed, static_cast<int>(p)}), 1u);
    // There are 14 races for 20 shards: shard 5 still gets one, shard 15 gets an empty list and no
    // error.
    EXPECT_EQ(app::ShardRaces(setup, 5, 20).size(), 1u);
    EXPECT_EQ(app::ShardRaces(setup, 15, 20).size(), 0u);  // more shards than races
}

}  // namespace
