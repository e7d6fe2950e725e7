/*
 * Turns the command line into a RunOptions and holds the usage text. ParseRunOptions walks the
 * arguments once, with two local helpers that fetch an option's value or number, and tests which
 * options go together only after the walk. Numbers with a range go through ParseWhole, which
 * handles sign and limits and leaves the digits to ParseDigits. The small parsers write their
 * result only on success, while ParseRunOptions fills its struct as it goes, so after a false
 * return the struct holds part of the command line.
 */
#include "app/runner/RunOptions.h"

#include <climits>
#include <cstdint>

#include "platform/scenefile/SceneOverrides.h"
#include "platform/storage/AnalyticsPackage.h"

namespace app {

// One literal made of adjacent pieces, so each printed line needs its own \n at the end of its
// piece. The option names are plain text: a change here or in ParseRunOptions has to be made in
// the other by hand.
const char* const UsageText =
    "Usage: snacksprint [options] [SCENE.json]\n"
    "\n"
    "Plays Snack Sprint. SCENE.json defaults to the game's level scene.\n"
    "\n"
    "Options:\n"
    "  --headless          run without a window (fixed 1/60 s frames)\n"
    "  --seed N            seed the random generator, for a repeatable run (a replay\n"
    "                      refuses a seed other than its recording's)\n"
    "  --input FILE        play scripted pointer events from a JSON file\n"
    "  --autoplay          a built-in finger steers toward food and away from large items\n"
    "  --player MODEL      who plays: autoplay (the built-in finger), idle (nobody) or\n"
    "                      careless (a random swipe every second or so, seeded by --seed)\n"
    "  --levels K          play K levels; on each end screen the button a player would tap is\n"
    "                      tapped (next on a win, retry on a loss). Default 1\n"
    "  --frames N          stop after N frames at the latest\n"
    "  --trace FILE        write what happens, frame by frame, as JSON lines\n"
    "  --audio-out FILE    write the run's sound as a 16-bit PCM WAV file, in game time (a\n"
    "                      headless run is otherwise silent)\n"
    "  --record FILE       write the pointer input the run received, with its frame times and\n"
    "                      seed, as an input script: --input FILE replays the same race\n"
    "  --data-dir DIR      keep saved progress and analytics in DIR. Without it a window\n"
    "                      keeps the player's save in $SNACKSPRINT_DATA_DIR,\n"
    "                      $XDG_DATA_HOME/snacksprint or ~/.local/share/snacksprint, and a\n"
    "                      headless run starts from an empty store and saves nothing,\n"
    "                      so the same seed always plays the same level\n"
    "  --analytics-url URL send the analytics events to a collector (http or https) in\n"
    "                      batches; what cannot be sent waits in the data folder\n"
    "  --analytics-out FILE write the run's analytics events to FILE, one JSON line each\n"
    "  --analytics on|off  turn analytics on or off, and keep that choice: off sends and keeps\n"
    "                      nothing and clears what was waiting\n"
    "  --set 'OBJECT:Component.field=VALUE'\n"
    "                      set one value of the scene for this run, checked as the scene\n"
    "                      file's own (repeatable), e.g. Level:LevelController._startOffset=40\n"
    "  --quiet             silence the log\n"
    "  --verbose           show the log's diagnostics too: the food generator's rows, a line\n"
    "                      CHAIN::LAID::LENGTH for each open chain at each row, under a key\n"
    "  --check-scene FILE  check a scene file and report every set-up error, then exit;\n"
    "                      on success say how many objects, components and references\n"
    "                      it checked\n"
    "  --describe [OBJECT] list the scene's objects (templates included) by the paths\n"
    "                      --set takes, with their components; with OBJECT, its fields:\n"
    "                      type, value, and unit and meaning where the game gives them\n"
    "                      (an OBJECT never ends in .json: that is the scene file)\n"
    "  --watch             in a window: when the scene file changes on disk, the level\n"
    "                      restarts from it; an edit that the scene check refuses is shown\n"
    "                      and the last good scene plays on\n"
    "  --race-result FILE  write each level's result and the player's size along the track\n"
    "  --sweep N ...       play seeds 1..N once per player model in parallel and write a report\n"
    "                      (see the README: --players, --jobs, --shard, --out, --merge)\n"
    "  --help              show this text\n"
    "\n"
    "At the end of a run one JSON line per level played is printed: level, outcome\n"
    "(\"win\", \"lose\" or \"unfinished\"), place, seconds, finalSize, arcsFired, rows,\n"
    "playerBites (the items the player's racer ate), allBursts (the items that burst on any\n"
    "racer, the player's and the rivals') and storedLevel.\n"
    "\n"
    "Exit codes: 0 for a completed run, 2 for bad arguments or input files (a scene that\n"
    "--check-scene refuses, and an output into a folder that does not exist, included), 1 for\n"
    "an internal error, an output file that could not be written (none is left half written),\n"
    "or a level that did not end within 600 s of play.\n";

// Builds the number in a local and copies it to out at the end, so a refused text leaves out as it
// was. Leading zeros are accepted: "007" gives 7.
bool ParseDigits(const std::string& text, uint64_t& out) {
    if (text.empty()) return false;
    uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, because unsigned arithmetic would wrap silently. With
        // 1844674407370955161 read so far, a next digit of 5 passes and gives 2^64 - 1; a 6 lowers
        // the limit to 1844674407370955160 and is refused.
        if (value > (UINT64_MAX - digit) / 10) return false;  // more than 64 bits hold
        value = value * 10 + digit;
    }
    out = value;
    return true;
}

// Splits off a leading minus, reads the rest as an unsigned magnitude, then applies the sign and
// the range. A lone "-" fails because ParseDigits refuses an empty text, and "--5" because the
// second minus is no digit. out changes only on success.
bool ParseWhole(const std::string& text, long long minimum, long long maximum, long long& out) {
    const bool negative = !text.empty() && text[0] == '-';
    uint64_t magnitude = 0;
    if (!ParseDigits(negative ? text.substr(1) : text, magnitude)) return false;
    constexpr uint64_t Largest = static_cast<uint64_t>(LLONG_MAX);
    // A negative number may be one larger in magnitude than a positive one: 9223372036854775808 is
    // refused as it stands but passes after a minus, where it is LLONG_MIN.
    if (magnitude > (negative ? Largest + 1 : Largest)) return false;
    // Negates while still unsigned, since LLONG_MIN has no positive long long counterpart. For
    // "-5", 0 - 5 wraps to 2^64 - 5, and the cast makes it -5.
    const long long value =
        negative ? static_cast<long long>(0 - magnitude) : static_cast<long long>(magnitude);
    if (value < minimum || value > maximum) return false;
    out = value;
    return true;
}

const char* PlayerModelName(PlayerModel model) {
    switch (model) {
        case PlayerModel::Autoplay:
            return "autoplay";
        case PlayerModel::Idle:
            return "idle";
        case PlayerModel::Careless:
            return "careless";
    }
    return "";
}

// Compares against PlayerModelName, so the spelling of each name is kept in one place. The match
// is exact, including case. A new model has to be added to this list as well as to that switch, or
// its name is refused.
bool ParsePlayerModel(const std::string& name, PlayerModel& model) {
    for (PlayerModel m : {PlayerModel::Autoplay, PlayerModel::Idle, PlayerModel::Careless})
        if (name == PlayerModelName(m)) {
            model = m;
            return true;
        }
    return false;
}

bool ParseWhole(const std::string& text, long long minimum, long long& out) {
    return ParseWhole(text, minimum, LLONG_MAX, out);
}

// The walk starts at 1 because argv[0] is the program's name. A value option given twice keeps the
// later value, while --set collects. --help does not end the walk, so a bad argument after it
// still makes the parse fail.
bool ParseRunOptions(int argc, const char* const* argv, RunOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the current one and moves i onto it, so the loop's own step
        // goes on past the value. The next argument is taken whatever it looks like: "--trace
        // --quiet" makes --quiet the trace path.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        auto number = [&](long long minimum, long long maximum, long long& out) {
            std::string text;
            if (!value(text)) return false;
            if (!ParseWhole(text, minimum, maximum, out)) {
                error = arg + " needs a whole number from " + std::to_string(minimum) + " to " +
                        std::to_string(maximum) + ", not '" + text + "'";
                return false;
            }
            return true;
        };
        long long n = 0;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--autoplay") {
            options.autoplay = true;
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--seed") {
            // Read with ParseDigits and not with number, because a seed may use all 64 bits and
            // number stops at LLONG_MAX.
            std::string text;
            uint64_t seed = 0;
            if (!value(text)) return false;
            if (!ParseDigits(text, seed)) {
                error = arg + " needs a whole number from 0 to " + std::to_string(UINT64_MAX) +
                        ", not '" + text + "'";
                return false;
            }
            options.seed = seed;
        } else if (arg == "--levels") {
            if (!number(1, INT_MAX, n)) return false;
            options.levels = static_cast<int>(n);
        } else if (arg == "--frames") {
            if (!number(1, LLONG_MAX, n)) return false;
            options.frames = n;
        } else if (arg == "--input") {
            if (!value(options.inputPath)) return false;
        } else if (arg == "--trace") {
            if (!value(options.tracePath)) return false;
        } else if (arg == "--audio-out") {
            if (!value(options.audioOutPath)) return false;
        } else if (arg == "--record") {
            if (!value(options.recordPath)) return false;
        } else if (arg == "--data-dir") {
            if (!value(options.dataDir)) return false;
        } else if (arg == "--analytics-url") {
            if (!value(options.analyticsUrl)) return false;
            std::string why;
            // On a refusal the reason comes back in why, and the option's name is put in front to
            // make the message.
            if (!platform::AnalyticsPackage::AcceptsCollectorUrl(options.analyticsUrl, why)) {
                error = arg + " " + why;
                return false;
            }
        } else if (arg == "--analytics-out") {
            if (!value(options.analyticsOutPath)) return false;
        } else if (arg == "--analytics") {
            std::string text;
            if (!value(text)) return false;
            if (text != "on" && text != "off") {
                error = arg + " needs on or off, not '" + text + "'";
                return false;
            }
            options.analyticsOn = text == "on";
        } else if (arg == "--set") {
            std::string text;
            platform::SceneOverride parsed;
            // Parsed here only to refuse a malformed setting early; the result is dropped and the
            // text itself is stored. The || stops at a missing value, so the message from value is
            // not replaced by one from the scene parser.
            if (!value(text) || !platform::ParseSceneOverride(text, parsed, error)) return false;
            options.sceneSets.push_back(text);
        } else if (arg == "--check-scene") {
            if (!value(options.checkScenePath)) return false;
        } else if (arg == "--describe") {
            options.describe = true;
            // The object is optional: a scene file or an option that follows is not one.
            const std::string next = i + 1 < argc ? argv[i + 1] : "";
            // The size test comes first because size() - 5 would wrap on a shorter text. So
            // "--describe Level" takes Level as the object, while in "--describe a.json" the file
            // is left for the next turn of the loop, which treats it as a scene file.
            const bool isScene = next.size() >= 5 && next.compare(next.size() - 5, 5, ".json") == 0;
            if (!next.empty() && next[0] != '-' && !isScene) options.describeObject = argv[++i];
        } else if (arg == "--watch") {
            options.watch = true;
        } else if (arg == "--race-result") {
            if (!value(options.raceResultPath)) return false;
        } else if (arg == "--player") {
            std::string name;
            if (!value(name)) return false;
            PlayerModel model;
            if (!ParsePlayerModel(name, model)) {
                error = "--player needs autoplay, idle or careless, not '" + name + "'";
                return false;
            }
            options.player = model;
        } else if (!arg.empty() && arg[0] == '-') {
            error = "unknown option '" + arg + "'";
            return false;
        } else if (options.scenePath.empty()) {
            options.scenePath = arg;
        } else {
            error = "only one scene file can be played, not also '" + arg + "'";
            return false;
        }
    }
    // These checks wait until all arguments are read, so "--input f --autoplay" is refused just
    // like the other order.
    if (options.autoplay && !options.inputPath.empty()) {
        error = "--autoplay and --input cannot be used together";
        return false;
    }
    if (options.watch && options.headless) {
        error =
            "--watch needs a window: a headless run reads its scene once (leave out --headless)";
        return false;
    }
    if (options.player) {
        if (!options.inputPath.empty()) {
            error = "--player and --input cannot be used together";
            return false;
        }
        // --autoplay beside --player autoplay says the same thing twice and is accepted; beside
        // idle or careless it contradicts the model.
        if (options.autoplay && *options.player != PlayerModel::Autoplay) {
            error = "--autoplay and --player " + std::string(PlayerModelName(*options.player)) +
                    " cannot be used together";
            return false;
        }
        // Brings the two spellings together: from here on the flag is true for --player autoplay
        // too, so code that reads only the flag sees it.
        options.autoplay = *options.player == PlayerModel::Autoplay;
    }
    return true;
}

}  // namespace app
