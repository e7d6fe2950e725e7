// The balance sweep: the program plays its races in child processes, the folder it writes, the
// joining of shards, and the report page.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "Support.h"
#include "app/hosts/ExitCode.h"
#include "app/runner/GameComponents.h"
#include "app/runner/GameRunner.h"
#include "app/sweep/Sweep.h"
#include "platform/core/Log.h"
#include "platform/os/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using app::PlayerModel;
using testing_support::ReadAll;
using testing_support::WriteAll;

// The processes still running whose command line names this text.
std::vector<int> ProcessesNaming(const std::string& text) {
    std::vector<int> found;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Only a name made wholly of digits is a process id; /proc also holds entries such as
        // "self" and "meminfo", which would make std::stoi throw.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string command = ReadAll(entry.path() / "cmdline");  // empty once it has ended
        // The kernel ends each argument in cmdline with a zero byte. With spaces in their place, a
        // text that spans two arguments can be found too.
        std::replace(command.begin(), command.end(), '\0', ' ');
        if (command.find(text) != std::string::npos) found.push_back(std::stoi(name));
    }
    return found;
}

// Polls until the condition holds or the seconds pass; whether it held.
bool Eventually(const std::function<bool()>& condition, double seconds) {
    // A steady clock, so a change of the system time neither shortens nor stretches the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the deadline, so it runs at least once even with zero
    // seconds, and a check that comes true during the last sleep still counts.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Splits at newlines and drops them. A newline at the very end adds no empty line, so "a\nb\n"
// gives two entries, and a CSV file's line count is its header plus one for each race.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Gives each test a folder of its own and the means to run the real program in it. RunApp is
// StartApp followed by Wait; a test that needs the program to run alongside it calls those two
// itself, and must pass the process id to Wait to collect the child.
class Sweep : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test programs that run at the same time out of each
        // other's folders.
        dir = testing_support::FreshTestFolder("snack-sweep-" + std::to_string(getpid()) + "-");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the game's program with these arguments; its exit code, and what it wrote on stderr.
    int RunApp(std::vector<std::string> args, std::string* errors = nullptr) {
        // The counter gives every run its own stderr file, so a later run in the same test cannot
        // overwrite or mix with what an earlier one wrote.
        const fs::path err = dir / ("stderr-" + std::to_string(runs++) + ".txt");
        const int code = Wait(StartApp(std::move(args), err));
        if (errors) *errors = ReadAll(err);
        return code;
    }
    // Starts the program without waiting for it: stdout is thrown away and stderr goes to the
    // given file. A failed start is reported with EXPECT, because ASSERT returns without a value
    // and cannot be used in a function that returns one.
    int64_t StartApp(std::vector<std::string> args, const fs::path& err) {
        args.insert(args.begin(), SNACK_APP_PATH);
        std::string why;
        const int64_t pid = platform::ChildProcess::Start(args, "/dev/null", err.string(), why);
        EXPECT_GT(pid, 0) << why;
        return pid;
    }
    // Blocks until the child ends and folds both kinds of ending into one number, as a shell does:
    // the exit code itself, or 128 plus the signal, so a child ended by SIGKILL (9) gives 137. A
    // failed waitpid gives -1, which no exit code can equal.
    static int Wait(int64_t pid) {
        int status = 0;
        if (waitpid(static_cast<pid_t>(pid), &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // The game's level with its finish line moved out of reach: each race plays 600 s.
    fs::path EndlessLevel() {
        nlohmann::json scene =
            nlohmann::json::parse(ReadAll(SNACK_ASSETS_DIR "/scenes/level.json"));
        // Only the third coordinate of the object named "Finish" changes; the rest of the scene
        // stays as the game has it, so the races run real levels that just do not reach their end.
        for (nlohmann::json& object : scene["objects"])
            if (object["name"] == "Finish") object["position"][2] = 30000.0;
        const fs::path path = dir / "endless.json";
        WriteAll(path, scene.dump());
        return path;
    }

    // Made in SetUp and removed with all its contents in TearDown, so whatever a test writes below
    // it needs no cleaning up.
    fs::path dir;
    int runs = 0;
};

// Plays the same 120 races twice, once in one go and once as two shards, and wants the merged
// folder equal to the whole one byte for byte. That holds only if no output file depends on the
// number of jobs, the order in which races finish or the way they were split.
TEST_F(Sweep, FortySeedsTimesThreePlayersAndTwoShardsMergedGiveTheSameFolder) {
    const fs::path whole = dir / "whole";
    ASSERT_EQ(RunApp({"--sweep", "40", "--jobs", "4", "--out", whole.string()}), 0);

    const std::vector<std::string> rows = Lines(ReadAll(whole / "races.csv"));
    // 40 seeds times 3 players are 120 races, and the header makes 121 lines.
    ASSERT_EQ(rows.size(), 121u);
    EXPECT_EQ(
        rows[0],
        "seed,player,outcome,place,seconds,finalSize,arcsFired,rows,playerBites,allBursts,lostZ,"
        "finishZ,note");
    std::set<std::string> keys;
    for (size_t i = 1; i < rows.size(); ++i) {
        // The key runs up to the second comma: the inner find gives the first comma and the outer
        // one starts just past it. A row "17,careless,win,..." gives "17,careless".
        const std::string key = rows[i].substr(0, rows[i].find(',', rows[i].find(',') + 1));
        keys.insert(key);
        // Four characters from just after the key's comma: "win" is taken with its own comma, so a
        // longer word starting with "win" would not pass, while "lose" fills all four. Crashed,
        // failed and unfinished races are thereby ruled out.
        const std::string outcome = rows[i].substr(key.size() + 1, 4);
        EXPECT_TRUE(outcome == "win," || outcome == "lose") << rows[i];
    }
    // The set drops repeats, so 120 keys from 120 rows mean that no race was played or listed
    // twice.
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
    ASSERT_EQ(RunApp({"--sweep", "40", "--jobs", "4", "--out", second.string(), "--shard", "2/2"}),
              0);
    // Half of the 120 races and the header: 60 + 1.
    EXPECT_EQ(Lines(ReadAll(first / "races.csv")).size(), 61u);
    // The shards are named in reverse on purpose: the merged rows must follow seed and player, not
    // the order of the folders on the command line.
    ASSERT_EQ(RunApp({"--merge", second.string(), first.string(), "--out", merged.string()}), 0);
    for (const char* file : {"races.csv", "sizes.csv", "sweep.txt", "report.html"})
        EXPECT_EQ(ReadAll(merged / file), ReadAll(whole / file)) << file;
}

// Ties the sweep to the game itself: seed 3 is played once by a sweep and once by a GameRunner
// inside this process, and the row must carry the runner's own numbers.
TEST_F(Sweep, AnAutoplayRowIsThePlainHeadlessRaceWithThatSeed) {
    ASSERT_EQ(RunApp({"--sweep", "3", "--players", "autoplay", "--out", dir.string()}), 0);
    const std::vector<std::string> rows = Lines(ReadAll(dir / "races.csv"));
    ASSERT_EQ(rows.size(), 4u);

    app::RegisterGameComponents();
    // An empty sink keeps the race's log lines out of the test output. The sink is shared by the
    // whole process, so it is put back once the race is over.
    platform::SetLogSink({});
    app::RunOptions options;
    options.scenePath = SNACK_ASSETS_DIR "/scenes/level.json";
    options.headless = options.autoplay = options.quiet = true;
    options.seed = 3;
    // A folder apart from the sweep's files, which lie directly in dir.
    options.dataDir = (dir / "plain").string();
    app::GameRunner runner(options);
    testing::internal::CaptureStdout();
    ASSERT_EQ(app::ReportErrors(runner.Run()), 0);
    testing::internal::GetCapturedStdout();
    platform::ResetLogSink();
    const app::RaceResult& s = runner.Summaries().at(0);
    // Builds the first ten columns as the sweep writes them: four decimals for seconds and final
    // size, and an empty field when the race has no place. The last three, lostZ, finishZ and
    // note, are left out of the comparison.
    const std::string expected =
        std::string("3,autoplay,") + app::OutcomeName(s.outcome) + "," +
        (s.place ? std::to_string(*s.place) : "") + "," + app::FixedText(s.seconds, 4) + "," +
        app::FixedText(s.finalSize, 4) + "," + std::to_string(s.arcsFired) + "," +
        std::to_string(s.rows) + "," + std::to_string(s.playerBites) + "," +
        std::to_string(s.allBursts) + ",";
    // With one player model, row 3 is seed 3, since row 0 is the header. The expected text ends in
    // a comma, so the last count must match whole: 1 does not pass for 12.
    EXPECT_EQ(rows[3].substr(0, expected.size()), expected);
}

// Races played by copies of the sweep, which build their level from the scene file the sweep
// read once and end without taking it apart, are the races the program plays when it is started
// for each one: every file of the two sweeps is the same, byte for byte, for all three player
// models, two variants and a value set.
TEST_F(Sweep, ItsFilesAreTheSameAsWhenTheProgramIsStartedForEachRace) {
    // Shared by both sweeps, so that they differ only in the output folder and in how a race is
    // brought to life.
    const std::vector<std::string> args = {"--sweep", "3",
                                           "--jobs",  "3",
                                           "--set",   "Level:LevelController._chainMaxLenght=5",
                                           "--vary",  "Level:LevelController._startOffset=40,16"};
    std::vector<std::string> copies = args;
    copies.insert(copies.end(), {"--out", (dir / "copies").string()});
    ASSERT_EQ(RunApp(copies), 0);

    // The parser takes a whole argument vector, so the list begins with a program name, as argv
    // does.
    std::vector<std::string> started = {"snacksprint"};
    started.insert(started.end(), args.begin(), args.end());
    started.insert(started.end(), {"--out", (dir / "started").string()});
    app::SweepOptions options;
    std::string error;
    ASSERT_TRUE(app::ParseSweepOptions(started, options, error)) << error;
    // Naming a program is what makes RunSweep start it anew for each race; the first sweep ran
    // inside the program, which plays its races in copies of itself.
    options.program = SNACK_APP_PATH;
    // The arguments name no scene, so the level both sweeps fall back on has to be given here by
    // hand.
    options.defaultScenePath = SNACK_ASSETS_DIR "/scenes/level.json";
    app::RegisterGameComponents();
    testing::internal::CaptureStderr();
    const app::AppErrors errors = app::RunSweep(options);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(errors.empty()) << errors[0].message;

    // 3 seeds times 3 players times 2 start offsets are 18 races, plus the header. Checked first,
    // because two folders that both lack their files would also compare equal.
    ASSERT_EQ(Lines(ReadAll(dir / "copies" / "races.csv")).size(), 19u);
    for (const char* file : {"races.csv", "sizes.csv", "sweep.txt", "report.html"})
        EXPECT_EQ(ReadAll(dir / "copies" / file), ReadAll(dir / "started" / file)) << file;
}

TEST_F(Sweep, MergeRefusesFoldersThatDoNotMakeOneSweep) {
    // Two seeds with one player are two races, one for each half. The extra arguments come last,
    // so the second --players given for "other" makes it a sweep with other players. An ASSERT in
    // here leaves only the lambda, not the test.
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
        // Keeps the header line and drops the race below it. The folder's sweep.txt still calls it
        // shard 2/2, so the merge finds 0 races where that shard has 1.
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
        // Exit code 2 is a refusal, apart from the 1 of a sweep that ran but had faulty races. All
        // cases share one output folder, which works because none of them may write to it.
        EXPECT_EQ(RunApp(args, &errors), 2) << c.says;
        EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
        EXPECT_FALSE(fs::exists(dir / "merged" / "races.csv")) << c.says;
    }
}

// A scene that cannot be read would fail every race alike, so the sweep ends with a refusal (2)
// rather than listing the races as failed (1). Neither a result file nor the working entry
// "races-in-progress" may stay behind.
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
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // program runs. With a plain file where a parent folder is needed, the folder below it cannot
    // be created, whatever the user's rights.
    std::ofstream(dir / "file") << "not a folder";
    std::string errors;
    EXPECT_EQ(RunApp({"--sweep", "1", "--out", (dir / "file" / "sweep").string()}, &errors), 2);
    EXPECT_NE(errors.find("cannot create the folder"), std::string::npos) << errors;
}

// A sweep with races that crashed, failed or did not end says how many, and exits 1; its folder
// still lists them all.
TEST_F(Sweep, ASweepWithFaultyRacesExitsOneAndCountsThem) {
    // A level with nothing in it never ends: each race stops at the 600 s limit and exits 1.
    WriteAll(dir / "empty.json", R"({"objects": [{"name": "Empty"}]})");
    std::string errors;
    EXPECT_EQ(RunApp({"--sweep", "2", "--players", "idle", "--out", (dir / "out").string(),
                      (dir / "empty.json").string()},
                     &errors),
              1);
    EXPECT_NE(errors.find("2 of 2 races crashed, failed or did not end: 2 unfinished"),
              std::string::npos)
        << errors;
    // The header and both unfinished races: a faulty race keeps its row.
    EXPECT_EQ(Lines(ReadAll(dir / "out" / "races.csv")).size(), 3u);

    // A stand-in for the game's program: seed 1 crashes, seed 2 leaves no result, seed 3 wins.
    const fs::path program = dir / "race.sh";
    // The script sees the argument vector the sweep builds for a race: $4 is the seed and ${12}
    // the path for the result. The braces matter, since a shell reads $12 as $1 followed by a 2.
    // Seed 3 matches no case and falls through to printf, which writes a result of two lines,
    // "outcome=..." and "sizes=".
    WriteAll(program,
             "#!/bin/sh\n"
             "case $4 in 1) kill -SEGV $$;; 2) exit 3;; esac\n"
             "printf 'outcome=win place=1 seconds=1.0000 finalSize=1.0000 arcsFired=0 rows=1 "
             "playerBites=0 allBursts=0 lostZ= finishZ=300.00\\nsizes=\\n' > \"${12}\"\n");
    // The script was written as an ordinary file; without the execute right it could not be
    // started.
    fs::permissions(program, fs::perms::owner_all);
    app::SweepOptions options;
    options.sweep = true;
    options.setup.seeds = 3;
    options.setup.players = {PlayerModel::Idle};
    options.jobs = 1;
    options.outDir = (dir / "stand-in").string();
    options.program = program.string();
    testing::internal::CaptureStderr();
    const app::AppErrors faults = app::RunSweep(options);
    testing::internal::GetCapturedStderr();
    // The faults are summed up in a single error, not one for each race: seed 1 is the crash, seed
    // 2 the failure, and seed 3 is not counted.
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].kind, app::ErrorKind::Failed);
    EXPECT_EQ(faults[0].message,
              "snacksprint: 2 of 3 races crashed, failed or did not end: 1 crashed, 1 failed\n");
    const std::vector<std::string> rows = Lines(ReadAll(dir / "stand-in" / "races.csv"));
    ASSERT_EQ(rows.size(), 4u);
    // A race without a result still fills all 13 columns: no place, zeros for the numbers, nothing
    // for lostZ and finishZ, and the signal (11 is SIGSEGV) in the note.
    EXPECT_EQ(rows[1], "1,idle,crashed,,0.0000,0.0000,0,0,0,0,,,signal 11");
    EXPECT_EQ(rows[2].substr(0, 22), "2,idle,failed,,0.0000,");
    EXPECT_EQ(rows[3].substr(0, 11), "3,idle,win,");
}

// Races played by copies of the sweeping process, as the program plays them (no program named):
// each copy gets its race's arguments, and one that is killed, that leaves no result or that
// wins is counted as a started program would be.
TEST_F(Sweep, RacesPlayedByCopiesOfTheSweepAreCountedAsStartedOnes) {
    app::SweepOptions options;
    options.sweep = true;
    options.setup.seeds = 3;
    options.setup.players = {PlayerModel::Idle};
    // Two races at a time, so they may end out of order; the rows below must still come out by
    // seed.
    options.jobs = 2;
    options.outDir = (dir / "copies").string();
    // Runs inside the copy, and its return value becomes the copy's exit code. The raise therefore
    // ends that one race and neither the sweep nor the test.
    const app::RaceBody play = [](const std::vector<std::string>& argv, const app::SweepCopy&) {
        // Checks the same argument layout the shell script relies on: seed at 4, result path at
        // 12. If it ever shifts, each race returns 9 and the counts below no longer fit.
        if (argv.size() != 13 || argv[3] != "--seed" || argv[11] != "--race-result") return 9;
        if (argv[4] == "1") raise(SIGKILL);
        if (argv[4] == "2") return 3;
        // The unnamed stream is closed at the end of the statement, so the result is fully written
        // before the copy ends.
        std::ofstream(argv[12]) << "outcome=win place=1 seconds=1.0000 finalSize=1.0000 "
                                   "arcsFired=0 rows=1 playerBites=0 allBursts=0 lostZ= "
                                   "finishZ=300.00\nsizes=\n";
        return 0;
    };
    testing::internal::CaptureStderr();
    const app::AppErrors faults = app::RunSweep(options, play);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].message,
              "snacksprint: 2 of 3 races crashed, failed or did not end: 1 crashed, 1 failed\n");
    const std::vector<std::string> rows = Lines(ReadAll(dir / "copies" / "races.csv"));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1], "1,idle,crashed,,0.0000,0.0000,0,0,0,0,,,signal 9");
    EXPECT_EQ(rows[2].substr(0, 22), "2,idle,failed,,0.0000,");
    EXPECT_EQ(rows[3].substr(0, 11), "3,idle,win,");
}

// A shard's files are read as the sweep writes them: a number, an outcome or a count that it
// could not have written is refused with its file, line and column, and nothing is merged.
TEST_F(Sweep, MergeRefusesWhatTheSweepCouldNotHaveWritten) {
    app::SweepSetup setup;
    setup.seeds = 2;
    setup.players = {PlayerModel::Autoplay, PlayerModel::Idle};
    // Shard 1 of 1 is the whole sweep: 2 seeds times 2 players, four races in file order.
    std::vector<app::SweepRace> races = app::ShardRaces(setup, 1, 1);
    for (app::SweepRace& race : races) {
        race.result.outcome = app::Outcome::Win;
        race.result.place = 1;
        race.result.seconds = 30.5;
        race.result.finalSize = 2;
        race.result.finishZ = 300;
        race.result.sizes = {1, 1.5};
    }
    // The sound folder comes from the sweep's own writer, so in each case below the single edit is
    // the only thing the reader can object to.
    const fs::path good = dir / "good";
    std::string error;
    ASSERT_TRUE(app::WriteSweepFolder(good.string(), setup, 1, 1, races, error)) << error;
    // Row 2 of races.csv is "1,autoplay,win,1,30.5000,2.0000,0,0,0,0,,300.00,".
    struct Case {
        std::string file, from, to, says;
    };
    const std::vector<Case> cases = {
        {"races.csv", "1,autoplay,win,1,30.5000,2.0000,0,", "1,autoplay,win,1,30.5000,2.0000,1e99,",
         "races.csv:2:33: arcsFired '1e99'"},
        {"races.csv", "1,autoplay,win,1,", "1,autoplay,win,3e9,", "races.csv:2:16: place '3e9'"},
        {"races.csv", "1,autoplay,win,1,30.5000", "1,autoplay,win,1,nan",
         "races.csv:2:18: seconds 'nan'"},
        {"races.csv", "1,autoplay,win", "1,autoplay,banana", "races.csv:2:12: outcome 'banana'"},
        {"races.csv", "1,autoplay,win,1,30.5000,2.0000,0,0,0,0,,300.00,",
         "1,autoplay,win,1,30.5000,2.0000,0,0,0,0,,300.00,a,b", "races.csv:2:50: a row has 13"},
        {"races.csv", "2,idle,", "2,careless,", "races.csv:5:1: needs the race of seed 2"},
        {"sizes.csv", "1,autoplay,1.000", "1,autoplay,inf", "sizes.csv:2:12: size 'inf'"},
        {"sizes.csv", "1,idle,1.000", "1,idle,1e300", "sizes.csv:3:8: size '1e300'"},
        {"sizes.csv", "1,idle,1.000 1.500", "1,idle,1.000 1" + std::string(300, '0') + ".000",
         "sizes.csv:3:14: size '1000"},
        {"sweep.txt", "seeds=2", "seeds=4294967302", "sweep.txt:1:7: seeds '4294967302'"},
        {"sweep.txt", "seeds=2\nplayers=autoplay,idle", "seeds=1000000\nplayers=autoplay,idle",
         "sweep.txt:1:7: 1000000 seeds with 2 player models is 2000000 races; a sweep holds at "
         "most 1000000"},
        {"sweep.txt", "seeds=2", "seeds=100000000", "sweep.txt:1:7: seeds '100000000'"},
        {"sweep.txt", "players=autoplay,idle", "players=idle,autoplay", "sweep.txt:2:9: players"},
    };
    for (const Case& c : cases) {
        const fs::path shard = dir / "shard";
        // Each case starts from an untouched copy; fs::copy without options also fails on files
        // that already exist.
        fs::remove_all(shard);
        fs::copy(good, shard);
        std::string text = ReadAll(shard / c.file);
        // Guards the table itself: if the writer's format changes, the text to replace is gone,
        // and the case would otherwise test an unedited folder.
        ASSERT_NE(text.find(c.from), std::string::npos) << c.from;
        text.replace(text.find(c.from), c.from.size(), c.to);
        WriteAll(shard / c.file, text);
        app::SweepSetup read;
        int index = 0, count = 0;
        std::vector<app::SweepRace> back;
        EXPECT_FALSE(app::ReadSweepFolder(shard.string(), read, index, count, back, error))
            << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // The shard folder still holds the last case, with its players in the wrong order. The program
    // must refuse it with the same place in the file that the reader gave.
    std::string errors;
    EXPECT_EQ(
        RunApp({"--merge", (dir / "shard").string(), "--out", (dir / "merged").string()}, &errors),
        2);
    EXPECT_NE(errors.find("sweep.txt:2:9: players 'idle,autoplay'"), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(dir / "merged" / "races.csv"));
}

// One sweep at a time writes into a folder: a second is refused and touches nothing of the
// first's, which ends as if alone.
TEST_F(Sweep, ASecondSweepIntoTheSameFolderIsRefused) {
    const fs::path out = dir / "out";
    // Started without waiting, so that the sweep is still at work while the next two commands try
    // to use its folder.
    const int64_t first =
        StartApp({"--sweep", "2", "--players", "autoplay", "--jobs", "1", "--out", out.string()},
                 dir / "first.txt");
    // The entry shows that the first sweep has taken the folder. Without this wait the second
    // could get there first, and the wrong one would be refused.
    ASSERT_TRUE(Eventually([&] { return fs::exists(out / "races-in-progress"); }, 20));
    std::string errors;
    EXPECT_EQ(RunApp({"--sweep", "1", "--players", "idle", "--out", out.string()}, &errors), 2);
    EXPECT_NE(errors.find("is writing into this folder"), std::string::npos) << errors;
    // A merge is held back in the same way, here with the busy folder as both its source and its
    // target.
    EXPECT_EQ(RunApp({"--merge", out.string(), "--out", out.string()}, &errors), 2);
    EXPECT_NE(errors.find("is writing into this folder"), std::string::npos) << errors;
    EXPECT_EQ(Wait(first), 0) << ReadAll(dir / "first.txt");
    const std::vector<std::string> rows = Lines(ReadAll(out / "races.csv"));
    // The header and the first sweep's two autoplay races: the refused idle sweep has left no row.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].substr(0, 11), "2,autoplay,");
}

// A killed sweep's races end with it, and its lock goes with it: the next sweep into the same
// folder runs.
TEST_F(Sweep, AKilledSweepsRacesEndWithItAndLeaveTheFolderFree) {
    const fs::path out = dir / "out";
    const int64_t sweep = StartApp({"--sweep", "4", "--players", "autoplay", "--jobs", "2", "--out",
                                    out.string(), EndlessLevel().string()},
                                   dir / "killed.txt");
    // The sweep and its two races, copies of it with its command line: three, for as long as
    // they run (two is only the moment between the two races' starts).
    ASSERT_TRUE(Eventually([&] { return ProcessesNaming(out.string()).size() == 3; }, 20));
    kill(static_cast<pid_t>(sweep), SIGKILL);
    // The wait also collects the dead process, so what /proc shows from here on can only be races
    // that outlived it.
    EXPECT_EQ(Wait(sweep), 128 + SIGKILL);
    // Each race plays 600 s of game time, a second at least: still running after a tenth of
    // that, unless the kill took them too.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(ProcessesNaming(out.string()).empty());
    // The scene is the game's own again, so this race can finish. Exit 0 shows that what the
    // killed sweep left in the folder does not stand in the way.
    EXPECT_EQ(RunApp({"--sweep", "1", "--players", "idle", "--out", out.string()}), 0);
    EXPECT_EQ(Lines(ReadAll(out / "races.csv")).size(), 2u);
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
    // The players were given as careless,autoplay but come back in the fixed order autoplay, idle,
    // careless, the one the rows follow.
    EXPECT_EQ(o.setup.players,
              (std::vector<PlayerModel>{PlayerModel::Autoplay, PlayerModel::Careless}));
    EXPECT_EQ(o.jobs, 3);
    EXPECT_EQ(o.shardIndex, 2);
    EXPECT_EQ(o.shardCount, 5);
    EXPECT_EQ(o.setup.sets, (std::vector<std::string>{"Level:A.b=1", "X:Y.z=2"}));
    EXPECT_EQ(o.setup.scenePath, "s.json");
    EXPECT_EQ(o.outDir, "d");

    // The same options object is parsed into again, so this also checks that nothing carries over:
    // the 3 jobs and two players of the first call give way to the defaults, 0 jobs meaning none
    // were asked for.
    ASSERT_TRUE(parse({"--sweep", "4", "--out", "d"}, o, error)) << error;
    EXPECT_EQ(o.setup.players.size(), 3u);
    EXPECT_EQ(o.jobs, 0);

    ASSERT_TRUE(parse({"--merge", "a", "b", "--out", "m"}, o, error)) << error;
    EXPECT_TRUE(o.merge);
    EXPECT_EQ(o.mergeDirs, (std::vector<std::string>{"a", "b"}));

    // A sweep is headless: saying so changes nothing.
    ASSERT_TRUE(parse({"--headless", "--sweep", "4", "--out", "d"}, o, error)) << error;
    EXPECT_TRUE(o.sweep);
    EXPECT_EQ(o.setup.seeds, 4);

    // Arguments that ask for neither a sweep nor a merge are no error here: the parser succeeds
    // and leaves both flags off.
    ASSERT_TRUE(parse({"--headless", "--seed", "3"}, o, error));
    EXPECT_FALSE(o.sweep || o.merge);

    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // Shards count from 1, so 0/2 is as wrong as 3/2. 100000000 seeds with the three default
    // players are the 300000000 races in the message. The case with 1000000 seeds and one player
    // sits exactly on the limit, so its only fault is the line break in the scene's name.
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
        {{"--sweep", "100000000", "--out", "d"},
         "is 300000000 races; a sweep holds at most 1000000 races"},
        {{"--sweep", "1000000", "--players", "idle", "--out", "d", "a\nb.json"},
         "must fit on one line"},
        {{"--merge", "--out", "d"}, "--merge needs the shard folders"},
        {{"--merge", "a", "--out", "m", "c"}, "'c' is one argument too many"},
        {{"--merge", "a", "--out", "d", "--jobs", "2"}, "'--jobs' cannot be used with --merge"},
    };
    for (const Case& c : cases) {
        // Cleared so that a message left from the case before cannot satisfy the check.
        error.clear();
        EXPECT_FALSE(parse(c.args, o, error)) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << "'" << error << "' for " << c.says;
    }
}

TEST(SweepShards, EveryRaceIsInExactlyOneShard) {
    app::SweepSetup setup;
    setup.seeds = 7;
    setup.players = {PlayerModel::Autoplay, PlayerModel::Careless};
    // A multiset keeps repeats, so a race dealt to two shards shows up as a count of 2 instead of
    // vanishing as it would in a set.
    std::multiset<std::pair<int, int>> seen;
    for (int i = 1; i <= 3; ++i)
        for (const app::SweepRace& r : app::ShardRaces(setup, i, 3))
            seen.insert({r.seed, static_cast<int>(r.player)});
    // 7 seeds times 2 players are 14 races. The total and the single count for each pair together
    // rule out a race that is missing, doubled or foreign.
    EXPECT_EQ(seen.size(), 14u);
    for (int seed = 1; seed <= 7; ++seed)
        for (PlayerModel p : setup.players) EXPECT_EQ(seen.count({seed, static_cast<int>(p)}), 1u);
    // With 14 races over 20 shards, shard 5 gets one race and shard 15 gets none; an empty shard
    // is a valid answer.
    EXPECT_EQ(app::ShardRaces(setup, 5, 20).size(), 1u);
    EXPECT_EQ(app::ShardRaces(setup, 15, 20).size(), 0u);  // more shards than races
}

}  // namespace
