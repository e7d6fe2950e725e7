#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/runner/RunOptions.h"

namespace app {

// One level's result as the balance sweep keeps it: the summary, where a lost level was lost,
// and the common size each time the player's racer first reached a multiple of SizeStep in z.
// Its fields are written and read in one form only (FieldText, ReadField): a text that the
// sweep could not have written is refused, so whatever is read writes back byte for byte.
struct RaceResult {
    static constexpr double SizeStep = 5;  // units of z between size samples
    static constexpr int FieldCount = 10;  // outcome .. finishZ, as races.csv lists them

    std::string outcome = "unfinished";  // win, lose, unfinished; the sweep's crashed, failed
    std::optional<int> place;
    double seconds = 0;
    double finalSize = 0;
    int arcsFired = 0;
    int rows = 0;
    int playerBites = 0;  // items the player's racer ate
    int allBursts = 0;    // items that burst on a racer, the player's and the rivals'
    std::optional<double> lostZ;
    std::optional<double> finishZ;  // where the finish line stood
    std::vector<double> sizes;      // sizes[i]: the size at z = i * SizeStep

    static const char* FieldName(int field);  // "outcome", "place", ...
    std::string FieldText(int field) const;   // as races.csv and the result file hold it
    // Reads one field as FieldText writes it; false with the reason for any other text.
    bool ReadField(int field, const std::string& text, std::string& error);
    static std::string SizeText(double size);
    static bool ReadSize(const std::string& text, double& size, std::string& error);

    std::string ToText() const;  // two lines: name=value fields, then the sizes
    static bool FromText(const std::string& text, RaceResult& result, std::string& error);
};

// Numbers as the sweep writes them: a fixed count of decimals, so that every copy of a value
// (the racer's own file, races.csv, a merged folder) reads back to the same number.
std::string FixedText(double value, int decimals);
// Reads what FixedText(value, decimals) writes for a value within [minimum, maximum] and nothing
// else (no exponent, sign of zero, other count of decimals, nan or infinity).
bool ReadFixed(const std::string& text, int decimals, double minimum, double maximum,
               double& value);
// Reads a whole number as std::to_string writes it within [minimum, maximum] (no sign, zeros
// in front or spaces).
bool ReadCount(const std::string& text, long long minimum, long long maximum, long long& value);

// Plays the run headless like GameRunner does and writes a RaceResult per level played to
// options.raceResultPath; the exit code.
int RunAndRecordRaces(const RunOptions& options);

}  // namespace app
