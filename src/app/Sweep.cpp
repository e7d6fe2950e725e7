/*
 * Plays every seed with every chosen player model, each race in a child process of this same
 * program, and gathers the outcomes into a folder of tables and a report. ParseSweepOptions fills
 * the options, then RunSweep or MergeSweeps does the work. Both end in WriteSweepFolder, and
 * MergeSweeps first loads each shard through ReadSweepFolder. ShardRaces alone decides which races
 * belong to a shard: RunSweep plays that list, and ReadSweepFolder checks a folder against it. Its
 * order has to agree with RaceBefore, because the two lists are compared position by position.
 */
#include "app/Sweep.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include "platform/os/ChildProcess.h"
#include "platform/os/Folders.h"
#include "platform/scenefile/TextFile.h"

namespace app {

using platform::ChildExit;
using platform::ChildProcess;
using platform::Folders;

const char* const SweepUsageText =
    "\n"
    "Balance sweep:\n"
    "  snacksprint --sweep N [--players LIST] [--jobs J] [--shard I/K] --out DIR\n"
    "              [--set VALUE]... [SCENE.json]\n"
    "      plays seeds 1..N, each race one level from a fresh data folder, once per player\n"
    "      model (LIST: comma-separated autoplay, idle, careless; default all three), J races\n"
    "      at a time (default one per core); --shard I/K plays only the I-th of K slices.\n"
    "      Writes DIR/races.csv and DIR/report.html. --set values go to every race unchanged.\n"
    "  snacksprint --merge DIR... --out DIR\n"
    "      joins the folders of all K shards into the folder the whole sweep would have made.\n";

namespace {

// Keeps empty parts, including one after a trailing separator, which getline alone would drop:
// "1,idle," gives three parts, the last one empty. An empty text gives no parts at all.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    if (!text.empty() && text.back() == separator) parts.push_back("");
    return parts;
}

// The enumerator's value is the sort key, so reordering PlayerModel changes the row order and also
// which races a shard gets.
int PlayerOrder(PlayerModel model) {
    return static_cast<int>(model);
}

// Seed first, then player. A sweep holds each such pair once, so the order is unambiguous however
// the races finished.
bool RaceBefore(const SweepRace& a, const SweepRace& b) {
    if (a.seed != b.seed) return a.seed < b.seed;
    return PlayerOrder(a.player) < PlayerOrder(b.player);
}

// Writes the form ParsePlayerList reads, for the players line of sweep.txt.
std::string PlayerList(const std::vector<PlayerModel>& players) {
    std::string list;
    for (PlayerModel p : players)
        list += (list.empty() ? "" : ",") + std::string(PlayerModelName(p));
    return list;
}

bool ParsePlayerList(const std::string& text, std::vector<PlayerModel>& players,
                     std::string& error) {
    players.clear();
    for (const std::string& name : Split(text, ',')) {
        PlayerModel model;
        if (!ParsePlayerModel(name, model)) {
            error = "--players takes autoplay, idle and careless, separated by commas, not '" +
                    name + "'";
            return false;
        }
        // A repeated model would play the same seed twice, and both races would use the same
        // working folder and the same key in sizes.csv.
        if (std::find(players.begin(), players.end(), model) != players.end()) {
            error = "--players names " + name + " twice";
            return false;
        }
        players.push_back(model);
    }
    if (players.empty()) {
        error = "--players needs at least one player model";
        return false;
    }
    // Races are listed by seed, then in this one order, whatever order the list gave.
    std::sort(players.begin(), players.end(),
              [](PlayerModel a, PlayerModel b) { return PlayerOrder(a) < PlayerOrder(b); });
    return true;
}

// The index counts from 1: "2/4" gives 2 and 4, while "5/4" is refused. The outputs are set only
// on success.
bool ParseShard(const std::string& text, int& index, int& count) {
    const size_t slash = text.find('/');
    if (slash == std::string::npos) return false;
    long long i = 0, k = 0;
    if (!ParseWhole(text.substr(0, slash), 1, i) || !ParseWhole(text.substr(slash + 1), 1, k))
        return false;
    // The upper limit on the count, and through it on the index, makes both casts to int below
    // lossless.
    if (i > k || k > 1000000) return false;
    index = static_cast<int>(i);
    count = static_cast<int>(k);
    return true;
}

// The fields go out unquoted, so none may hold a comma; FirstLine cleans the one that comes from
// free text. The order has to match CsvHeader and the indexes in RaceFromRows.
std::string CsvRow(const SweepRace& race) {
    const RaceResult& r = race.result;
    return std::to_string(race.seed) + "," + PlayerModelName(race.player) + "," + r.outcome + "," +
           (r.place ? std::to_string(*r.place) : "") + "," + FixedText(r.seconds, 4) + "," +
           FixedText(r.finalSize, 4) + "," + std::to_string(r.arcsFired) + "," +
           std::to_string(r.rows) + "," + std::to_string(r.eaten) + "," + std::to_string(r.bursts) +
           "," + (r.lostZ ? FixedText(*r.lostZ, 2) : "") + "," +
           (r.finishZ ? FixedText(*r.finishZ, 2) : "") + "," + race.note + "\n";
}

// ReadSweepFolder compares this line literally, so a folder written with other columns is refused
// instead of being misread.
const char* const CsvHeader =
    "seed,player,outcome,place,seconds,finalSize,arcsFired,rows,eaten,bursts,lostZ,finishZ,note\n";

// The sizes are joined by spaces, so the whole list stays one comma-separated field. A race
// without samples ends in a bare comma, which Split still turns into a third, empty field.
std::string SizesRow(const SweepRace& race) {
    std::string row = std::to_string(race.seed) + "," + PlayerModelName(race.player) + ",";
    for (size_t i = 0; i < race.result.sizes.size(); ++i)
        row += (i ? " " : "") + FixedText(race.result.sizes[i], 3);
    return row + "\n";
}

// The text a RaceResult reads, rebuilt from a races.csv row and its sizes.csv row.
bool RaceFromRows(const std::vector<std::string>& f, const std::string& sizes, SweepRace& race,
                  std::string& error) {
    long long seed = 0;
    if (f.size() != 13 || !ParseWhole(f[0], 1, seed) || !ParsePlayerModel(f[1], race.player)) {
        error = "a row needs 13 fields starting with a seed and a player model";
        return false;
    }
    race.seed = static_cast<int>(seed);
    race.note = f[12];
    // Going through RaceResult::FromText gives table rows the same checks as a race's own file.
    // Fields 2 to 11 are the ten it expects, in the order ToText writes them.
    const std::string text = "outcome=" + f[2] + " place=" + f[3] + " seconds=" + f[4] +
                             " finalSize=" + f[5] + " arcsFired=" + f[6] + " rows=" + f[7] +
                             " eaten=" + f[8] + " bursts=" + f[9] + " lostZ=" + f[10] +
                             " finishZ=" + f[11] + "\nsizes=" + sizes + "\n";
    return RaceResult::FromText(text, race.result, error);
}

// Rounds to whole seconds before splitting, so 59.6 becomes "1:00" and not "0:60"; 3725 becomes
// "1:02:05".
std::string Duration(double seconds) {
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
            // At most ten redraws a second, but the last race is always shown so that the bar ends
            // full.
            if (done < _total && elapsed - _lastShown < 0.1) return;
        } else if (done < _total && done * 10 / std::max<size_t>(_total, 1) == _lastTenth) {
            return;
        }
        _lastShown = elapsed;
        // With 40 races the tenth changes at 4, 8, 12 and so on, and a log gets a line at each.
        // The maximum with 1 avoids dividing by zero in an empty shard.
        _lastTenth = done * 10 / std::max<size_t>(_total, 1);
        constexpr int Width = 30;
        // Multiplies before dividing, as done / _total alone would be 0 until the end: 10 of 40
        // fills 7 of 30 places.
        const int filled = _total ? static_cast<int>(Width * done / _total) : Width;
        const double rate = elapsed > 0 ? done / elapsed : 0;
        // Assumes the rest goes at the average rate so far; until a race is done there is no rate,
        // hence the question mark.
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
    // Negative, so that the first call on a terminal passes the 0.1 second limit.
    double _lastShown = -1;
    size_t _lastTenth = 0;
};

// Each race gets its own data folder and puts its result inside it, so parallel races share no
// files there and RunSweep can drop everything by removing one folder.
std::vector<std::string> RaceArguments(const std::string& program, const SweepSetup& setup,
                                       const SweepRace& race, const std::string& raceDir) {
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
    // Every value gets its own --set and the given order is kept.
    for (const std::string& set : setup.sets) {
        argv.push_back("--set");
        argv.push_back(set);
    }
    if (!setup.scenePath.empty()) argv.push_back(setup.scenePath);
    return argv;
}

// Makes a child's error output fit for the note column: one line, with commas and control
// characters turned into semicolons and at most 200 characters.
std::string FirstLine(const std::string& text) {
    const std::string line = text.substr(0, text.find('\n'));
    std::string clean;
    for (char c : line) clean += (c == ',' || c < ' ') ? ';' : c;
    return clean.substr(0, 200);
}

}  // namespace

// Returns true with neither mode set when the arguments ask for no sweep, and leaves those
// arguments unchecked. The caller has to look at the sweep and merge flags and not only at the
// return value.
bool ParseSweepOptions(const std::vector<std::string>& args, SweepOptions& options,
                       std::string& error) {
    options = SweepOptions();
    // The mode is found in a pass of its own, because the checks below depend on it and --sweep
    // may come after the options that need it.
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--sweep") options.sweep = true;
        if (args[i] == "--merge") options.merge = true;
    }
    if (!options.sweep && !options.merge) return true;
    if (options.sweep && options.merge) {
        error = "--sweep and --merge cannot be used together";
        return false;
    }
    // This list does not pass through ParsePlayerList, so it has to be in PlayerOrder already.
    // ReadSweepFolder sorts the saved list, and another order here would make a shard's races
    // differ from those it expects.
    options.setup.players = {PlayerModel::Autoplay, PlayerModel::Idle, PlayerModel::Careless};
    bool collecting = false;  // the folders after --merge
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument and moves the loop past it. The reference arg still names the
        // option itself, which the error messages rely on.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        auto number = [&](long long minimum, int& out) {
            std::string text;
            long long n = 0;
            if (!value(text)) return false;
            // The upper limit lets the value fit an int.
            if (!ParseWhole(text, minimum, n) || n > 100000000) {
                error = arg + " needs a whole number of at least " + std::to_string(minimum) +
                        ", not '" + text + "'";
                return false;
            }
            out = static_cast<int>(n);
            return true;
        };
        std::string text;
        if (arg == "--merge") {
            collecting = true;
            continue;
        }
        // Any option ends the list of folders: in "--merge a b --out d" only a and b are
        // collected, and d is taken as the value of --out.
        if (!arg.empty() && arg[0] == '-') collecting = false;
        if (arg == "--sweep") {
            if (!number(1, options.setup.seeds)) return false;
        } else if (arg == "--players" && options.sweep) {
            if (!value(text) || !ParsePlayerList(text, options.setup.players, error)) return false;
        } else if (arg == "--jobs" && options.sweep) {
            if (!number(1, options.jobs)) return false;
        } else if (arg == "--shard" && options.sweep) {
            if (!value(text)) return false;
            if (!ParseShard(text, options.shardIndex, options.shardCount)) {
                error = "--shard needs I/K with 1 <= I <= K, not '" + text + "'";
                return false;
            }
        } else if (arg == "--set" && options.sweep) {
            if (!value(text)) return false;
            // WriteSweepFolder stores each value as one line of sweep.txt, so a line break would
            // split it into a line ReadSweepFolder cannot take for the same value.
            if (text.find_first_of("\n\r") != std::string::npos) {
                error = "a --set value must fit on one line";
                return false;
            }
            options.setup.sets.push_back(text);
        } else if (arg == "--out") {
            if (!value(options.outDir)) return false;
        } else if (collecting) {
            options.mergeDirs.push_back(arg);
        } else if (!arg.empty() && arg[0] == '-') {
            error = "'" + arg + "' cannot be used with " + (options.sweep ? "--sweep" : "--merge");
            return false;
        } else if (options.sweep && options.setup.scenePath.empty()) {
            // Only the first bare argument is the scene; a second one ends up in the error below.
            options.setup.scenePath = arg;
        } else {
            error = "'" + arg + "' is one argument too many";
            return false;
        }
    }
    if (options.outDir.empty()) {
        error = std::string(options.sweep ? "--sweep" : "--merge") + " needs --out DIR";
        return false;
    }
    if (options.merge && options.mergeDirs.empty()) {
        error = "--merge needs the shard folders to join";
        return false;
    }
    return true;
}

// Numbers all races by seed and then by player, and keeps those whose number modulo count is index
// - 1. With two seeds, three players and shard 1/2, the numbers 0, 2 and 4 stay: the first and
// third player of seed 1 and the second of seed 2. A count larger than the number of races leaves
// some shards empty.
std::vector<SweepRace> ShardRaces(const SweepSetup& setup, int index, int count) {
    std::vector<SweepRace> races;
    size_t n = 0;
    for (int seed = 1; seed <= setup.seeds; ++seed)
        for (PlayerModel player : setup.players) {
            // Every K-th race, so each shard gets its share of every player model and seed range.
            if (static_cast<int>(n++ % count) != index - 1) continue;
            SweepRace race;
            race.seed = seed;
            race.player = player;
            races.push_back(race);
        }
    return races;
}

// Takes the races by value because it sorts them; RunSweep hands them over in play order,
// MergeSweeps folder by folder, and both come out in the same order.
bool WriteSweepFolder(const std::string& dir, const SweepSetup& setup, int shardIndex,
                      int shardCount, std::vector<SweepRace> races, std::string& error) {
    std::sort(races.begin(), races.end(), RaceBefore);
    std::string csv = CsvHeader;
    std::string sizes = "seed,player,sizes\n";
    for (const SweepRace& race : races) {
        csv += CsvRow(race);
        sizes += SizesRow(race);
    }
    // One key=value per line. ReadSweepFolder splits at the first equals sign only, so a --set
    // value may hold more of them.
    std::string about = "seeds=" + std::to_string(setup.seeds) + "\n";
    about += "players=" + PlayerList(setup.players) + "\n";
    about += "scene=" + setup.scenePath + "\n";
    about += "shard=" + std::to_string(shardIndex) + "/" + std::to_string(shardCount) + "\n";
    for (const std::string& set : setup.sets) about += "set=" + set + "\n";
    // The chain stops at the first step that fails, and error then tells about that step. The
    // folder has to exist before the files go in.
    return Folders::Make(dir, error) && Folders::WriteTextFile(dir + "/races.csv", csv, error) &&
           Folders::WriteTextFile(dir + "/sizes.csv", sizes, error) &&
           Folders::WriteTextFile(dir + "/sweep.txt", about, error) &&
           Folders::WriteTextFile(dir + "/report.html", SweepReportPage(setup, races), error);
}

// Accepts a folder only if its three files agree with each other and hold exactly the races of the
// shard that sweep.txt names. On failure the outputs may be partly filled and only error is
// meaningful.
bool ReadSweepFolder(const std::string& dir, SweepSetup& setup, int& shardIndex, int& shardCount,
                     std::vector<SweepRace>& races, std::string& error) {
    setup = SweepSetup();
    races.clear();
    std::string about, csv, sizes;
    for (auto [name, text] : {std::pair<const char*, std::string*>{"sweep.txt", &about},
                              {"races.csv", &csv},
                              {"sizes.csv", &sizes}})
        if (std::string why; !platform::ReadTextFile(dir + "/" + name, *text, why)) {
            error = why + " (is this a sweep's folder?)";
            return false;
        }
    bool haveSeeds = false, havePlayers = false, haveShard = false;
    int lineNumber = 0;
    for (const std::string& line : Split(about, '\n')) {
        ++lineNumber;
        if (line.empty()) continue;
        const size_t eq = line.find('=');
        const std::string key = line.substr(0, eq == std::string::npos ? line.size() : eq);
        const std::string value = eq == std::string::npos ? "" : line.substr(eq + 1);
        long long n = 0;
        bool ok = eq != std::string::npos;
        if (ok && key == "seeds") {
            // The chained assignment marks the key as present only if its value was readable, and
            // a bad value also ends the reading below.
            ok = haveSeeds = ParseWhole(value, 1, n);
            setup.seeds = static_cast<int>(n);
        } else if (ok && key == "players") {
            ok = havePlayers = ParsePlayerList(value, setup.players, error);
        } else if (ok && key == "scene") {
            setup.scenePath = value;
        } else if (ok && key == "shard") {
            ok = haveShard = ParseShard(value, shardIndex, shardCount);
        } else if (ok && key == "set") {
            setup.sets.push_back(value);
        } else {
            ok = false;
        }
        if (!ok) {
            // Replaces the text ParsePlayerList may have left in error, so every bad line is
            // reported with its file and number.
            error =
                dir + "/sweep.txt:" + std::to_string(lineNumber) + ": cannot read '" + line + "'";
            return false;
        }
    }
    if (!haveSeeds || !havePlayers || !haveShard) {
        error = dir + "/sweep.txt: needs seeds, players and shard";
        return false;
    }
    std::vector<std::string> csvLines = Split(csv, '\n');
    std::vector<std::string> sizeLines = Split(sizes, '\n');
    // Split removed the line break that CsvHeader still carries, so it is put back for the
    // comparison.
    if (csvLines.empty() || csvLines[0] + "\n" != CsvHeader) {
        error = dir + "/races.csv: the first line is not the races.csv header";
        return false;
    }
    // Sizes are looked up by seed and player name, so the rows of the two tables need not be in
    // the same order.
    std::map<std::pair<int, std::string>, std::string> sizesOf;
    for (size_t i = 1; i < sizeLines.size(); ++i) {
        if (sizeLines[i].empty()) continue;
        const std::vector<std::string> f = Split(sizeLines[i], ',');
        long long seed = 0;
        if (f.size() != 3 || !ParseWhole(f[0], 1, seed)) {
            error = dir + "/sizes.csv:" + std::to_string(i + 1) + ": needs seed,player,sizes";
            return false;
        }
        sizesOf[{static_cast<int>(seed), f[1]}] = f[2];
    }
    for (size_t i = 1; i < csvLines.size(); ++i) {
        if (csvLines[i].empty()) continue;
        const std::vector<std::string> f = Split(csvLines[i], ',');
        SweepRace race;
        long long seed = 0;
        // A row too short or without a proper seed is treated like one without sizes, which keeps
        // f[0] and f[1] from being read when they do not exist.
        const bool keyed = f.size() >= 2 && ParseWhole(f[0], 1, seed);
        const auto found = keyed ? sizesOf.find({static_cast<int>(seed), f[1]}) : sizesOf.end();
        std::string why;
        if (found == sizesOf.end()) {
            error = dir + "/races.csv:" + std::to_string(i + 1) + ": no matching sizes.csv row";
            return false;
        }
        if (!RaceFromRows(f, found->second, race, why)) {
            error = dir + "/races.csv:" + std::to_string(i + 1) + ": " + why;
            return false;
        }
        races.push_back(race);
    }
    // ParsePlayerList sorted the players, so ShardRaces yields the order of RaceBefore and equal
    // sets match index by index. A lost, doubled or foreign race shows up as a different count or
    // a mismatch.
    std::sort(races.begin(), races.end(), RaceBefore);
    const std::vector<SweepRace> expected = ShardRaces(setup, shardIndex, shardCount);
    bool same = races.size() == expected.size();
    for (size_t i = 0; same && i < races.size(); ++i)
        same = races[i].seed == expected[i].seed && races[i].player == expected[i].player;
    if (!same) {
        error = dir + "/races.csv: holds " + std::to_string(races.size()) + " races, not the " +
                std::to_string(expected.size()) + " races of shard " + std::to_string(shardIndex) +
                "/" + std::to_string(shardCount);
        return false;
    }
    return true;
}

// Returns 0 when the folder is written, 2 when the arguments are at fault and 1 for other
// failures. A race that crashes or leaves no result does not fail the sweep; it becomes a row with
// a note.
int RunSweep(const SweepOptions& options) {
    const SweepSetup& setup = options.setup;
    const std::string program = ChildProcess::OwnExecutable();
    std::string error;
    const std::string work = options.outDir + "/races-in-progress";
    // Clears what an interrupted sweep may have left under the same output folder.
    Folders::RemoveTree(work);
    if (program.empty()) error = "cannot find the running program to start its races";
    if (!error.empty()) {
        std::fprintf(stderr, "snacksprint: %s\n", error.c_str());
        return 1;
    }
    if (!Folders::Make(work, error)) {  // an --out that cannot be written is a bad argument
        std::fprintf(stderr, "snacksprint: %s\n", error.c_str());
        return 2;
    }
    std::vector<SweepRace> races = ShardRaces(setup, options.shardIndex, options.shardCount);
    // Never more jobs than races: 8 processors and 3 races give 3. An empty shard still gets 1,
    // which the division in the closing message needs.
    const int jobs =
        std::max(1, std::min<int>(options.jobs > 0 ? options.jobs : ChildProcess::ProcessorCount(),
                                  static_cast<int>(races.size())));
    std::fprintf(stderr, "snacksprint: %zu races (shard %d/%d), %d at a time\n", races.size(),
                 options.shardIndex, options.shardCount, jobs);

    ProgressBar progress(races.size());
    // Holds indexes into races, which stay valid because the list no longer changes its length.
    std::map<int64_t, size_t> running;  // process id -> race
    size_t next = 0, done = 0;
    std::string refused;  // a race that refused its arguments stops the sweep
    progress.Show(0);
    // After a refusal no new race starts, but the loop goes on until those already running have
    // been collected.
    while (running.size() > 0 || (next < races.size() && refused.empty())) {
        while (running.size() < static_cast<size_t>(jobs) && next < races.size() &&
               refused.empty()) {
            SweepRace& race = races[next];
            const std::string dir =
                work + "/" + std::to_string(race.seed) + "-" + PlayerModelName(race.player);
            // The race must start from a fresh data folder, so anything under its name goes first.
            Folders::RemoveTree(dir);
            std::string why;
            int64_t pid = Folders::Make(dir, why)
                              ? ChildProcess::Start(RaceArguments(program, setup, race, dir),
                                                    "/dev/null", dir + "/stderr.txt", why)
                              : -1;
            if (pid < 0) {
                std::fprintf(stderr, "\nsnacksprint: %s\n", why.c_str());
                Folders::RemoveTree(work);
                return 1;
            }
            // The index moves on only after the start succeeded, so it is the race just launched
            // that is stored.
            running[pid] = next++;
        }
        ChildExit exit;
        if (!ChildProcess::WaitForAny(exit)) break;
        const auto it = running.find(exit.pid);
        // A child that is not one of the races is ignored and not counted as done.
        if (it == running.end()) continue;
        SweepRace& race = races[it->second];
        running.erase(it);
        const std::string dir =
            work + "/" + std::to_string(race.seed) + "-" + PlayerModelName(race.player);
        std::string text, stderrText, why;
        platform::ReadTextFile(dir + "/stderr.txt", stderrText);
        // Exit code 2 means refused arguments. The races share their --set values and scene, so
        // one refusal ends the sweep instead of filling the table with the same failure.
        if (exit.exited && exit.code == 2) {
            refused = "the race with seed " + std::to_string(race.seed) + " and player " +
                      PlayerModelName(race.player) + " refused its arguments:\n" + stderrText;
        } else if (!exit.exited) {
            // For a child that did not exit by itself the code is noted as a signal number. This
            // is tested before result.txt is looked at, so a crashed race is listed as crashed
            // whatever it left behind.
            race.result.outcome = "crashed";
            race.note = "signal " + std::to_string(exit.code);
        } else if (!platform::ReadTextFile(dir + "/result.txt", text) ||
                   !RaceResult::FromText(text, race.result, why)) {
            // FromText may have filled some fields before it failed, so the result is reset before
            // it is marked.
            race.result = RaceResult();
            race.result.outcome = "failed";
            race.note = "exit code " + std::to_string(exit.code) +
                        "; no result: " + FirstLine(stderrText.empty() ? why : stderrText);
        } else if (exit.code != 0) {
            // The result was readable and is kept; the note only records the unusual exit code.
            race.note = "exit code " + std::to_string(exit.code);
        }
        // Removed race by race, so at most one folder per running job takes up space. The error
        // output has been read by now.
        Folders::RemoveTree(dir);
        progress.Show(++done);
    }
    Folders::RemoveTree(work);
    // Neither tables nor a report are written after a refusal.
    if (!refused.empty()) {
        std::fprintf(stderr, "\nsnacksprint: %s", refused.c_str());
        return 2;
    }
    if (!WriteSweepFolder(options.outDir, setup, options.shardIndex, options.shardCount, races,
                          error)) {
        std::fprintf(stderr, "snacksprint: %s\n", error.c_str());
        return 1;
    }
    const double seconds = progress.Elapsed();
    std::fprintf(stderr,
                 "snacksprint: %zu races in %.1f s with %d jobs: %.1f races/s, %.2f races/s per "
                 "job; report in %s/report.html\n",
                 races.size(), seconds, jobs, races.size() / std::max(seconds, 1e-9),
                 races.size() / std::max(seconds, 1e-9) / jobs, options.outDir.c_str());
    return 0;
}

// The first folder sets the setup and the shard count, and each later one has to match both.
// Wrong, doubled or missing shards return 2 before anything is written; a failed write returns 1.
int MergeSweeps(const SweepOptions& options) {
    SweepSetup setup;
    std::vector<SweepRace> all;
    std::set<int> shardsSeen;
    int count = 0;
    std::string error;
    for (const std::string& dir : options.mergeDirs) {
        SweepSetup own;
        int index = 0, shardCount = 0;
        std::vector<SweepRace> races;
        if (!ReadSweepFolder(dir, own, index, shardCount, races, error)) {
            std::fprintf(stderr, "snacksprint: %s\n", error.c_str());
            return 2;
        }
        // The set is empty only for the first folder, because the index is inserted further down.
        if (shardsSeen.empty()) {
            setup = own;
            count = shardCount;
        } else if (!(own == setup) || shardCount != count) {
            std::fprintf(stderr,
                         "snacksprint: %s: a shard of another sweep (seeds, players, scene, "
                         "--set values or shard count differ from %s)\n",
                         dir.c_str(), options.mergeDirs[0].c_str());
            return 2;
        }
        // The insert reports false for an index already present, which would otherwise bring the
        // same races in twice.
        if (!shardsSeen.insert(index).second) {
            std::fprintf(stderr, "snacksprint: %s: shard %d/%d is given twice\n", dir.c_str(),
                         index, count);
            return 2;
        }
        all.insert(all.end(), races.begin(), races.end());
    }
    // Collects all the gaps for one message: folders 1 and 3 of 3 give "shard 2 of 3 missing".
    std::string missing;
    for (int i = 1; i <= count; ++i)
        if (!shardsSeen.count(i)) missing += (missing.empty() ? "" : ", ") + std::to_string(i);
    if (!missing.empty()) {
        std::fprintf(stderr, "snacksprint: shard %s of %d missing: nothing merged\n",
                     missing.c_str(), count);
        return 2;
    }
    // Saved as shard 1/1, so the joined folder describes itself as a whole sweep and passes
    // ReadSweepFolder as one.
    if (!WriteSweepFolder(options.outDir, setup, 1, 1, all, error)) {
        std::fprintf(stderr, "snacksprint: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "snacksprint: %zu races from %d shard%s; report in %s/report.html\n",
                 all.size(), count, count == 1 ? "" : "s", options.outDir.c_str());
    return 0;
}

}  // namespace app
