#include "app/sweep/Sweep.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include "platform/os/ChildProcess.h"
#include "platform/os/FolderLock.h"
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
    "      At most 1000000 races (N times the player models). Exit code 1 when any race\n"
    "      crashed, failed or did not end (the count is printed), 2 when DIR is in use by\n"
    "      another sweep or merge. races.csv has the summary's playerBites and allBursts.\n"
    "  snacksprint --merge DIR... --out DIR\n"
    "      joins the folders of all K shards into the folder the whole sweep would have made;\n"
    "      a file that the sweep could not have written is refused (exit 2) by line and column.\n";

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    if (!text.empty() && text.back() == separator) parts.push_back("");
    return parts;
}

int PlayerOrder(PlayerModel model) {
    return static_cast<int>(model);
}

bool RaceBefore(const SweepRace& a, const SweepRace& b) {
    if (a.seed != b.seed) return a.seed < b.seed;
    return PlayerOrder(a.player) < PlayerOrder(b.player);
}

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

bool ParseShard(const std::string& text, int& index, int& count) {
    const size_t slash = text.find('/');
    if (slash == std::string::npos) return false;
    long long i = 0, k = 0;
    if (!ParseWhole(text.substr(0, slash), 1, i) || !ParseWhole(text.substr(slash + 1), 1, k))
        return false;
    if (i > k || k > 1000000) return false;
    index = static_cast<int>(i);
    count = static_cast<int>(k);
    return true;
}

std::string CsvRow(const SweepRace& race) {
    std::string row = std::to_string(race.seed) + "," + PlayerModelName(race.player);
    for (int i = 0; i < RaceResult::FieldCount; ++i) row += "," + race.result.FieldText(i);
    return row + "," + race.note + "\n";
}

const char* const CsvHeader =
    "seed,player,outcome,place,seconds,finalSize,arcsFired,rows,playerBites,allBursts,lostZ,"
    "finishZ,note\n";
// Sweeps before the counts were named for what they count: the same columns.
const char* const OlderCsvHeader =
    "seed,player,outcome,place,seconds,finalSize,arcsFired,rows,eaten,bursts,lostZ,finishZ,note\n";
const char* const SizesHeader = "seed,player,sizes\n";
constexpr size_t CsvFields = 3 + RaceResult::FieldCount;
// "exit code N; no result: " and the first 200 characters of what the race wrote on stderr.
constexpr size_t MaxNoteLength = 256;

std::string SizesRow(const SweepRace& race) {
    std::string row = std::to_string(race.seed) + "," + PlayerModelName(race.player) + ",";
    for (size_t i = 0; i < race.result.sizes.size(); ++i)
        row += (i ? " " : "") + RaceResult::SizeText(race.result.sizes[i]);
    return row + "\n";
}

// A line of one of a folder's files, and where in it a field starts, for messages.
struct TextLine {
    std::string text;
    int number = 0;  // from 1
};

// The lines of a file that ends in a line break, as all the sweep's files do.
bool LinesOf(const std::string& path, const std::string& text, std::vector<TextLine>& lines,
             std::string& error) {
    lines.clear();
    if (text.empty() || text.back() != '\n') {
        error = path + ": does not end with a line break (is it cut short?)";
        return false;
    }
    size_t from = 0;
    while (from < text.size()) {
        const size_t end = text.find('\n', from);
        lines.push_back({text.substr(from, end - from), static_cast<int>(lines.size()) + 1});
        from = end + 1;
    }
    return true;
}

std::string At(const std::string& path, const TextLine& line, size_t column) {
    return path + ":" + std::to_string(line.number) + ":" + std::to_string(column + 1) + ": ";
}

// The fields of a CSV line and the columns they start at (from 0).
std::vector<std::pair<std::string, size_t>> FieldsOf(const std::string& line) {
    std::vector<std::pair<std::string, size_t>> fields;
    size_t from = 0;
    while (true) {
        const size_t end = std::min(line.find(',', from), line.size());
        fields.push_back({line.substr(from, end - from), from});
        if (end == line.size()) return fields;
        from = end + 1;
    }
}

bool NoteAsWritten(const std::string& note) {
    if (note.size() > MaxNoteLength) return false;
    for (const char c : note)
        if (c == ',' || static_cast<unsigned char>(c) < ' ' || static_cast<unsigned char>(c) > 0x7f)
            return false;
    return true;
}

// The k-th race of shard index of count, as ShardRaces lists it, without listing the others.
SweepRace ShardRace(const SweepSetup& setup, int index, int count, long long k) {
    const long long n = (index - 1) + k * count;
    const long long players = static_cast<long long>(setup.players.size());
    SweepRace race;
    race.seed = static_cast<int>(n / players + 1);
    race.player = setup.players[static_cast<size_t>(n % players)];
    return race;
}

long long ShardRaceCount(const SweepSetup& setup, int index, int count) {
    const long long total = static_cast<long long>(setup.seeds) * setup.players.size();
    return total >= index ? (total - index) / count + 1 : 0;
}

std::string ShardText(int index, int count) {
    return std::to_string(index) + "/" + std::to_string(count);
}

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
            if (done < _total && elapsed - _lastShown < 0.1) return;
        } else if (done < _total && done * 10 / std::max<size_t>(_total, 1) == _lastTenth) {
            return;
        }
        _lastShown = elapsed;
        _lastTenth = done * 10 / std::max<size_t>(_total, 1);
        constexpr int Width = 30;
        const int filled = _total ? static_cast<int>(Width * done / _total) : Width;
        const double rate = elapsed > 0 ? done / elapsed : 0;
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
    double _lastShown = -1;
    size_t _lastTenth = 0;
};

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
    for (const std::string& set : setup.sets) {
        argv.push_back("--set");
        argv.push_back(set);
    }
    if (!setup.scenePath.empty()) argv.push_back(setup.scenePath);
    return argv;
}

// How many races crashed, failed, did not end or ended with an error, by kind; empty if none.
std::string FaultCounts(const std::vector<SweepRace>& races) {
    std::map<std::string, size_t> kinds;
    size_t faults = 0;
    for (const SweepRace& race : races) {
        const std::string& outcome = race.result.outcome;
        const bool ended = outcome == "win" || outcome == "lose";
        if (ended && race.note.empty()) continue;
        ++faults;
        ++kinds[ended ? "ended with an error" : outcome];
    }
    if (faults == 0) return {};
    std::string counts;
    for (const char* kind : {"crashed", "failed", "unfinished", "ended with an error"})
        if (kinds.count(kind))
            counts += (counts.empty() ? "" : ", ") + std::to_string(kinds[kind]) + " " + kind;
    return std::to_string(faults) + " of " + std::to_string(races.size()) +
           " races crashed, failed or did not end: " + counts;
}

std::string FirstLine(const std::string& text) {
    const std::string line = text.substr(0, text.find('\n'));
    std::string clean;
    for (char c : line) clean += (c == ',' || c < ' ') ? ';' : c;
    return clean.substr(0, 200);
}

}  // namespace

bool ParseSweepOptions(const std::vector<std::string>& args, SweepOptions& options,
                       std::string& error) {
    options = SweepOptions();
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--sweep") options.sweep = true;
        if (args[i] == "--merge") options.merge = true;
    }
    if (!options.sweep && !options.merge) return true;
    if (options.sweep && options.merge) {
        error = "--sweep and --merge cannot be used together";
        return false;
    }
    options.setup.players = {PlayerModel::Autoplay, PlayerModel::Idle, PlayerModel::Careless};
    bool collecting = false;  // the folders after --merge
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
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
    const long long races =
        static_cast<long long>(options.setup.seeds) * options.setup.players.size();
    if (options.sweep && races > MaxSweepRaces) {
        error = "--sweep " + std::to_string(options.setup.seeds) + " with " +
                std::to_string(options.setup.players.size()) + " player models is " +
                std::to_string(races) + " races; a sweep holds at most " +
                std::to_string(MaxSweepRaces) + " races in memory, shards and merge included";
        return false;
    }
    if (options.setup.scenePath.find_first_of("\n\r") != std::string::npos) {
        error = "a scene path must fit on one line";
        return false;
    }
    if (options.merge && options.mergeDirs.empty()) {
        error = "--merge needs the shard folders to join";
        return false;
    }
    return true;
}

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

SweepFolderText SweepFolderTexts(const SweepSetup& setup, int shardIndex, int shardCount,
                                 std::vector<SweepRace> races) {
    std::sort(races.begin(), races.end(), RaceBefore);
    SweepFolderText text;
    text.races = CsvHeader;
    text.sizes = SizesHeader;
    for (const SweepRace& race : races) {
        text.races += CsvRow(race);
        text.sizes += SizesRow(race);
    }
    text.about = "seeds=" + std::to_string(setup.seeds) + "\n";
    text.about += "players=" + PlayerList(setup.players) + "\n";
    text.about += "scene=" + setup.scenePath + "\n";
    text.about += "shard=" + ShardText(shardIndex, shardCount) + "\n";
    for (const std::string& set : setup.sets) text.about += "set=" + set + "\n";
    return text;
}

bool WriteSweepFolder(const std::string& dir, const SweepSetup& setup, int shardIndex,
                      int shardCount, std::vector<SweepRace> races, std::string& error) {
    std::sort(races.begin(), races.end(), RaceBefore);
    const SweepFolderText text = SweepFolderTexts(setup, shardIndex, shardCount, races);
    return Folders::Make(dir, error) &&
           Folders::WriteTextFile(dir + "/races.csv", text.races, error) &&
           Folders::WriteTextFile(dir + "/sizes.csv", text.sizes, error) &&
           Folders::WriteTextFile(dir + "/sweep.txt", text.about, error) &&
           Folders::WriteTextFile(dir + "/report.html", SweepReportPage(setup, races), error);
}

namespace {

// sweep.txt: seeds, players, scene and shard in that order, then the --set values.
bool ParseAbout(const std::string& path, const std::string& text, SweepSetup& setup,
                int& shardIndex, int& shardCount, std::string& error) {
    std::vector<TextLine> lines;
    if (!LinesOf(path, text, lines, error)) return false;
    const char* const keys[] = {"seeds", "players", "scene", "shard"};
    for (size_t i = 0; i < lines.size(); ++i) {
        const TextLine& line = lines[i];
        const std::string key = i < 4 ? keys[i] : "set";
        const std::string start = key + "=";
        if (line.text.compare(0, start.size(), start) != 0) {
            error = At(path, line, 0) + "'" + line.text.substr(0, 40) + "' is not " + start +
                    (i < 4 ? "" : " (after seeds, players, scene and shard come --set values)");
            return false;
        }
        const std::string value = line.text.substr(start.size());
        const std::string at = At(path, line, start.size());
        long long n = 0;
        if (key == "seeds") {
            if (!ReadCount(value, 1, MaxSweepRaces, n)) {
                error = at + "seeds '" + value + "' is not a whole number from 1 to " +
                        std::to_string(MaxSweepRaces);
                return false;
            }
            setup.seeds = static_cast<int>(n);
        } else if (key == "players") {
            std::string why;
            if (!ParsePlayerList(value, setup.players, why) || PlayerList(setup.players) != value) {
                error = at + "players '" + value +
                        "' is not a list of autoplay, idle and careless in that order" +
                        (why.empty() ? "" : ": " + why);
                return false;
            }
            const long long races = static_cast<long long>(setup.seeds) * setup.players.size();
            if (races > MaxSweepRaces) {
                error = At(path, lines[0], 6) + std::to_string(setup.seeds) + " seeds with " +
                        std::to_string(setup.players.size()) + " player models is " +
                        std::to_string(races) + " races; a sweep holds at most " +
                        std::to_string(MaxSweepRaces);
                return false;
            }
        } else if (key == "shard") {
            if (!ParseShard(value, shardIndex, shardCount) ||
                ShardText(shardIndex, shardCount) != value) {
                error = at + "shard '" + value + "' is not I/K with 1 <= I <= K";
                return false;
            }
        } else if (value.find('\r') != std::string::npos) {
            error = at + "a carriage return in the " + key + " value";
            return false;
        } else if (key == "scene") {
            setup.scenePath = value;
        } else {
            setup.sets.push_back(value);
        }
    }
    if (lines.size() < 4) {
        error = path + ": needs seeds, players, scene and shard";
        return false;
    }
    return true;
}

// sizes.csv, row by row beside races.csv: the same races in the same order.
bool ParseSizes(const std::string& path, const std::string& text, std::vector<SweepRace>& races,
                std::string& error) {
    std::vector<TextLine> lines;
    if (!LinesOf(path, text, lines, error)) return false;
    if (lines[0].text + "\n" != SizesHeader) {
        error = At(path, lines[0], 0) + "the first line is not the sizes.csv header";
        return false;
    }
    if (lines.size() - 1 != races.size()) {
        error = path + ": holds " + std::to_string(lines.size() - 1) + " races, races.csv " +
                std::to_string(races.size());
        return false;
    }
    for (size_t i = 1; i < lines.size(); ++i) {
        const TextLine& line = lines[i];
        SweepRace& race = races[i - 1];
        const std::string key =
            std::to_string(race.seed) + "," + PlayerModelName(race.player) + ",";
        if (line.text.compare(0, key.size(), key) != 0) {
            error = At(path, line, 0) + "needs the race of races.csv line " +
                    std::to_string(i + 1) + " here: " + key + "SIZES";
            return false;
        }
        const std::string& sizes = line.text;
        size_t from = key.size();
        while (from < sizes.size() || (from == sizes.size() && sizes[from - 1] == ' ')) {
            const size_t end = std::min(sizes.find(' ', from), sizes.size());
            double size = 0;
            std::string why;
            if (!RaceResult::ReadSize(sizes.substr(from, end - from), size, why)) {
                error = At(path, line, from) + why;
                return false;
            }
            race.result.sizes.push_back(size);
            from = end + 1;
        }
    }
    return true;
}

}  // namespace

bool ParseSweepFolder(const std::string& dir, const SweepFolderText& text, SweepSetup& setup,
                      int& shardIndex, int& shardCount, std::vector<SweepRace>& races,
                      std::string& error) {
    setup = SweepSetup();
    races.clear();
    if (!ParseAbout(dir + "/sweep.txt", text.about, setup, shardIndex, shardCount, error))
        return false;
    const std::string path = dir + "/races.csv";
    std::vector<TextLine> lines;
    if (!LinesOf(path, text.races, lines, error)) return false;
    const std::string header = lines[0].text + "\n";
    if (header != CsvHeader && header != OlderCsvHeader) {
        error = At(path, lines[0], 0) + "the first line is not the races.csv header";
        return false;
    }
    const long long expected = ShardRaceCount(setup, shardIndex, shardCount);
    const std::string shard = "shard " + ShardText(shardIndex, shardCount);
    for (size_t i = 1; i < lines.size(); ++i) {
        const TextLine& line = lines[i];
        const auto fields = FieldsOf(line.text);
        if (fields.size() != CsvFields) {
            const size_t column =
                fields.size() > CsvFields ? fields[CsvFields].second - 1 : line.text.size();
            error = At(path, line, column) + "a row has " + std::to_string(CsvFields) +
                    " fields, this one " + std::to_string(fields.size());
            return false;
        }
        const long long k = static_cast<long long>(i) - 1;
        if (k >= expected) {
            error = At(path, line, 0) + "more races than the " + std::to_string(expected) +
                    " races of " + shard;
            return false;
        }
        SweepRace race = ShardRace(setup, shardIndex, shardCount, k);
        const std::string seed = std::to_string(race.seed);
        if (fields[0].first != seed || fields[1].first != PlayerModelName(race.player)) {
            error = At(path, line, 0) + "needs the race of seed " + seed + " and player " +
                    PlayerModelName(race.player) + " here (the races of " + shard +
                    " in order), not '" + fields[0].first.substr(0, 20) + "," +
                    fields[1].first.substr(0, 20) + "'";
            return false;
        }
        for (int f = 0; f < RaceResult::FieldCount; ++f) {
            std::string why;
            if (!race.result.ReadField(f, fields[2 + f].first, why)) {
                error = At(path, line, fields[2 + f].second) + why;
                return false;
            }
        }
        race.note = fields[CsvFields - 1].first;
        if (!NoteAsWritten(race.note)) {
            error = At(path, line, fields[CsvFields - 1].second) + "a note is at most " +
                    std::to_string(MaxNoteLength) + " printable ASCII characters, with no comma";
            return false;
        }
        races.push_back(race);
    }
    if (static_cast<long long>(races.size()) != expected) {
        error = path + ": holds " + std::to_string(races.size()) + " races, not the " +
                std::to_string(expected) + " races of " + shard;
        return false;
    }
    return ParseSizes(dir + "/sizes.csv", text.sizes, races, error);
}

bool ReadSweepFolder(const std::string& dir, SweepSetup& setup, int& shardIndex, int& shardCount,
                     std::vector<SweepRace>& races, std::string& error) {
    SweepFolderText text;
    for (auto [name, content] : {std::pair<const char*, std::string*>{"sweep.txt", &text.about},
                                 {"races.csv", &text.races},
                                 {"sizes.csv", &text.sizes}})
        if (std::string why;
            !platform::ReadTextFile(dir + "/" + name, *content, why, MaxSweepTableBytes)) {
            error = why + " (is this a sweep's folder?)";
            return false;
        }
    return ParseSweepFolder(dir, text, setup, shardIndex, shardCount, races, error);
}

int RunSweep(const SweepOptions& options) {
    const SweepSetup& setup = options.setup;
    const std::string program =
        options.program.empty() ? ChildProcess::OwnExecutable() : options.program;
    std::string error;
    const std::string work = options.outDir + "/races-in-progress";
    if (program.empty()) {
        std::fprintf(stderr, "snacksprint: cannot find the running program to start its races\n");
        return 1;
    }
    // An --out that cannot be written, or that another sweep is writing, is a bad argument.
    platform::FolderLock lock;
    if (!Folders::Make(options.outDir, error) || !lock.Take(options.outDir, error) ||
        (Folders::RemoveTree(work), !Folders::Make(work, error))) {
        std::fprintf(stderr, "snacksprint: %s\n", error.c_str());
        return 2;
    }
    std::vector<SweepRace> races = ShardRaces(setup, options.shardIndex, options.shardCount);
    const int jobs =
        std::max(1, std::min<int>(options.jobs > 0 ? options.jobs : ChildProcess::ProcessorCount(),
                                  static_cast<int>(races.size())));
    std::fprintf(stderr, "snacksprint: %zu races (shard %d/%d), %d at a time\n", races.size(),
                 options.shardIndex, options.shardCount, jobs);

    ProgressBar progress(races.size());
    std::map<int64_t, size_t> running;  // process id -> race
    size_t next = 0, done = 0;
    std::string refused;  // a race that refused its arguments stops the sweep
    progress.Show(0);
    while (running.size() > 0 || (next < races.size() && refused.empty())) {
        while (running.size() < static_cast<size_t>(jobs) && next < races.size() &&
               refused.empty()) {
            SweepRace& race = races[next];
            const std::string dir =
                work + "/" + std::to_string(race.seed) + "-" + PlayerModelName(race.player);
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
            running[pid] = next++;
        }
        ChildExit exit;
        if (!ChildProcess::WaitForAny(exit)) break;
        const auto it = running.find(exit.pid);
        if (it == running.end()) continue;
        SweepRace& race = races[it->second];
        running.erase(it);
        const std::string dir =
            work + "/" + std::to_string(race.seed) + "-" + PlayerModelName(race.player);
        std::string text, stderrText, why;
        platform::ReadTextFile(dir + "/stderr.txt", stderrText);
        if (exit.exited && exit.code == 2) {
            refused = "the race with seed " + std::to_string(race.seed) + " and player " +
                      PlayerModelName(race.player) + " refused its arguments:\n" + stderrText;
        } else if (!exit.exited) {
            race.result.outcome = "crashed";
            race.note = "signal " + std::to_string(exit.code);
        } else if (!platform::ReadTextFile(dir + "/result.txt", text) ||
                   !RaceResult::FromText(text, race.result, why)) {
            race.result = RaceResult();
            race.result.outcome = "failed";
            race.note = "exit code " + std::to_string(exit.code) +
                        "; no result: " + FirstLine(stderrText.empty() ? why : stderrText);
        } else if (exit.code != 0) {
            race.note = "exit code " + std::to_string(exit.code);
        }
        Folders::RemoveTree(dir);
        progress.Show(++done);
    }
    Folders::RemoveTree(work);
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
    const std::string faults = FaultCounts(races);
    if (!faults.empty()) {
        std::fprintf(stderr, "snacksprint: %s\n", faults.c_str());
        return 1;
    }
    return 0;
}

int MergeSweeps(const SweepOptions& options) {
    std::string error;
    platform::FolderLock lock;
    if (!Folders::Make(options.outDir, error) || !lock.Take(options.outDir, error)) {
        std::fprintf(stderr, "snacksprint: %s\n", error.c_str());
        return 2;
    }
    SweepSetup setup;
    std::vector<SweepRace> all;
    std::set<int> shardsSeen;
    int count = 0;
    for (const std::string& dir : options.mergeDirs) {
        SweepSetup own;
        int index = 0, shardCount = 0;
        std::vector<SweepRace> races;
        if (!ReadSweepFolder(dir, own, index, shardCount, races, error)) {
            std::fprintf(stderr, "snacksprint: %s\n", error.c_str());
            return 2;
        }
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
        if (!shardsSeen.insert(index).second) {
            std::fprintf(stderr, "snacksprint: %s: shard %d/%d is given twice\n", dir.c_str(),
                         index, count);
            return 2;
        }
        all.insert(all.end(), races.begin(), races.end());
    }
    std::string missing;
    for (int i = 1; i <= count; ++i)
        if (!shardsSeen.count(i)) missing += (missing.empty() ? "" : ", ") + std::to_string(i);
    if (!missing.empty()) {
        std::fprintf(stderr, "snacksprint: shard %s of %d missing: nothing merged\n",
                     missing.c_str(), count);
        return 2;
    }
    if (!WriteSweepFolder(options.outDir, setup, 1, 1, all, error)) {
        std::fprintf(stderr, "snacksprint: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "snacksprint: %zu races from %d shard%s; report in %s/report.html\n",
                 all.size(), count, count == 1 ? "" : "s", options.outDir.c_str());
    return 0;
}

}  // namespace app
