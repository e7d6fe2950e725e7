#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

// How a level ended for the player: a win, a loss, or not at all (the run stopped first); and,
// for a sweep's race whose process gave no result, how that process ended.
enum class Outcome { Win, Lose, Unfinished, Crashed, Failed };
const char* OutcomeName(Outcome outcome);  // "win", "lose", "unfinished", "crashed", "failed"
bool Ended(Outcome outcome);               // a win or a loss

// One level as the runner saw it: printed as a JSON line at the end of a run, written to a
// race's result file (--race-result) and kept in a sweep's tables. The runner also records
// where a lost level was lost and the common size each time the player's racer first reached a
// multiple of SizeStep in z. The sweep's fields are written and read in one form only
// (FieldText, ReadField): a text that the sweep could not have written is refused, so whatever
// is read writes back byte for byte.
struct RaceResult {
    static constexpr double SizeStep = 5;  // units of z between size samples
    static constexpr int FieldCount = 10;  // outcome .. finishZ, as races.csv lists them

    int level = 0;
    Outcome outcome = Outcome::Unfinished;
    std::optional<int> place;
    double seconds = 0;
    double finalSize = 0;  // a float of the game's, kept exactly
    int arcsFired = 0;
    int rows = 0;
    int playerBites = 0;  // items the player's racer ate
    int allBursts = 0;    // items that burst on a racer, the player's and the rivals'
    int storedLevel = 0;
    std::optional<double> lostZ;
    std::optional<double> finishZ;  // where the finish line stood
    std::vector<double> sizes;      // sizes[i]: the size at z = i * SizeStep

    std::string ToJson() const;  // the run's summary line: level .. storedLevel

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

}  // namespace app
