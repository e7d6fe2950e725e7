// Variants in one sweep (--vary), and two sweeps side by side (--compare): the values checked
// before any race, the variants' columns in the folder, shards and merge, and the report's
// figures with their intervals.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "Support.h"
#include "app/sweep/SweepFolder.h"
#include "app/sweep/SweepOptions.h"
#include "app/sweep/SweepReport.h"
#include "app/sweep/VariantReport.h"
#include "platform/os/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using app::PlayerModel;
using testing_support::ReadAll;
using testing_support::WriteAll;

const std::string StartOffset = "Level:LevelController._startOffset";
const std::string ChainMax = "Level:LevelController._chainMaxLenght";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class SweepVary : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testing_support::FreshTestFolder("snack-vary-" + std::to_string(getpid()) + "-");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the game's program; its exit code, and what it wrote on stderr.
    int RunApp(std::vector<std::string> args, std::string* errors = nullptr) {
        const fs::path err = dir / ("stderr-" + std::to_string(runs++) + ".txt");
        args.insert(args.begin(), SNACK_APP_PATH);
        std::string why;
        const int64_t pid = platform::ChildProcess::Start(args, "/dev/null", err.string(), why);
        EXPECT_GT(pid, 0) << why;
        int status = 0;
        if (waitpid(static_cast<pid_t>(pid), &status, 0) != pid) return -1;
        if (errors) *errors = ReadAll(err);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    fs::path dir;
    int runs = 0;
};

TEST(SweepVaryText, SplitsTheValuesAtTheCommasBetweenThemAndNamesWhatIsWrong) {
    struct Good {
        std::string text;
        std::vector<std::string> values;
    };
    const std::vector<Good> good = {
        {"Level:LevelController._startOffset=16,24,40", {"16", "24", "40"}},
        {"Racers/Player:CapsuleCollider._center=[0, 1, 0],[0,2,0]", {"[0, 1, 0]", "[0,2,0]"}},
        {"A:B.c=\"x,y\",\"say \\\"hi, there\\\"\",{\"k\": [1, 2]}",
         {"\"x,y\"", "\"say \\\"hi, there\\\"\"", "{\"k\": [1, 2]}"}},
        {"A:B.c.d=true", {"true"}},
    };
    for (const Good& g : good) {
        app::SweepVary vary;
        std::string error;
        ASSERT_TRUE(app::ParseVary(g.text, vary, error)) << g.text << ": " << error;
        EXPECT_EQ(vary.values, g.values) << g.text;
        EXPECT_EQ(vary.Text(), g.text);  // as sweep.txt writes it back
    }
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"Level:LevelController._startOffset=", ": no values after '='"},
        {"Level:LevelController._startOffset", ": needs OBJECT:Component.field=V1,V2,..."},
        {"Level:LevelController._startOffset=16,,24", ": an empty value"},
        {"Level:LevelController._startOffset=16,", ": an empty value"},
        {"Level:LevelController._startOffset=16,24,16", ": the value '16' is given twice"},
        {"A:B.c=[1, 2", ": a quote or bracket is left open"},
        {"A,x:B.c=1,2", ": the path may hold no comma or quote"},
    };
    for (const auto& [text, says] : bad) {
        app::SweepVary vary;
        std::string error;
        EXPECT_FALSE(app::ParseVary(text, vary, error)) << text;
        EXPECT_EQ(error, "--vary '" + text + "'" + says);
    }
    app::SweepOptions o;
    std::string error;
    EXPECT_FALSE(app::ParseSweepOptions({"snacksprint", "--sweep", "2", "--out", "d", "--vary",
                                         StartOffset + "=1,2", "--vary", StartOffset + "=3,4"},
                                        o, error));
    EXPECT_EQ(error, "--vary names " + StartOffset + " twice");
    EXPECT_FALSE(app::ParseSweepOptions(
        {"snacksprint", "--sweep", "2", "--out", "d", "--vary", StartOffset + "=1,\n2"}, o, error));
    EXPECT_EQ(error, "a --vary value must fit on one line");
    EXPECT_FALSE(app::ParseSweepOptions({"snacksprint", "--compare", "a", "--out", "d"}, o, error));
    EXPECT_EQ(error, "--compare needs two sweep folders, DIR_A and DIR_B, not 1");
    // Every combination is a variant: 1001 values twice is over the limit on races.
    std::string many;
    for (int i = 0; i < 1001; ++i) many += (i ? "," : "") + std::to_string(i);
    EXPECT_FALSE(app::ParseSweepOptions({"snacksprint", "--sweep", "1", "--out", "d", "--vary",
                                         "A:B.c=" + many, "--vary", "A:B.d=" + many},
                                        o, error));
    EXPECT_NE(error.find("with 3 player models and more than 1000000 variants is more than "
                         "1000000 races"),
              std::string::npos)
        << error;
}

// A --vary that the scene cannot take stops the sweep before any race, naming the argument.
TEST_F(SweepVary, AVaryTheSceneCannotTakeIsRefusedBeforeAnyRace) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Levels:LevelController._startOffset=16,24",
         "--vary 'Levels:LevelController._startOffset=16,24': the value '16': no object "
         "'Levels'"},
        {"Level:LevelControl._startOffset=16,24", "has no component 'LevelControl'"},
        {"Level:LevelController._startOfset=16,24", "_startOfset"},
        {"Level:LevelController._startOffset=16,far",
         "--vary 'Level:LevelController._startOffset=16,far': the value 'far': object 'Level', "
         "component 'LevelController', field '_startOffset': expected a number"},
        {"Level:LevelController._startOffset=",
         "--vary 'Level:LevelController._startOffset=': "
         "no values after '='"},
        // Each value fits alone; together they leave the chains' longest below their shortest.
        {"Level:LevelController._chainMinLenght=3,9", "the variant 9 of "},
    };
    for (const auto& [vary, says] : cases) {
        const fs::path out = dir / "out";
        std::string errors;
        EXPECT_EQ(
            RunApp({"--sweep", "2", "--players", "idle", "--vary", vary, "--out", out.string()},
                   &errors),
            2)
            << vary;
        EXPECT_NE(errors.find(says), std::string::npos) << errors;
        EXPECT_FALSE(fs::exists(out)) << vary;  // no race, no folder
    }
}

// Two fields of two values each: four variants of the same seeds, their values as columns,
// the scene's own value the baseline where the list names it; three shards merged give the
// folder of one run, byte for byte.
TEST_F(SweepVary, VariantsAreColumnsOfRacesCsvAndShardsMergeIntoTheWholeRun) {
    const std::vector<std::string> sweep = {"--sweep",   "3",
                                            "--players", "idle,autoplay",
                                            "--jobs",    "4",
                                            "--vary",    StartOffset + "=40,16",
                                            "--vary",    ChainMax + "=6,4"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = sweep;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    const fs::path whole = dir / "whole";
    ASSERT_EQ(RunApp(with({"--out", whole.string()})), 0);
    std::vector<std::string> shards;
    for (int i = 1; i <= 3; ++i) {
        const fs::path shard = dir / ("shard" + std::to_string(i));
        ASSERT_EQ(RunApp(with({"--shard", std::to_string(i) + "/3", "--out", shard.string()})), 0);
        shards.push_back(shard.string());
    }
    std::vector<std::string> merge = {"--merge"};
    merge.insert(merge.end(), shards.rbegin(), shards.rend());
    merge.insert(merge.end(), {"--out", (dir / "merged").string()});
    std::string errors;
    ASSERT_EQ(RunApp(merge, &errors), 0) << errors;
    for (const char* name : {"races.csv", "sizes.csv", "sweep.txt", "report.html"})
        EXPECT_EQ(ReadAll(dir / "merged" / name), ReadAll(whole / name)) << name;

    EXPECT_EQ(ReadAll(whole / "sweep.txt"),
              "seeds=3\nplayers=autoplay,idle\nscene=\nshard=1/1\nvary=" + StartOffset +
                  "=40,16\nbaseline=16\nvary=" + ChainMax + "=6,4\nbaseline=6\n");
    const std::vector<std::string> rows = Lines(ReadAll(whole / "races.csv"));
    ASSERT_EQ(rows.size(), 1u + 3 * 4 * 2);
    EXPECT_EQ(rows[0], "seed,player," + StartOffset + "," + ChainMax +
                           ",outcome,place,seconds,finalSize,arcsFired,rows,playerBites,"
                           "allBursts,lostZ,finishZ,note");
    // Seed by seed, the variants in order (the first --vary changing slowest), each played by
    // every model.
    const std::vector<std::string> keys = {
        "1,autoplay,40,6,", "1,idle,40,6,",     "1,autoplay,40,4,",
        "1,idle,40,4,",     "1,autoplay,16,6,", "1,idle,16,6,",
        "1,autoplay,16,4,", "1,idle,16,4,",     "2,autoplay,40,6,"};
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(rows[1 + i].substr(0, keys[i].size()), keys[i]) << rows[1 + i];
    // The values reach the races: the start offset moves where the food rows begin, so the
    // same seed plays differently.
    EXPECT_NE(rows[1].substr(keys[0].size()), rows[5].substr(keys[4].size()));
    // The baseline variant, 16 and 6, is the one the report compares with.
    const std::string page = ReadAll(whole / "report.html");
    EXPECT_NE(page.find("<td>16 / 6 <small>(baseline)</small></td>"), std::string::npos);
}

// A value holding commas or quotes is one quoted field of races.csv, and reads back.
TEST(SweepVaryFolder, AValueWithCommasIsOneQuotedFieldAndReadsBack) {
    app::SweepSetup setup;
    setup.seeds = 1;
    setup.players = {PlayerModel::Idle};
    app::SweepVary vary;
    std::string error;
    ASSERT_TRUE(app::ParseVary("A:B.c=[0, 1, 0],\"say \\\"hi\\\"\"", vary, error)) << error;
    vary.baseline = 1;
    setup.varies = {vary};
    std::vector<app::SweepRace> races = app::ShardRaces(setup, 1, 1);
    ASSERT_EQ(races.size(), 2u);
    for (app::SweepRace& r : races) r.result.outcome = app::Outcome::Lose;
    const app::SweepFolderText text = app::SweepFolderTexts(setup, 1, 1, races);
    const std::vector<std::string> rows = Lines(text.races);
    EXPECT_EQ(rows[1].substr(0, 25), "1,idle,\"[0, 1, 0]\",lose,,");
    EXPECT_EQ(rows[2].substr(0, 30), "1,idle,\"\"\"say \\\"\"hi\\\"\"\"\"\",lose");
    app::SweepSetup back;
    int index = 0, count = 0;
    std::vector<app::SweepRace> read;
    ASSERT_TRUE(app::ParseSweepFolder("d", text, back, index, count, read, error)) << error;
    EXPECT_EQ(back, setup);
    EXPECT_EQ(read[1].variant, 1u);
    EXPECT_EQ(app::SweepFolderTexts(back, index, count, read).races, text.races);

    // A row of another variant, or a folder whose header lacks the columns, is refused.
    app::SweepFolderText wrong = text;
    wrong.races.replace(wrong.races.find("\"[0, 1, 0]\""), 11, "\"[0, 2, 0]\"");
    EXPECT_FALSE(app::ParseSweepFolder("d", wrong, back, index, count, read, error));
    EXPECT_NE(error.find("d/races.csv:2:1: needs the race of seed 1 and player idle and variant "
                         "[0, 1, 0] here"),
              std::string::npos)
        << error;
    wrong = text;
    wrong.races.replace(0, wrong.races.find('\n'),
                        "seed,player,outcome,place,seconds,finalSize,arcsFired,rows,playerBites,"
                        "allBursts,lostZ,finishZ,note");
    EXPECT_FALSE(app::ParseSweepFolder("d", wrong, back, index, count, read, error));
    EXPECT_NE(error.find("d/races.csv:1:1: the first line is not the races.csv header of a sweep "
                         "varying what sweep.txt says"),
              std::string::npos)
        << error;
    wrong = text;
    wrong.about.replace(wrong.about.find("baseline="), 9, "basline=");
    EXPECT_FALSE(app::ParseSweepFolder("d", wrong, back, index, count, read, error));
    EXPECT_NE(error.find("d/sweep.txt:6:1: 'basline="), std::string::npos) << error;
}

TEST(SweepVaryFigures, IntervalsAreWilsonForSharesAndNormalForMeans) {
    struct Case {
        double count, total, low, high;
    };
    // Known values of the Wilson interval at 95 %.
    for (const Case& c : std::vector<Case>{{0, 10, 0, 27.75},
                                           {5, 10, 23.66, 76.34},
                                           {10, 10, 72.25, 100},
                                           {574, 1000, 54.31, 60.43}}) {
        const app::ShareEstimate s = app::WilsonShare(c.count, c.total);
        EXPECT_NEAR(s.share, 100 * c.count / c.total, 1e-9);
        EXPECT_NEAR(s.low, c.low, 0.01) << c.count << " of " << c.total;
        EXPECT_NEAR(s.high, c.high, 0.01) << c.count << " of " << c.total;
    }
    // Mean 2, standard deviation 1, three values: 2 +- 1.96 / sqrt(3).
    const auto mean = app::MeanWithInterval({1, 2, 3});
    ASSERT_TRUE(mean);
    EXPECT_NEAR(mean->mean, 2, 1e-12);
    EXPECT_NEAR(mean->low, 2 - 1.1316, 1e-4);
    EXPECT_NEAR(mean->high, 2 + 1.1316, 1e-4);
    EXPECT_FALSE(app::MeanWithInterval({5}));
}

app::SweepRace Race(int seed, size_t variant, PlayerModel player, app::Outcome outcome,
                    double seconds) {
    app::SweepRace r;
    r.seed = seed;
    r.variant = variant;
    r.player = player;
    r.result.outcome = outcome;
    r.result.seconds = seconds;
    r.result.finishZ = 300;
    if (outcome == app::Outcome::Win) r.result.place = 2;
    if (outcome == app::Outcome::Lose) r.result.lostZ = 100 + seed;
    return r;
}

// Twenty seeds of three values: the baseline (the middle one) wins half its races, the first
// value every race, the last value half again. Only the first is marked, above.
TEST(SweepVaryReport, MarksTheVariantBeyondTheBaselinesIntervalAndListsTheWorstRaces) {
    app::SweepSetup setup;
    setup.seeds = 20;
    setup.players = {PlayerModel::Idle};
    std::string error;
    setup.varies.resize(1);
    ASSERT_TRUE(app::ParseVary(StartOffset + "=8,16,24", setup.varies[0], error));
    setup.varies[0].baseline = 1;
    std::vector<app::SweepRace> races;
    for (int seed = 1; seed <= 20; ++seed)
        for (size_t v = 0; v < 3; ++v) {
            const bool wins = v == 0 || seed % 2 == 0;
            races.push_back(Race(seed, v, PlayerModel::Idle,
                                 wins ? app::Outcome::Win : app::Outcome::Lose, 30 + seed));
        }
    const std::string page = app::SweepReportPage(setup, races);
    const size_t side = page.find("<h2>Variants side by side</h2>");
    ASSERT_NE(side, std::string::npos);
    const std::string table = page.substr(side, page.find("</table>", side) - side);
    // 20 of 20 is above 50 % (29.9 to 70.1), the baseline's interval; 10 of 20 is within it.
    EXPECT_NE(table.find("<td class=\"diff\"><b>\u25b2</b> 100.0%<br><small>83.9&ndash;100.0"),
              std::string::npos)
        << table;
    EXPECT_NE(table.find("<td>50.0%<br><small>29.9&ndash;70.1</small></td>"), std::string::npos);
    // The last value, 10 of 20 again, is marked nowhere.
    const size_t last = table.find("<td>24</td>");
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(table.find("diff", last), std::string::npos) << table.substr(last);
    // Losses mirror wins: the first value's 0 % is below the baseline's.
    EXPECT_NE(table.find("<td class=\"diff\"><b>\u25bc</b> 0.0%"), std::string::npos) << table;
    // A plot per figure, the values on the x axis.
    EXPECT_NE(page.find("aria-label=\"win against the variant\""), std::string::npos);
    EXPECT_NE(page.find(">" + StartOffset + "</text>"), std::string::npos);

    const size_t worst = page.find("<h2>The races that ended worst</h2>");
    ASSERT_NE(worst, std::string::npos);
    const std::string list = page.substr(worst);
    // The longest race is seed 20's; the loss nearest the finish seed 19's (lost at z 119); no
    // model came first on any level here.
    EXPECT_NE(list.find("<td>longest</td><td>20</td><td>idle</td><td>8</td>"), std::string::npos);
    EXPECT_NE(list.find("<td>lost nearest the finish</td><td>19</td><td>idle</td><td>16</td>"),
              std::string::npos);
    EXPECT_NE(list.find("60 levels (seed and variant) where no player model came first"),
              std::string::npos);
    // Played again in the window: no --headless, the variant's value as a --set.
    EXPECT_NE(list.find("<code>snacksprint --seed 20 --player idle --levels 1 --set "
                        "&#39;Level:LevelController._startOffset=8&#39;</code>"),
              std::string::npos);
}

// --compare reads two whole sweeps' folders and refuses those that do not match.
TEST_F(SweepVary, CompareRefusesFoldersOfOtherSeedsOrModelsAndPutsTwoSweepsSideBySide) {
    auto write = [&](const std::string& name, int seeds, std::vector<PlayerModel> players,
                     int shard, int shards, app::Outcome outcome) {
        app::SweepSetup setup;
        setup.seeds = seeds;
        setup.players = players;
        std::vector<app::SweepRace> races = app::ShardRaces(setup, shard, shards);
        for (app::SweepRace& r : races) r = Race(r.seed, 0, r.player, outcome, 40);
        std::string error;
        EXPECT_TRUE(
            app::WriteSweepFolder((dir / name).string(), setup, shard, shards, races, error))
            << error;
        return (dir / name).string();
    };
    const std::string a = write("a", 20, {PlayerModel::Idle}, 1, 1, app::Outcome::Lose);
    const std::string b = write("b", 20, {PlayerModel::Idle}, 1, 1, app::Outcome::Win);
    const std::string fewer = write("fewer", 10, {PlayerModel::Autoplay}, 1, 1, app::Outcome::Win);
    const std::string part = write("part", 20, {PlayerModel::Idle}, 1, 2, app::Outcome::Win);
    const fs::path out = dir / "out";
    struct Case {
        std::string other, says;
    };
    for (const Case& c : std::vector<Case>{
             {fewer,
              "--compare needs two sweeps of the same seeds and player models: seeds 1..20 "
              "in " +
                  a + ", 1..10 in " + fewer + "; player models idle in " + a + ", autoplay in " +
                  fewer},
             {part, part + ": shard 1/2 of a sweep; --merge its shards first"},
             {(dir / "none").string(), (dir / "none").string() + "/sweep.txt"}}) {
        std::string errors;
        EXPECT_EQ(RunApp({"--compare", a, c.other, "--out", out.string()}, &errors), 2);
        EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
        EXPECT_FALSE(fs::exists(out / "report.html"));
    }
    std::string errors;
    ASSERT_EQ(RunApp({"--compare", a, b, "--out", out.string()}, &errors), 0) << errors;
    const std::string page = ReadAll(out / "report.html");
    const size_t side = page.find("<h2>Variants side by side</h2>");
    ASSERT_NE(side, std::string::npos);
    EXPECT_NE(page.find("<td>" + a + " <small>(baseline)</small></td>", side), std::string::npos);
    EXPECT_NE(
        page.find("<td>" + b + "</td><td>20</td><td class=\"diff\"><b>\u25b2</b> 100.0%", side),
        std::string::npos)
        << page.substr(side, 3000);
}

}  // namespace
