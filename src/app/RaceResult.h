#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/RunOptions.h"

namespace app {

// One level's result as the balance sweep keeps it: the summary, where a lost level was lost,
// and the common size each time the player's racer first reached a multiple of SizeStep in z.
struct RaceResult {
    static constexpr double SizeStep = 5;  // units of z between size samples

    std::string outcome = "unfinished";
    std::optional<int> place;
    double seconds = 0;
    double finalSize = 0;
    int arcsFired = 0;
    int rows = 0;
    int eaten = 0;
    int bursts = 0;
    std::optional<double> lostZ;
    std::optional<double> finishZ;  // where the finish line stood
    std::vector<double> sizes;      // sizes[i]: the size at z = i * SizeStep

    std::string ToText() const;  // two lines, numbers rounded as races.csv keeps them
    static bool FromText(const std::string& text, RaceResult& result, std::string& error);
};

// Numbers as the sweep writes them: a fixed count of decimals, so that every copy of a value
// (the racer's own file, races.csv, a merged folder) reads back to the same number.
std::string FixedText(double value, int decimals);

// Plays the run headless like GameRunner does and writes a RaceResult per level played to
// options.raceResultPath; the exit code.
int RunAndRecordRaces(const RunOptions& options);

}  // namespace app
