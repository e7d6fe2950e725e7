/*
 * Turns level reports collected from players into a per-level funnel and writes it as a CSV table
 * and an HTML page. RunFunnel drives it with the options ParseFunnelOptions filled: read the
 * files, count with BuildFunnel, optionally add a balance sweep's results, then write both
 * outputs. BuildFunnel works on time-ordered groups of the same events, once by install and once
 * by session. Ratios with nothing to divide by travel as empty optionals and end as empty CSV
 * cells, so "no data" stays distinct from zero.
 */
#include "app/funnel/Funnel.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "app/funnel/FunnelReport.h"
#include "app/runner/RaceResult.h"
#include "app/sweep/SvgPlot.h"
#include "app/sweep/SweepFolder.h"
#include "platform/os/FolderLock.h"
#include "platform/os/Folders.h"

namespace app {

// Attempts are start reports, so starts that were abandoned count too: 7 starts and 2 completions
// give 3.5.
std::optional<double> FunnelLevel::AttemptsPerCompletion() const {
    if (completions == 0) return std::nullopt;
    return static_cast<double>(attempts) / static_cast<double>(completions);
}

// Only finished races count, so an abandoned start does not lower the rate: 6 starts with 3
// completions and 1 failure give 0.75.
std::optional<double> FunnelLevel::WinRate() const {
    if (completions + failures == 0) return std::nullopt;
    return static_cast<double>(completions) / static_cast<double>(completions + failures);
}

// The pair holds wins first and races played second, as AddSimulated fills it. A player model with
// no ended race has no rate.
std::optional<double> Funnel::SimulatedWinRate(PlayerModel player) const {
    const auto it = simulated.find(player);
    if (it == simulated.end() || it->second.second == 0) return std::nullopt;
    return static_cast<double>(it->second.first) / static_cast<double>(it->second.second);
}

namespace {

// Reports in the order they happened; reports of the same millisecond in the order read.
bool Earlier(const FunnelEvent* a, const FunnelEvent* b) {
    // std::sort does not keep equal elements in place, so the read order has to be part of the
    // comparison.
    return a->timeMs != b->timeMs ? a->timeMs < b->timeMs : a->order < b->order;
}

// The key is a pointer to member, so one function groups by install or by session. The lists point
// into the events vector, which must outlive them and not be resized meanwhile. A group exists
// only once an event is put in it, so no list is empty and back() is valid for callers.
std::unordered_map<std::string, std::vector<const FunnelEvent*>> ByKey(
    const std::vector<FunnelEvent>& events, std::string FunnelEvent::*key) {
    std::unordered_map<std::string, std::vector<const FunnelEvent*>> groups;
    for (const FunnelEvent& e : events) groups[e.*key].push_back(&e);
    for (auto& [name, list] : groups) std::sort(list.begin(), list.end(), Earlier);
    return groups;
}

}  // namespace

Funnel BuildFunnel(const std::vector<FunnelEvent>& events) {
    // An ordered map, so the rows come out by ascending level whatever order the reports arrive
    // in.
    std::map<int, FunnelLevel> levels;
    auto level = [&](int n) -> FunnelLevel& {
        FunnelLevel& row = levels[n];
        row.level = n;
        return row;
    };
    // Each report raises exactly one of the three counters. This pass also creates the row of
    // every level mentioned, so the later passes only find existing rows.
    for (const FunnelEvent& e : events) {
        FunnelLevel& row = level(e.level);
        if (!e.finished)
            ++row.attempts;
        else if (e.completed)
            ++row.completions;
        else
            ++row.failures;
    }

    Funnel funnel;
    const auto installs = ByKey(events, &FunnelEvent::installId);
    funnel.installs = installs.size();
    for (const auto& [install, list] : installs) {
        std::map<int, std::pair<bool, bool>> reached;  // started, completed
        for (const FunnelEvent* e : list) {
            if (!e->finished) reached[e->level].first = true;
            if (e->finished && e->completed) reached[e->level].second = true;
        }
        // The flags are per install, so a player who starts a level five times still adds one to
        // installsStarted.
        for (const auto& [n, seen] : reached) {
            if (seen.first) ++level(n).installsStarted;
            if (seen.second) ++level(n).installsCompleted;
        }
        // Never came back: nothing was reported after a failure.
        const FunnelEvent* last = list.back();
        // Any later report clears the install, even one for another level: failing level 4 and
        // then starting level 2 does not count as gone.
        if (last->finished && !last->completed) ++level(last->level).installsGone;
    }

    const auto sessions = ByKey(events, &FunnelEvent::sessionId);
    funnel.sessions = sessions.size();
    for (const auto& [session, list] : sessions) {
        std::map<int, long long> startedAt;  // the latest start of each level not yet finished
        for (const FunnelEvent* e : list) {
            if (!e->finished) {
                // A restart replaces the earlier start. Starts at 10000 ms and 40000 ms with a
                // finish at 65500 ms record 25.5 seconds, whether the race was won or lost.
                startedAt[e->level] = e->timeMs;
                continue;
            }
            const auto start = startedAt.find(e->level);
            if (start == startedAt.end()) continue;  // its start was in another session or lost
            level(e->level).secondsToFinish.push_back((e->timeMs - start->second) / 1000.0);
            // Each start is used up by one finish, so a second finish without a new start adds no
            // time.
            startedAt.erase(start);
        }
        // Every session ends at exactly one level, that of its last report, so this column adds up
        // to funnel.sessions.
        ++level(list.back()->level).sessionsEnding;
    }
    for (auto& [n, row] : levels) {
        // Sorted before the row is copied into the funnel, since SecondsQuantile hands the list on
        // as it stands.
        std::sort(row.secondsToFinish.begin(), row.secondsToFinish.end());
        funnel.levels.push_back(row);
    }
    return funnel;
}

namespace {

std::string Optional(const std::optional<double>& value, int decimals) {
    return value ? FixedText(*value, decimals) : std::string();
}

std::optional<double> SecondsQuantile(const FunnelLevel& row, double q) {
    if (row.secondsToFinish.empty()) return std::nullopt;
    return svg::Quantile(row.secondsToFinish, q);
}

std::string Count(size_t n) {
    return std::to_string(n);
}

}  // namespace

std::string FunnelCsv(const Funnel& funnel) {
    std::string csv =
        "level,installs_started,installs_completed,installs_gone_after_failing,attempts,"
        "completions,failures,attempts_per_completion,win_rate,median_seconds_to_finish,"
        "p90_seconds_to_finish,sessions_ending,sessions_ending_share";
    // The header and each row walk the same simulatedPlayers list, which keeps names and values in
    // the same columns. A new fixed column has to be added at the same place in both.
    for (PlayerModel p : funnel.simulatedPlayers)
        csv += std::string(",simulated_win_rate_") + PlayerModelName(p);
    csv += "\n";
    for (const FunnelLevel& row : funnel.levels) {
        csv += Count(row.level) + "," + Count(row.installsStarted) + "," +
               Count(row.installsCompleted) + "," + Count(row.installsGone) + "," +
               Count(row.attempts) + "," + Count(row.completions) + "," + Count(row.failures) +
               "," + Optional(row.AttemptsPerCompletion(), 3) + "," + Optional(row.WinRate(), 4) +
               "," + Optional(SecondsQuantile(row, 0.5), 3) + "," +
               Optional(SecondsQuantile(row, 0.9), 3) + "," + Count(row.sessionsEnding) + "," +
               Optional(funnel.sessions
                            ? std::optional<double>(static_cast<double>(row.sessionsEnding) /
                                                    funnel.sessions)
                            : std::nullopt,
                        4);
        for (PlayerModel p : funnel.simulatedPlayers)
            csv += "," + Optional(funnel.SimulatedWinRate(p), 4);
        csv += "\n";
    }
    return csv;
}

const char* const FunnelUsageText =
    "\n"
    "Level funnel of collected analytics:\n"
    "  snacksprint --funnel FILE... --out DIR [--sweep-dir DIR]\n"
    "      reads level reports (one JSON object a line, as the game sends them) from the files\n"
    "      and writes DIR/funnel.csv and DIR/report.html: per level, the installs that started\n"
    "      and completed it and that never came back after failing it, attempts per completion,\n"
    "      time from start to finish and the share of sessions that end there. --sweep-dir puts\n"
    "      a balance sweep's win rates beside the players' own. A line that is no report is\n"
    "      counted and named by file and line; a report seen before (its event_id) is dropped.\n";

// Returns true with options.funnel false when the flag is absent, so a command line meant for
// something else is not refused here.
bool ParseFunnelOptions(const std::vector<std::string>& args, FunnelOptions& options,
                        std::string& error) {
    options = FunnelOptions();
    for (size_t i = 1; i < args.size(); ++i)
        if (args[i] == "--funnel") options.funnel = true;
    if (!options.funnel) return true;
    bool collecting = false;  // the files after --funnel
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Captures i by reference, so taking a value also moves the loop past it.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        if (arg == "--funnel") {
            collecting = true;
        } else if (arg == "--out" || arg == "--sweep-dir") {
            // Ends the file list: "--funnel a --out d b" is refused at b, while a second --funnel
            // would open the list again.
            collecting = false;
            if (!value(arg == "--out" ? options.outDir : options.sweepDir)) return false;
        } else if (!arg.empty() && arg[0] == '-') {
            error = "'" + arg + "' cannot be used with --funnel";
            return false;
        } else if (collecting) {
            options.files.push_back(arg);
        } else {
            error = "'" + arg + "' is one argument too many";
            return false;
        }
    }
    if (options.files.empty()) {
        error = "--funnel needs the files of collected reports";
        return false;
    }
    if (options.outDir.empty()) {
        error = "--funnel needs --out DIR";
        return false;
    }
    return true;
}

namespace {

// The sweep's wins and races per player model.
bool AddSimulated(const std::string& dir, Funnel& funnel, std::string& error) {
    SweepSetup setup;
    int index = 0, count = 0;
    std::vector<SweepRace> races;
    if (!ReadSweepFolder(dir, setup, index, count, races, error)) return false;
    funnel.simulatedPlayers = setup.players;
    for (const SweepRace& race : races) {
        // Races that did not end count neither as won nor as played.
        if (!Ended(race.result.outcome)) continue;
        // The first race of a player model creates its pair as 0 and 0; both names refer to the
        // stored counts.
        auto& [wins, played] = funnel.simulated[race.player];
        wins += race.result.outcome == Outcome::Win;
        ++played;
    }
    return true;
}

}  // namespace

// All input is read before the output folder is made, so refused input leaves no folder behind.
AppErrors RunFunnel(const FunnelOptions& options) {
    std::string error;
    FunnelInput input;
    if (!ReadFunnelFiles(options.files, input, error))
        return {AppError::Said(ErrorKind::Refused, error)};
    Funnel funnel = BuildFunnel(input.events);
    if (!options.sweepDir.empty() && !AddSimulated(options.sweepDir, funnel, error))
        return {AppError::Said(ErrorKind::Refused, error)};
    for (const BadLine& bad : input.badLines)
        std::fprintf(stderr, "snacksprint: %s:%zu: %s (skipped)\n", bad.file.c_str(), bad.line,
                     bad.why.c_str());
    // The list of bad lines can be shorter than their count; the remainder is given as a number.
    if (input.badLineCount > input.badLines.size())
        std::fprintf(stderr, "snacksprint: and %zu more lines that are no reports\n",
                     input.badLineCount - input.badLines.size());

    // Declared outside the condition so that it lives through both writes. The folder is made
    // first because the lock is taken on it.
    platform::FolderLock lock;
    if (!platform::Folders::Make(options.outDir, error) || !lock.Take(options.outDir, error))
        return {AppError::Said(ErrorKind::Refused, error)};
    // The table is written first, so a failure on the page leaves the new funnel.csv in place.
    if (!platform::Folders::WriteTextFile(options.outDir + "/funnel.csv", FunnelCsv(funnel),
                                          error) ||
        !platform::Folders::WriteTextFile(options.outDir + "/report.html",
                                          FunnelReportPage(input, funnel, options), error))
        return {AppError::Said(ErrorKind::Failed, error)};
    std::fprintf(stderr,
                 "snacksprint: %zu reports of %zu installs in %zu sessions, %zu lines skipped, "
                 "%zu repeats dropped; report in %s/report.html\n",
                 input.events.size(), funnel.installs, funnel.sessions, input.badLineCount,
                 input.duplicates, options.outDir.c_str());
    return {};
}

}  // namespace app
