#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

// Who plays a headless race: the built-in finger, nobody, or a careless random finger.
enum class PlayerModel { Autoplay, Idle, Careless };
const char* PlayerModelName(PlayerModel model);
bool ParsePlayerModel(const std::string& name, PlayerModel& model);

// What one run of the program is asked to do.
struct RunOptions {
    std::string scenePath;
    bool headless = false;
    bool autoplay = false;  // also set by --player autoplay
    std::optional<PlayerModel> player;
    bool quiet = false;
    bool verbose = false;  // the log's diagnostics too
    bool help = false;
    std::optional<uint64_t> seed;
    std::string inputPath;
    std::string tracePath;
    std::string audioOutPath;  // the run's sound as a WAV file
    std::string recordPath;
    std::string dataDir;
    std::string checkScenePath;
    std::string raceResultPath;       // one line per level and the size along the track (the sweep)
    std::string analyticsUrl;         // the collector the events are sent to
    std::string analyticsOutPath;     // the run's events, one JSON line each
    std::optional<bool> analyticsOn;  // --analytics on|off: the consent setting, kept
    std::vector<std::string> sceneSets;  // "OBJECT:Component.field=VALUE", in the order given
    bool describe = false;       // list the scene's objects, or one object's fields, and exit
    std::string describeObject;  // the object's path; empty: the whole tree
    bool watch = false;          // a window's level restarts when the scene file changes
    int levels = 1;
    int64_t frames = -1;  // no bound
};

extern const char* const UsageText;

// Decimal digits and nothing else (no sign, no space), at most 2^64 - 1.
bool ParseDigits(const std::string& text, uint64_t& out);
// A whole number from minimum to maximum written as digits, with a minus sign when negative and
// nothing else in text: no space, no plus sign, no fraction.
bool ParseWhole(const std::string& text, long long minimum, long long maximum, long long& out);
bool ParseWhole(const std::string& text, long long minimum, long long& out);  // no upper bound

// Parses the command line; on a bad argument returns false with a message naming the problem.
bool ParseRunOptions(int argc, const char* const* argv, RunOptions& options, std::string& error);

}  // namespace app
