/*
 * Turns the races of a sweep into the text of its folder and back again. Writing sorts the races,
 * builds both tables and the description from one SweepSetup, and saves them with the report page.
 * Reading starts with sweep.txt, because the setup in it decides the header, the number of races
 * and the first fields of each row; races.csv comes next, and sizes.csv is then matched against
 * the races just read. Both directions share RaceKey and the header functions, which keeps the
 * written and the expected text in step. Parsing stops at the first mismatch and describes it in
 * error.
 */
#include "app/sweep/SweepFolder.h"

#include <algorithm>

#include "app/sweep/SweepReport.h"
#include "platform/os/Folders.h"
#include "platform/text/TextFile.h"

namespace app {

using platform::Folders;

namespace {

// A variant's value as a field of races.csv: quoted, its quotes doubled, when it holds a comma
// or a quote ([1, 0, 0], "Player").
std::string CsvValue(const std::string& value) {
    if (value.find_first_of(",\"") == std::string::npos) return value;
    std::string quoted = "\"";
    // With its quotes, "Player" becomes """Player""": one quote to open, two for each quote
    // inside, one to close.
    for (const char c : value) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// The fields that say which race a row is: its seed, its player model and its variant's values.
std::string RaceKey(const SweepSetup& setup, const SweepRace& race) {
    // The key ends in a comma. Callers append the next field directly, and a prefix test against
    // it cannot take seed 1 for seed 10.
    std::string key = std::to_string(race.seed) + "," + PlayerModelName(race.player) + ",";
    if (setup.varies.empty()) return key;
    for (const std::string& value : VariantValues(setup, race.variant))
        key += CsvValue(value) + ",";
    return key;
}

// The note goes in as it is, without CsvValue, so it must hold no comma or line break;
// NoteAsWritten holds the reader to the same rule.
std::string CsvRow(const SweepSetup& setup, const SweepRace& race) {
    std::string row = RaceKey(setup, race);
    for (int i = 0; i < RaceResult::FieldCount; ++i)
        row += (i ? "," : "") + race.result.FieldText(i);
    return row + "," + race.note + "\n";
}

// The names must stand in the order in which RaceResult numbers its fields, since CsvRow writes
// and ParseSweepFolder reads them by index, with the note last.
const char* const CsvResultColumns =
    "outcome,place,seconds,finalSize,arcsFired,rows,playerBites,allBursts,lostZ,finishZ,note\n";
// Sweeps before the counts were named for what they count: the same columns.
const char* const OlderCsvHeader =
    "seed,player,outcome,place,seconds,finalSize,arcsFired,rows,eaten,bursts,lostZ,finishZ,note\n";
constexpr size_t ResultFields = 1 + RaceResult::FieldCount;  // with the note

// seed, player, one column for each varied value, then the race's result.
std::string CsvHeader(const SweepSetup& setup) {
    std::string header = "seed,player,";
    for (const SweepVary& vary : setup.varies) header += vary.path + ",";
    return header + CsvResultColumns;
}

// Starts with the same columns as races.csv, so that RaceKey fits the rows of both tables; all the
// sizes of a race share the one last column.
std::string SizesHeader(const SweepSetup& setup) {
    std::string header = "seed,player,";
    for (const SweepVary& vary : setup.varies) header += vary.path + ",";
    return header + "sizes\n";
}
// "exit code N; no result: " and the first 200 characters of what the race wrote on stderr.
constexpr size_t MaxNoteLength = 256;

// Sizes are parted by spaces. A race without sizes gives a row that ends at the comma of its key,
// which ParseSizes reads back as an empty list.
std::string SizesRow(const SweepSetup& setup, const SweepRace& race) {
    std::string row = RaceKey(setup, race);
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
    // Requiring the final line break does two jobs: the search below finds an end for each line,
    // and a successful call returns at least one line, so callers may use lines[0] unchecked.
    if (text.empty() || text.back() != '\n') {
        error = path + ": does not end with a line break (is it cut short?)";
        return false;
    }
    size_t from = 0;
    while (from < text.size()) {
        const size_t end = text.find('\n', from);
        lines.push_back({text.substr(from, end - from), static_cast<int>(lines.size()) + 1});
        // Steps over the line break. After the last one this equals the size of the text, so no
        // empty line is added at the end, while an empty line in the middle is kept.
        from = end + 1;
    }
    return true;
}

std::string At(const std::string& path, const TextLine& line, size_t column) {
    return path + ":" + std::to_string(line.number) + ":" + std::to_string(column + 1) + ": ";
}

// The fields of a CSV line and the columns they start at (from 0).
std::vector<std::pair<std::string, size_t>> FieldsOf(const std::string& line) {
    // Splits at each comma and knows nothing of quotes, so the key, which may hold quoted values,
    // has to be cut off before the result fields are split.
    std::vector<std::pair<std::string, size_t>> fields;
    size_t from = 0;
    while (true) {
        // With no comma left, find gives npos and min turns it into the end of the line. An empty
        // line thus yields one empty field, and a line ending in a comma yields an empty last
        // field.
        const size_t end = std::min(line.find(',', from), line.size());
        fields.push_back({line.substr(from, end - from), from});
        if (end == line.size()) return fields;
        from = end + 1;
    }
}

// The casts make bytes above 0x7f compare as large numbers whether or not char is signed. Length
// is tested in bytes.
bool NoteAsWritten(const std::string& note) {
    if (note.size() > MaxNoteLength) return false;
    for (const char c : note)
        if (c == ',' || static_cast<unsigned char>(c) < ' ' || static_cast<unsigned char>(c) > 0x7f)
            return false;
    return true;
}

// sweep.txt: seeds, players, scene and shard in that order, then the --set values, then each
// --vary with its baseline value on the line after it.
bool ParseAbout(const std::string& path, const std::string& text, SweepSetup& setup,
                int& shardIndex, int& shardCount, std::string& error) {
    std::vector<TextLine> lines;
    if (!LinesOf(path, text, lines, error)) return false;
    const char* const keys[] = {"seeds", "players", "scene", "shard"};
    for (size_t i = 0; i < lines.size(); ++i) {
        const TextLine& line = lines[i];
        // The position of a line decides which key it must have. After the fourth line that is
        // "set" until the first vary line; from there on vary and baseline alternate. Lines set,
        // vary, baseline, vary pass, but a set line after a baseline is refused, because a vary is
        // due there.
        std::string key = i < 4 ? keys[i] : "set";
        if (i >= 4 && (!setup.varies.empty() || line.text.compare(0, 5, "vary=") == 0))
            key = i > 4 && lines[i - 1].text.compare(0, 5, "vary=") == 0 ? "baseline" : "vary";
        const std::string start = key + "=";
        if (line.text.compare(0, start.size(), start) != 0) {
            error = At(path, line, 0) + "'" + line.text.substr(0, 40) + "' is not " + start +
                    (i < 4 ? ""
                           : " (after seeds, players, scene and shard come --set values, then "
                             "each --vary and its baseline)");
            return false;
        }
        const std::string value = line.text.substr(start.size());
        // Points at the first character of the value, just past "key=", for the messages below.
        const std::string at = At(path, line, start.size());
        long long n = 0;
        if (key == "seeds") {
            // The upper bound also keeps the cast to int below within range.
            if (!ReadCount(value, 1, MaxSweepRaces, n)) {
                error = at + "seeds '" + value + "' is not a whole number from 1 to " +
                        std::to_string(MaxSweepRaces);
                return false;
            }
            setup.seeds = static_cast<int>(n);
        } else if (key == "players") {
            std::string why;
            // Parsing is not enough: the list must also come out the same when written again,
            // which is what lets SweepFolderTexts reproduce the file byte for byte. The shard and
            // vary values are held to the same test.
            if (!ParsePlayerList(value, setup.players, why) || PlayerList(setup.players) != value) {
                error = at + "players '" + value +
                        "' is not a list of autoplay, idle and careless in that order" +
                        (why.empty() ? "" : ": " + why);
                return false;
            }
        } else if (key == "shard") {
            if (!ParseShard(value, shardIndex, shardCount) ||
                ShardText(shardIndex, shardCount) != value) {
                error = at + "shard '" + value + "' is not I/K with 1 <= I <= K";
                return false;
            }
        } else if (value.find('\r') != std::string::npos) {
            // Lines are split at line feeds alone, so a file converted to CRLF would leave a
            // carriage return at the end of a value. This branch comes before those of scene, set,
            // vary and baseline and so covers all four.
            error = at + "a carriage return in the " + key + " value";
            return false;
        } else if (key == "scene") {
            setup.scenePath = value;
        } else if (key == "set") {
            setup.sets.push_back(value);
        } else if (key == "vary") {
            SweepVary vary;
            std::string why;
            if (!ParseVary(value, vary, why) || vary.Text() != value) {
                error = at + "vary '" + value.substr(0, 80) + "' is not as a sweep writes it" +
                        (why.empty() ? "" : ": " + why);
                return false;
            }
            setup.varies.push_back(vary);
        } else {
            // There is a last vary here, because a baseline is expected only right after a vary
            // line, and that line has already been added.
            SweepVary& vary = setup.varies.back();
            // Compares text, not numbers, and keeps the index: with the values 1,2,3 the line
            // baseline=2 gives index 1.
            const auto found = std::find(vary.values.begin(), vary.values.end(), value);
            if (found == vary.values.end()) {
                error = at + "baseline '" + value.substr(0, 80) + "' is not one of the values of " +
                        vary.path;
                return false;
            }
            vary.baseline = static_cast<size_t>(found - vary.values.begin());
        }
    }
    // The loop judges the lines that are present, so a file that stops early is caught here: one
    // with fewer than four lines, or one whose last vary has no baseline.
    if (lines.size() < 4 ||
        (!setup.varies.empty() && lines.back().text.compare(0, 9, "baseline=") != 0)) {
        error = path + ": needs seeds, players, scene and shard" +
                (setup.varies.empty() ? "" : ", and a baseline after each vary");
        return false;
    }
    // A seed count within the limit can still give too many races once multiplied: 400000 seeds
    // with 3 player models are 1200000 races, above the 1000000 of the usage text.
    const long long races = SweepRaceCount(setup);
    if (races > MaxSweepRaces) {
        const long long variants = VariantCount(setup);
        // Column 6 is where the number starts, after the six characters of "seeds=".
        error = At(path, lines[0], 6) + std::to_string(setup.seeds) + " seeds with " +
                std::to_string(setup.players.size()) + " player models" +
                (variants > 1 ? " and " + std::to_string(variants) + " variants" : "") + " is " +
                std::to_string(races) + " races; a sweep holds at most " +
                std::to_string(MaxSweepRaces);
        return false;
    }
    return true;
}

// sizes.csv, row by row beside races.csv: the same races in the same order.
bool ParseSizes(const std::string& path, const std::string& text, const SweepSetup& setup,
                std::vector<SweepRace>& races, std::string& error) {
    std::vector<TextLine> lines;
    if (!LinesOf(path, text, lines, error)) return false;
    // LinesOf drops the line break, and it is put back for the comparison with the header as
    // written.
    if (lines[0].text + "\n" != SizesHeader(setup)) {
        error = At(path, lines[0], 0) + "the first line is not the sizes.csv header";
        return false;
    }
    // Once the counts agree, races[i - 1] below exists for each line after the header.
    if (lines.size() - 1 != races.size()) {
        error = path + ": holds " + std::to_string(lines.size() - 1) + " races, races.csv " +
                std::to_string(races.size());
        return false;
    }
    for (size_t i = 1; i < lines.size(); ++i) {
        const TextLine& line = lines[i];
        SweepRace& race = races[i - 1];
        // Built from the race already read from races.csv, so a row that is swapped, missing or
        // from another sweep fails the prefix test.
        const std::string key = RaceKey(setup, race);
        if (line.text.compare(0, key.size(), key) != 0) {
            error = At(path, line, 0) + "needs the race of races.csv line " +
                    std::to_string(i + 1) + " here: " + key + "SIZES";
            return false;
        }
        const std::string& sizes = line.text;
        size_t from = key.size();
        // The second condition gives a trailing space one more round, with empty text for
        // ReadSize, so that it is not passed over in silence. With no sizes, the character before
        // from is the comma of the key and the loop does not run.
        while (from < sizes.size() || (from == sizes.size() && sizes[from - 1] == ' ')) {
            const size_t end = std::min(sizes.find(' ', from), sizes.size());
            double size = 0;
            std::string why;
            if (!RaceResult::ReadSize(sizes.substr(from, end - from), size, why)) {
                error = At(path, line, from) + why;
                return false;
            }
            race.result.sizes.push_back(size);
            // After the last size, end is the length of the line and from goes one past it, which
            // ends the loop.
            from = end + 1;
        }
    }
    return true;
}

}  // namespace

SweepFolderText SweepFolderTexts(const SweepSetup& setup, int shardIndex, int shardCount,
                                 std::vector<SweepRace> races) {
    // Sorts its own copy, so rows follow RaceBefore whatever order the races arrive in, and the
    // vector of the caller keeps its order.
    std::sort(races.begin(), races.end(), RaceBefore);
    SweepFolderText text;
    text.races = CsvHeader(setup);
    text.sizes = SizesHeader(setup);
    // Both tables grow in the same loop, which puts a race on the same line in each, as ParseSizes
    // requires.
    for (const SweepRace& race : races) {
        text.races += CsvRow(setup, race);
        text.sizes += SizesRow(setup, race);
    }
    // The order of these lines is the one ParseAbout demands; a new line or another order here
    // needs the same change there.
    text.about = "seeds=" + std::to_string(setup.seeds) + "\n";
    text.about += "players=" + PlayerList(setup.players) + "\n";
    text.about += "scene=" + setup.scenePath + "\n";
    text.about += "shard=" + ShardText(shardIndex, shardCount) + "\n";
    for (const std::string& set : setup.sets) text.about += "set=" + set + "\n";
    for (const SweepVary& vary : setup.varies)
        text.about += "vary=" + vary.Text() + "\nbaseline=" + vary.values[vary.baseline] + "\n";
    return text;
}

bool WriteSweepFolder(const std::string& dir, const SweepSetup& setup, int shardIndex,
                      int shardCount, std::vector<SweepRace> races, std::string& error) {
    // SweepFolderTexts sorts a copy of its own, but the report page takes the races as they are
    // given, so they are sorted here as well.
    std::sort(races.begin(), races.end(), RaceBefore);
    const SweepFolderText text = SweepFolderTexts(setup, shardIndex, shardCount, races);
    // The folder has to exist before the files. The chain stops at the first failure, and files
    // written before it stay in the folder.
    return Folders::Make(dir, error) &&
           Folders::WriteTextFile(dir + "/races.csv", text.races, error) &&
           Folders::WriteTextFile(dir + "/sizes.csv", text.sizes, error) &&
           Folders::WriteTextFile(dir + "/sweep.txt", text.about, error) &&
           Folders::WriteTextFile(dir + "/report.html", SweepReportPage(setup, races), error);
}

bool ParseSweepFolder(const std::string& dir, const SweepFolderText& text, SweepSetup& setup,
                      int& shardIndex, int& shardCount, std::vector<SweepRace>& races,
                      std::string& error) {
    // ParseAbout appends to the sets and varies, so leftovers of an earlier call must go first.
    // After a failure, setup and races may be partly filled.
    setup = SweepSetup();
    races.clear();
    if (!ParseAbout(dir + "/sweep.txt", text.about, setup, shardIndex, shardCount, error))
        return false;
    const std::string path = dir + "/races.csv";
    std::vector<TextLine> lines;
    if (!LinesOf(path, text.races, lines, error)) return false;
    const std::string header = lines[0].text + "\n";
    // The older header is accepted only when nothing is varied, since it has no columns for varied
    // values.
    if (header != CsvHeader(setup) && (!setup.varies.empty() || header != OlderCsvHeader)) {
        error = At(path, lines[0], 0) + "the first line is not the races.csv header" +
                (setup.varies.empty() ? "" : " of a sweep varying what sweep.txt says");
        return false;
    }
    const long long expected = ShardRaceCount(setup, shardIndex, shardCount);
    const std::string shard = "shard " + ShardText(shardIndex, shardCount);
    const size_t keyFields = 2 + setup.varies.size();
    for (size_t i = 1; i < lines.size(); ++i) {
        const TextLine& line = lines[i];
        const long long k = static_cast<long long>(i) - 1;
        // Tested before ShardRace is called, so that k stays below the number of races in the
        // shard.
        if (k >= expected) {
            error = At(path, line, 0) + "more races than the " + std::to_string(expected) +
                    " races of " + shard;
            return false;
        }
        // Seed, player and variant come from the setup and not from the row; the row merely has to
        // begin with the same key. This forces both the set of races and their order.
        SweepRace race = ShardRace(setup, shardIndex, shardCount, k);
        const std::string key = RaceKey(setup, race);
        if (line.text.compare(0, key.size(), key) != 0) {
            const std::string variant =
                setup.varies.empty() ? "" : " and variant " + VariantLabel(setup, race.variant);
            // Used for the message alone, where a quoted value split at its comma does no harm.
            // There is at least one field, so got[0] exists.
            const auto got = FieldsOf(line.text);
            error = At(path, line, 0) + "needs the race of seed " + std::to_string(race.seed) +
                    " and player " + PlayerModelName(race.player) + variant +
                    " here (the races of " + shard + " in order), not '" +
                    got[0].first.substr(0, 20) +
                    (got.size() > 1 ? "," + got[1].first.substr(0, 20) : "") + "'";
            return false;
        }
        // Splitting after the key keeps commas inside quoted variant values out of the count.
        auto fields = FieldsOf(line.text.substr(key.size()));
        // Moves the columns back to places in the whole line: behind the 11 characters of
        // "1,autoplay," the first field starts at 11, printed as column 12.
        for (auto& field : fields) field.second += key.size();
        if (fields.size() != ResultFields) {
            // With too many fields the message points at the comma before the first surplus one,
            // with too few at the end of the line.
            const size_t column =
                fields.size() > ResultFields ? fields[ResultFields].second - 1 : line.text.size();
            error = At(path, line, column) + "a row has " +
                    std::to_string(keyFields + ResultFields) + " fields, this one " +
                    std::to_string(keyFields + fields.size());
            return false;
        }
        for (int f = 0; f < RaceResult::FieldCount; ++f) {
            std::string why;
            if (!race.result.ReadField(f, fields[f].first, why)) {
                error = At(path, line, fields[f].second) + why;
                return false;
            }
        }
        race.note = fields[ResultFields - 1].first;
        if (!NoteAsWritten(race.note)) {
            error = At(path, line, fields[ResultFields - 1].second) + "a note is at most " +
                    std::to_string(MaxNoteLength) + " printable ASCII characters, with no comma";
            return false;
        }
        races.push_back(race);
    }
    // The loop has refused surplus rows, so what is caught here is a file with too few.
    if (static_cast<long long>(races.size()) != expected) {
        error = path + ": holds " + std::to_string(races.size()) + " races, not the " +
                std::to_string(expected) + " races of " + shard;
        return false;
    }
    return ParseSizes(dir + "/sizes.csv", text.sizes, setup, races, error);
}

bool ReadSweepFolder(const std::string& dir, SweepSetup& setup, int& shardIndex, int& shardCount,
                     std::vector<SweepRace>& races, std::string& error) {
    SweepFolderText text;
    // Pairs each file with the member it fills. All three are read, each up to MaxSweepTableBytes,
    // before anything is parsed; report.html is not needed.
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

}  // namespace app
