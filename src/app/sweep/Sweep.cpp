/*
 * Plays a sweep's races in child processes, a limited number at a time, and writes the results to
 * a report folder; it also joins shard folders into one sweep and sets two sweeps side by side. In
 * RunSweep each race gets a work folder of its own, where the child leaves its result and error
 * output; when the child ends, the loop reads them into the race's entry and removes the folder.
 * Merging and comparing read the folders of earlier sweeps and play nothing. All three take the
 * output folder's lock before they write there, and return an empty AppErrors on success.
 */
#include "app/sweep/Sweep.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>

#include "app/sweep/SweepReport.h"
#include "app/sweep/SweepVariants.h"
#include "platform/os/ChildProcess.h"
#include "platform/os/FolderLock.h"
#include "platform/os/Folders.h"
#include "platform/text/TextFile.h"

namespace app {

using platform::ChildExit;
using platform::ChildProcess;
using platform::Folders;

namespace {

std::string Duration(double seconds) {
    // Rounds before splitting into units, so 59.6 seconds becomes 1:00 and not 0:60; 3725 seconds
    // gives 1:02:05.
    const long long s = static_cast<long long>(seconds + 0.5);
    char buffer[32];
    if (s >= 3600)
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld", s / 60, s % 60);
    return buffer;
}

// Races done out of the total, races per second and the time left, on one line of stderr.
class ProgressBar {
public:
    explicit ProgressBar(size_t total)
        : _total(total),
          _start(std::chrono::steady_clock::now()),
          _terminal(ChildProcess::ErrorStreamIsTerminal()) {}

    void Show(size_t done) {
        const double elapsed = Elapsed();
        // A terminal gets a bar redrawn in place; a log file a line every tenth of the way.
        if (_terminal) {
            // The last race always gets through, so the bar ends full even when it comes within
            // 0.1 s of the one before.
            if (done < _total && elapsed - _lastShown < 0.1) return;
        } else if (done < _total && done * 10 / std::max<size_t>(_total, 1) == _lastTenth) {
            return;
        }
        _lastShown = elapsed;
        _lastTenth = done * 10 / std::max<size_t>(_total, 1);
        constexpr int Width = 30;
        // Whole-number division: 7 of 20 races fill 30 * 7 / 20 = 10 places. An empty sweep shows
        // a full bar instead of dividing by zero.
        const int filled = _total ? static_cast<int>(Width * done / _total) : Width;
        const double rate = elapsed > 0 ? done / elapsed : 0;
        // Assumes the remaining races run at the average rate so far; until one is done there is
        // no rate to go by.
        const std::string left = rate > 0 ? Duration((_total - done) / rate) : "?";
        std::fprintf(stderr, "%s[%s%s] %zu/%zu races  %.1f races/s  %s left%s",
                     _terminal ? "\r" : "", std::string(filled, '#').c_str(),
                     std::string(Width - filled, '.').c_str(), done, _total, rate, left.c_str(),
                     _terminal ? (done == _total ? "\n" : "") : "\n");
        std::fflush(stderr);
    }
    double Elapsed() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
    }

private:
    size_t _total;
    std::chrono::steady_clock::time_point _start;
    bool _terminal;
    // Far enough below zero that the first Show on a terminal is not held back by the 0.1 s pause.
    double _lastShown = -1;
    // Starting at 0 means the opening Show(0) of a sweep with races writes no line to a log file.
    size_t _lastTenth = 0;
};

std::vector<std::string> RaceArguments(const std::string& program, const SweepSetup& setup,
                                       const SweepRace& race, const std::string& raceDir) {
    // The result file lies inside the race's own data folder, under the name RunSweep reads after
    // the child has ended.
    std::vector<std::string> argv = {program,
                                     "--headless",
                                     "--quiet",
                                     "--seed",
                                     std::to_string(race.seed),
                                     "--levels",
                                     "1",
                                     "--player",
                                     PlayerModelName(race.player),
                                     "--data-dir",
                                     raceDir,
                                     "--race-result",
                                     raceDir + "/result.txt"};
    // A variant's values come after the sweep's own --set values, and win over them.
    for (const std::vector<std::string>& sets : {setup.sets, VariantSets(setup, race.variant)})
        for (const std::string& set : sets) {
            argv.push_back("--set");
            argv.push_back(set);
        }
    // The one argument without a flag, left out when the setup names no scene.
    if (!setup.scenePath.empty()) argv.push_back(setup.scenePath);
    return argv;
}

std::string RaceDir(const std::string& work, const SweepRace& race) {
    // Seed, variant and player together tell the races apart, so children running at once do not
    // share a folder. RunSweep works the path out twice, at the start and at the end of a race, so
    // it may depend on nothing that changes in between.
    return work + "/" + std::to_string(race.seed) + "-" + std::to_string(race.variant) + "-" +
           PlayerModelName(race.player);
}

// How many races crashed, failed, did not end or ended with an error, by kind; empty if none.
std::string FaultCounts(const std::vector<SweepRace>& races) {
    std::map<std::string, size_t> kinds;
    size_t faults = 0;
    for (const SweepRace& race : races) {
        const Outcome outcome = race.result.outcome;
        const bool ended = Ended(outcome);
        // An ended race counts as a fault only through its note, which RunSweep sets when the exit
        // code is not 0.
        if (ended && race.note.empty()) continue;
        ++faults;
        ++kinds[ended ? "ended with an error" : OutcomeName(outcome)];
    }
    if (faults == 0) return {};
    std::string counts;
    // Gives the message a fixed order. The names must match those of OutcomeName: a kind not
    // listed here would still count in the total but not be spelled out.
    for (const char* kind : {"crashed", "failed", "unfinished", "ended with an error"})
        if (kinds.count(kind))
            counts += (counts.empty() ? "" : ", ") + std::to_string(kinds[kind]) + " " + kind;
    return std::to_string(faults) + " of " + std::to_string(races.size()) +
           " races crashed, failed or did not end: " + counts;
}

std::string FirstLine(const std::string& text) {
    const std::string line = text.substr(0, text.find('\n'));
    std::string clean;
    // Commas and control characters, such as a tab or carriage return, become semicolons, so the
    // note stays on one line and free of commas.
    for (char c : line) clean += (c == ',' || c < ' ') ? ';' : c;
    return clean.substr(0, 200);
}

}  // namespace

AppErrors RunSweep(const SweepOptions& options, const RaceBody& playHere) {
    SweepSetup setup = options.setup;
    const std::string program =
        options.program.empty() ? ChildProcess::OwnExecutable() : options.program;
    std::string error;
    const std::string work = options.outDir + "/races-in-progress";
    if (program.empty()) {
        return {AppError::Said(ErrorKind::Failed,
                               "cannot find the running program to start its races")};
    }
    // A --vary that names nothing, or a value its field refuses, stops the sweep before it
    // touches --out.
    if (!CheckSweepVaries(
            setup, setup.scenePath.empty() ? options.defaultScenePath : setup.scenePath, error))
        return {AppError::Said(ErrorKind::Refused, error)};
    // An --out that cannot be written, or that another sweep is writing, is a bad argument.
    platform::FolderLock lock;
    // The order matters: the folder has to exist before it can be locked, and the old work folder
    // may be removed only under the lock, or a second sweep would delete the races of one still
    // running. The comma clears what an interrupted sweep left before the folder is made anew.
    if (!Folders::Make(options.outDir, error) || !lock.Take(options.outDir, error) ||
        (Folders::RemoveTree(work), !Folders::Make(work, error))) {
        return {AppError::Said(ErrorKind::Refused, error)};
    }
    std::vector<SweepRace> races = ShardRaces(setup, options.shardIndex, options.shardCount);
    // Zero or less asks for one job per processor. There are never more jobs than races, and at
    // least one even for an empty list: 8 processors and 3 races give 3 jobs.
    const int jobs =
        std::max(1, std::min<int>(options.jobs > 0 ? options.jobs : ChildProcess::ProcessorCount(),
                                  static_cast<int>(races.size())));
    std::fprintf(stderr, "snacksprint: %zu races (shard %d/%d), %d at a time\n", races.size(),
                 options.shardIndex, options.shardCount, jobs);

    // A program named in the options wins over playHere, since a copy of this process would not be
    // that program.
    const bool copy = playHere && options.program.empty();
    // Made before the first copy, so that each copy starts with it.
    const SweepCopy prepared(!copy                     ? std::string()
                             : setup.scenePath.empty() ? options.defaultScenePath
                                                       : setup.scenePath);
    // The clock starts here, so the time spent preparing the scene does not count in the rates.
    ProgressBar progress(races.size());
    std::map<int64_t, size_t> running;  // process id -> race
    size_t next = 0, done = 0;
    std::string refused;  // a race that refused its arguments stops the sweep
    progress.Show(0);
    // After a refusal no more races start, but the loop goes on until the children already running
    // have ended.
    while (running.size() > 0 || (next < races.size() && refused.empty())) {
        while (running.size() < static_cast<size_t>(jobs) && next < races.size() &&
               refused.empty()) {
            SweepRace& race = races[next];
            const std::string dir = RaceDir(work, race);
            Folders::RemoveTree(dir);
            std::string why;
            const std::vector<std::string> argv = RaceArguments(program, setup, race, dir);
            // Stays negative when the folder cannot be made, so that failure and a failed start
            // leave through the same branch, with the reason in why.
            int64_t pid = -1;
            if (Folders::Make(dir, why))
                pid = copy ? ChildProcess::StartCopy([&] { return playHere(argv, prepared); },
                                                     "/dev/null", dir + "/stderr.txt", why)
                           : ChildProcess::Start(argv, "/dev/null", dir + "/stderr.txt", why);
            if (pid < 0) {
                Folders::RemoveTree(work);
                // Starts with a newline because the progress bar may have left the cursor in the
                // middle of its line.
                return {{ErrorKind::Failed, "\nsnacksprint: " + why + "\n"}};
            }
            // Keeps the index and not the order of finishing, so each result goes back to its own
            // entry in races.
            running[pid] = next++;
        }
        ChildExit exit;
        if (!ChildProcess::WaitForAny(exit)) break;
        const auto it = running.find(exit.pid);
        // A child that this loop did not start is no race, and does not count as one done.
        if (it == running.end()) continue;
        SweepRace& race = races[it->second];
        running.erase(it);
        const std::string dir = RaceDir(work, race);
        std::string text, stderrText, why;
        platform::ReadTextFile(dir + "/stderr.txt", stderrText);
        // Exit code 2 stands for refused arguments and is tested first, so such a race is not
        // recorded as a failed one.
        if (exit.exited && exit.code == 2) {
            refused =
                "the race with seed " + std::to_string(race.seed) + " and player " +
                PlayerModelName(race.player) +
                (setup.varies.empty() ? "" : " of variant " + VariantLabel(setup, race.variant)) +
                " refused its arguments:\n" + stderrText;
        } else if (!exit.exited) {
            race.result.outcome = Outcome::Crashed;
            // For a child that did not exit by itself, code holds the number of the signal that
            // ended it.
            race.note = "signal " + std::to_string(exit.code);
        } else if (!platform::ReadTextFile(dir + "/result.txt", text) ||
                   !RaceResult::FromText(text, race.result, why)) {
            // Begins again from a blank result, so nothing that a failed parse may have filled in
            // is kept.
            race.result = RaceResult();
            race.result.outcome = Outcome::Failed;
            // The child's own first line of stderr is preferred; the parser's reason serves when
            // the child wrote nothing.
            race.note = "exit code " + std::to_string(exit.code) +
                        "; no result: " + FirstLine(stderrText.empty() ? why : stderrText);
        } else if (exit.code != 0) {
            // The result was read and its outcome stands; the note alone makes FaultCounts list
            // the race as ended with an error.
            race.note = "exit code " + std::to_string(exit.code);
        }
        // Removed race by race, so the work folder holds about as many race folders as there are
        // jobs, however long the sweep.
        Folders::RemoveTree(dir);
        progress.Show(++done);
    }
    Folders::RemoveTree(work);
    if (!refused.empty()) {
        // Returns before WriteSweepFolder, so a refused sweep writes no report.
        return {{ErrorKind::Refused, "\nsnacksprint: " + refused}};
    }
    // Written before the faults are counted: a sweep with crashed races still leaves its report,
    // and only then returns Failed.
    if (!WriteSweepFolder(options.outDir, setup, options.shardIndex, options.shardCount, races,
                          error))
        return {AppError::Said(ErrorKind::Failed, error)};
    // The floor of 1e-9 below keeps the rates from dividing by zero. 100 races in 20 s with 4 jobs
    // print as 5.0 races/s and 1.25 per job.
    const double seconds = progress.Elapsed();
    std::fprintf(stderr,
                 "snacksprint: %zu races in %.1f s with %d jobs: %.1f races/s, %.2f races/s per "
                 "job; report in %s/report.html\n",
                 races.size(), seconds, jobs, races.size() / std::max(seconds, 1e-9),
                 races.size() / std::max(seconds, 1e-9) / jobs, options.outDir.c_str());
    const std::string faults = FaultCounts(races);
    if (!faults.empty()) return {AppError::Said(ErrorKind::Failed, faults)};
    return {};
}

AppErrors MergeSweeps(const SweepOptions& options) {
    std::string error;
    platform::FolderLock lock;
    if (!Folders::Make(options.outDir, error) || !lock.Take(options.outDir, error))
        return {AppError::Said(ErrorKind::Refused, error)};
    SweepSetup setup;
    std::vector<SweepRace> all;
    std::set<int> shardsSeen;
    int count = 0;
    for (const std::string& dir : options.mergeDirs) {
        SweepSetup own;
        int index = 0, shardCount = 0;
        std::vector<SweepRace> races;
        if (!ReadSweepFolder(dir, own, index, shardCount, races, error))
            return {AppError::Said(ErrorKind::Refused, error)};
        // The first folder sets the setup and shard count that the others must match. The set is
        // empty only then, as every accepted folder adds its index.
        if (shardsSeen.empty()) {
            setup = own;
            count = shardCount;
        } else if (!(own == setup) || shardCount != count) {
            return {AppError::Said(ErrorKind::Refused,
                                   dir +
                                       ": a shard of another sweep (seeds, players, scene, "
                                       "--set or --vary values or shard count differ from " +
                                       options.mergeDirs[0] + ")")};
        }
        if (!shardsSeen.insert(index).second)
            return {AppError::Said(ErrorKind::Refused, dir + ": shard " + std::to_string(index) +
                                                           "/" + std::to_string(count) +
                                                           " is given twice")};
        all.insert(all.end(), races.begin(), races.end());
    }
    std::string missing;
    // Shards count from 1. With 1 and 3 of 4 given, missing becomes "2, 4" and nothing is written.
    for (int i = 1; i <= count; ++i)
        if (!shardsSeen.count(i)) missing += (missing.empty() ? "" : ", ") + std::to_string(i);
    if (!missing.empty())
        return {AppError::Said(
            ErrorKind::Refused,
            "shard " + missing + " of " + std::to_string(count) + " missing: nothing merged")};
    // Stored as shard 1 of 1, the form CompareSweeps accepts as a whole sweep.
    if (!WriteSweepFolder(options.outDir, setup, 1, 1, all, error))
        return {AppError::Said(ErrorKind::Failed, error)};
    std::fprintf(stderr, "snacksprint: %zu races from %d shard%s; report in %s/report.html\n",
                 all.size(), count, count == 1 ? "" : "s", options.outDir.c_str());
    return {};
}

// Two whole sweeps' folders side by side: the same seeds and player models, whatever else differs.
AppErrors CompareSweeps(const SweepOptions& options) {
    std::string error;
    SweepSetup setups[2];
    std::vector<SweepRace> races[2];
    // Reads the first two entries of mergeDirs without checking their number, so the caller must
    // supply both.
    for (int i = 0; i < 2; ++i) {
        const std::string& dir = options.mergeDirs[i];
        int index = 0, count = 0;
        if (!ReadSweepFolder(dir, setups[i], index, count, races[i], error))
            return {AppError::Said(ErrorKind::Refused, error)};
        if (count != 1)
            return {
                AppError::Said(ErrorKind::Refused, dir + ": shard " + ShardText(index, count) +
                                                       " of a sweep; --merge its shards first")};
    }
    const std::string& a = options.mergeDirs[0];
    const std::string& b = options.mergeDirs[1];
    // Collects both kinds of difference, so one message names them all.
    std::string differs;
    if (setups[0].seeds != setups[1].seeds)
        differs += "seeds 1.." + std::to_string(setups[0].seeds) + " in " + a + ", 1.." +
                   std::to_string(setups[1].seeds) + " in " + b;
    if (setups[0].players != setups[1].players)
        differs += (differs.empty() ? "" : "; ") + std::string("player models ") +
                   PlayerList(setups[0].players) + " in " + a + ", " +
                   PlayerList(setups[1].players) + " in " + b;
    if (!differs.empty())
        return {AppError::Said(
            ErrorKind::Refused,
            "--compare needs two sweeps of the same seeds and player models: " + differs)};
    // Taken only after both sweeps have been read and matched, so a refused comparison does not
    // create the output folder.
    platform::FolderLock lock;
    if (!Folders::Make(options.outDir, error) || !lock.Take(options.outDir, error))
        return {AppError::Said(ErrorKind::Refused, error)};
    if (!Folders::WriteTextFile(
            options.outDir + "/report.html",
            CompareReportPage({a, b}, {setups[0], setups[1]}, {races[0], races[1]}), error))
        return {AppError::Said(ErrorKind::Failed, error)};
    std::fprintf(stderr, "snacksprint: %s and %s side by side in %s/report.html\n", a.c_str(),
                 b.c_str(), options.outDir.c_str());
    return {};
}

}  // namespace app
