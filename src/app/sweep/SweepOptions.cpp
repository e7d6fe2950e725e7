/*
 * Reads the command line of the three sweep modes into SweepOptions. A first pass finds out
 * whether one of --sweep, --merge and --compare is present, and a second reads the arguments in
 * order, with that mode deciding which options are allowed. Checks that depend on several
 * arguments, such as the race limit or the number of folders, wait until the end. Without a mode
 * the function succeeds at once and leaves the arguments to the caller.
 */
#include "app/sweep/SweepOptions.h"

namespace app {

// The race limit stands here as plain text, while the code tests MaxSweepRaces; a change of the
// constant needs a change here too.
const char* const SweepUsageText =
    "\n"
    "Balance sweep:\n"
    "  snacksprint --sweep N [--players LIST] [--jobs J] [--shard I/K] --out DIR\n"
    "              [--set VALUE]... [--vary 'OBJECT:Component.field=V1,V2,...']...\n"
    "              [SCENE.json]\n"
    "      plays seeds 1..N, each race one level from a fresh data folder, once per player\n"
    "      model (LIST: comma-separated autoplay, idle, careless; default all three), J races\n"
    "      at a time (default one per core); --shard I/K plays only the I-th of K slices.\n"
    "      Writes DIR/races.csv and DIR/report.html. --set values go to every race unchanged.\n"
    "      At most 1000000 races (N times the variants times the player models). Exit code\n"
    "      1 when any race crashed, failed or did not end (the count is printed), 2 when DIR\n"
    "      is in use by another sweep or merge, or a --vary is refused. races.csv has the\n"
    "      summary's playerBites and allBursts, and a column for each --vary.\n"
    "      --vary plays the same seeds once per value (several: once per combination) and\n"
    "      puts the variants side by side in the report; its first value is the baseline, or\n"
    "      the scene's own value when the list names it. Each value is checked first.\n"
    "  snacksprint --merge DIR... --out DIR\n"
    "      joins the folders of all K shards into the folder the whole sweep would have made;\n"
    "      a file that the sweep could not have written is refused (exit 2) by line and column.\n"
    "  snacksprint --compare DIR_A DIR_B --out DIR\n"
    "      the report of two whole sweeps side by side, DIR_A the baseline; folders whose seeds\n"
    "      or player models differ are refused.\n";

bool ParseSweepOptions(const std::vector<std::string>& args, SweepOptions& options,
                       std::string& error) {
    // Resets program and defaultScenePath too, so a caller has to set those after this call.
    options = SweepOptions();
    // Looking for the mode first lets options such as --players stand before --sweep. The search
    // starts at 1 to pass over the program name.
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--sweep") options.sweep = true;
        if (args[i] == "--merge") options.merge = true;
        if (args[i] == "--compare") options.compare = true;
    }
    if (!options.sweep && !options.merge && !options.compare) return true;
    // The flags add up as 0 or 1 each, so 2 or more means that modes were mixed.
    if (options.sweep + options.merge + options.compare > 1) {
        error = "--sweep, --merge and --compare cannot be used together";
        return false;
    }
    const std::string mode = options.sweep ? "--sweep" : options.merge ? "--merge" : "--compare";
    options.setup.players = {PlayerModel::Autoplay, PlayerModel::Idle, PlayerModel::Careless};
    // Stays on until the next argument that starts with a dash. In "--merge a b --out d e" the
    // folders are a and b, d belongs to --out, and e is refused as one argument too many.
    bool collecting = false;  // the folders after --merge
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Advances the index of the loop, so the value is not read again as an argument. The
        // reference arg stays bound to the option itself, which is why messages made afterwards
        // still name it.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        // The cap of 100000000 keeps the number within an int; a larger one gets the same message
        // as text that is no number.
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
        if (arg == "--merge" || arg == "--compare") {
            collecting = true;
            continue;
        }
        // Comes after the test for --merge and --compare, which would otherwise switch off the
        // collecting they have just begun.
        if (!arg.empty() && arg[0] == '-') collecting = false;
        if (arg == "--sweep") {
            if (!number(1, options.setup.seeds)) return false;
        } else if (arg == "--players" && options.sweep) {
            // Options tied to options.sweep fall through in the other modes to the branch for
            // unknown dashes, which names the mode that refuses them.
            if (!value(text) || !ParsePlayerList(text, options.setup.players, error)) return false;
        } else if (arg == "--jobs" && options.sweep) {
            // The minimum of 1 leaves 0 to mean that no --jobs was given.
            if (!number(1, options.jobs)) return false;
        } else if (arg == "--shard" && options.sweep) {
            if (!value(text)) return false;
            if (!ParseShard(text, options.shardIndex, options.shardCount)) {
                error = "--shard needs I/K with 1 <= I <= K, not '" + text + "'";
                return false;
            }
        } else if (arg == "--headless" && options.sweep) {
            // Every race of a sweep is headless already.
        } else if (arg == "--set" && options.sweep) {
            if (!value(text)) return false;
            // Each value becomes one line of sweep.txt. A line feed would split it there, and
            // ParseAbout refuses a carriage return.
            if (text.find_first_of("\n\r") != std::string::npos) {
                error = "a --set value must fit on one line";
                return false;
            }
            options.setup.sets.push_back(text);
        } else if (arg == "--vary" && options.sweep) {
            SweepVary vary;
            if (!value(text)) return false;
            if (text.find_first_of("\n\r") != std::string::npos) {
                error = "a --vary value must fit on one line";
                return false;
            }
            if (!ParseVary(text, vary, error)) return false;
            // Each path heads a column in the tables, and a repeated one would set the same field
            // twice in one variant.
            for (const SweepVary& other : options.setup.varies)
                if (other.path == vary.path) {
                    error = "--vary names " + vary.path + " twice";
                    return false;
                }
            options.setup.varies.push_back(vary);
        } else if (arg == "--out") {
            if (!value(options.outDir)) return false;
        } else if (collecting) {
            // Has to be tried before the scene path, as both are plain arguments without a dash.
            options.mergeDirs.push_back(arg);
        } else if (!arg.empty() && arg[0] == '-') {
            error = "'" + arg + "' cannot be used with " + mode;
            return false;
        } else if (options.sweep && options.setup.scenePath.empty()) {
            // The first plain argument is the scene; a second finds the path filled and is refused
            // below.
            options.setup.scenePath = arg;
        } else {
            error = "'" + arg + "' is one argument too many";
            return false;
        }
    }
    if (options.outDir.empty()) {
        error = mode + " needs --out DIR";
        return false;
    }
    const long long races = SweepRaceCount(options.setup);
    const long long variants = VariantCount(options.setup);
    // Seeds, variants and players can each be acceptable and still multiply to too many races.
    // When the variants alone pass the limit, the message says "more than" the limit instead of
    // giving exact counts.
    if (options.sweep && races > MaxSweepRaces) {
        error = "--sweep " + std::to_string(options.setup.seeds) + " with " +
                std::to_string(options.setup.players.size()) + " player models" +
                (variants > MaxSweepRaces
                     ? " and more than " + std::to_string(MaxSweepRaces) + " variants"
                 : variants > 1 ? " and " + std::to_string(variants) + " variants"
                                : "") +
                " is " +
                (variants > MaxSweepRaces ? "more than " + std::to_string(MaxSweepRaces)
                                          : std::to_string(races)) +
                " races; a sweep holds at most " + std::to_string(MaxSweepRaces) +
                " races in memory, shards and merge included";
        return false;
    }
    // The path is written as the scene line of sweep.txt and has to fit there like the values
    // above.
    if (options.setup.scenePath.find_first_of("\n\r") != std::string::npos) {
        error = "a scene path must fit on one line";
        return false;
    }
    if (options.merge && options.mergeDirs.empty()) {
        error = "--merge needs the shard folders to join";
        return false;
    }
    // The two folders share the list that --merge uses, in the order given, so the first is DIR_A,
    // the baseline.
    if (options.compare && options.mergeDirs.size() != 2) {
        error = "--compare needs two sweep folders, DIR_A and DIR_B, not " +
                std::to_string(options.mergeDirs.size());
        return false;
    }
    return true;
}

}  // namespace app
