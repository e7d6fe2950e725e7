/*
 * Turns race results into text and back. ToJson only writes, while FieldText and ReadField are a
 * pair that ToText and FromText use for whole results. Reading is strict because ReadFixed and
 * ReadCount write the parsed number out again and compare it with the text they were given. So the
 * number of decimals for a field has to be the same on the writing and the reading side, or its
 * own output would be refused.
 */
#include "app/runner/RaceResult.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>

#include "app/runner/JsonLine.h"
#include "app/runner/RunOptions.h"

namespace app {

namespace {

// The game's sizes, positions and times are floats: nothing the sweep writes is larger.
constexpr double MaxValue = std::numeric_limits<float>::max();
// The longest number FixedText writes within MaxValue: 39 digits, a sign, a point, 4 decimals.
constexpr size_t MaxNumberText = 48;
// ReadField recognises only the outcomes listed here, so a new one has to be added both here and
// in OutcomeName to be read back.
constexpr Outcome Outcomes[] = {Outcome::Win, Outcome::Lose, Outcome::Unfinished, Outcome::Crashed,
                                Outcome::Failed};

}  // namespace

const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::Win:
            return "win";
        case Outcome::Lose:
            return "lose";
        case Outcome::Unfinished:
            return "unfinished";
        case Outcome::Crashed:
            return "crashed";
        case Outcome::Failed:
            break;
    }
    // Also reached by a value outside the enum.
    return "failed";
}

bool Ended(Outcome outcome) {
    return outcome == Outcome::Win || outcome == Outcome::Lose;
}

std::string RaceResult::ToJson() const {
    JsonLine line;
    line.Add("level", level).Add("outcome", OutcomeName(outcome));
    // An absent place is written as null, so the key is there in every line.
    if (place)
        line.Add("place", *place);
    else
        line.AddNull("place");
    line.Add("seconds", seconds)
        .Add("finalSize", static_cast<float>(finalSize))
        .Add("arcsFired", arcsFired)
        .Add("rows", rows)
        .Add("playerBites", playerBites)
        .Add("allBursts", allBursts)
        .Add("storedLevel", storedLevel);
    return line.Text();
}

std::string FixedText(double value, int decimals) {
    // The first call only measures. The string gets one character more for the terminating zero
    // that the second call writes, and pop_back takes it off again.
    const int length = std::snprintf(nullptr, 0, "%.*f", decimals, value);
    std::string text(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
    text.pop_back();
    // A small negative value can round to zero and keep its sign: -0.001 with 2 decimals prints as
    // -0.00 and becomes 0.00. A text with any other digit, such as -0.50, keeps its minus.
    if (text.find_first_not_of("-0.") == std::string::npos && text[0] == '-') text.erase(0, 1);
    return text;
}

bool ReadFixed(const std::string& text, int decimals, double minimum, double maximum,
               double& value) {
    if (text.empty() || text.size() > MaxNumberText) return false;
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    if (*end != '\0' || !std::isfinite(number) || number < minimum || number > maximum)
        return false;
    // strtod is more lenient than the format. With 2 decimals, "1.50" writes back as itself and
    // passes, while "1.5", "+1.50", " 1.50" and "15e-1" parse to the same number but are refused
    // here. On any refusal value keeps what it had.
    if (FixedText(number, decimals) != text) return false;
    value = number;
    return true;
}

bool ReadCount(const std::string& text, long long minimum, long long maximum, long long& value) {
    long long number = 0;
    // Writing the number back refuses other spellings of it, such as 007 for 7.
    if (!ParseWhole(text, minimum, maximum, number) || std::to_string(number) != text) return false;
    value = number;
    return true;
}

// The index is the field's number in FieldText and ReadField too, and its position in the line
// that ToText writes. Reordering the names means renumbering the cases in both switches.
const char* RaceResult::FieldName(int field) {
    static const char* const Names[FieldCount] = {"outcome",   "place",  "seconds",     "finalSize",
                                                  "arcsFired", "rows",   "playerBites", "allBursts",
                                                  "lostZ",     "finishZ"};
    return field >= 0 && field < FieldCount ? Names[field] : "";
}

std::string RaceResult::FieldText(int field) const {
    // An absent position becomes an empty text, which optionalZ in ReadField turns back into an
    // absent one.
    auto optional = [](const std::optional<double>& v) { return v ? FixedText(*v, 2) : ""; };
    switch (field) {
        case 0:
            return OutcomeName(outcome);
        case 1:
            return place ? std::to_string(*place) : "";
        case 2:
            return FixedText(seconds, 4);
        case 3:
            return FixedText(finalSize, 4);
        case 4:
            return std::to_string(arcsFired);
        case 5:
            return std::to_string(rows);
        case 6:
            return std::to_string(playerBites);
        case 7:
            return std::to_string(allBursts);
        case 8:
            return optional(lostZ);
        case 9:
            return optional(finishZ);
    }
    return "";
}

bool RaceResult::ReadField(int field, const std::string& text, std::string& error) {
    double number = 0;
    long long count = 0;
    auto fixed = [&](int decimals, double minimum, double& out) {
        if (!ReadFixed(text, decimals, minimum, MaxValue, number)) {
            error = std::string(FieldName(field)) + " '" + text + "' is not a number from " +
                    FixedText(minimum, 0) + " up with " + std::to_string(decimals) + " decimals";
            return false;
        }
        out = number;
        return true;
    };
    auto whole = [&](long long minimum, int& out) {
        if (!ReadCount(text, minimum, INT_MAX, count)) {
            error = std::string(FieldName(field)) + " '" + text + "' is not a whole number from " +
                    std::to_string(minimum) + " to " + std::to_string(INT_MAX);
            return false;
        }
        // The cast cannot lose anything, since ReadCount has already held the number to INT_MAX.
        out = static_cast<int>(count);
        return true;
    };
    auto optionalZ = [&](std::optional<double>& out) {
        // Cleared before the text is looked at, so a refused text leaves the field absent rather
        // than with its old value. The place field below does the same, whereas the other fields
        // stay unchanged on failure.
        out.reset();
        if (text.empty()) return true;
        double z = 0;
        if (!ReadFixed(text, 2, -MaxValue, MaxValue, z)) {
            error = std::string(FieldName(field)) + " '" + text +
                    "' is neither empty nor a number with 2 decimals";
            return false;
        }
        out = z;
        return true;
    };
    switch (field) {
        case 0:
            for (const Outcome known : Outcomes)
                if (text == OutcomeName(known)) {
                    outcome = known;
                    return true;
                }
            error = "outcome '" + text + "' is none of win, lose, unfinished, crashed, failed";
            return false;
        case 1: {
            place.reset();
            if (text.empty()) return true;
            int p = 0;
            // Places count from 1, so "0" is refused; only an empty text means no place.
            if (!whole(1, p)) return false;
            place = p;
            return true;
        }
        case 2:
            return fixed(4, 0, seconds);
        case 3:
            return fixed(4, 0, finalSize);
        case 4:
            return whole(0, arcsFired);
        case 5:
            return whole(0, rows);
        case 6:
            return whole(0, playerBites);
        case 7:
            return whole(0, allBursts);
        case 8:
            return optionalZ(lostZ);
        case 9:
            return optionalZ(finishZ);
    }
    error = "no field " + std::to_string(field);
    return false;
}

std::string RaceResult::SizeText(double size) {
    return FixedText(size, 3);
}

bool RaceResult::ReadSize(const std::string& text, double& size, std::string& error) {
    if (ReadFixed(text, 3, 0, MaxValue, size)) return true;
    error = "size '" + text + "' is not a number from 0 up with 3 decimals";
    return false;
}

// The first line looks like "outcome=win place=1 seconds=12.5000" and so on, and an absent place
// leaves "place=" with nothing after it. The level and storedLevel are not written, so a reader
// has to get them elsewhere.
std::string RaceResult::ToText() const {
    std::string line;
    for (int i = 0; i < FieldCount; ++i)
        line += (i ? " " : "") + std::string(FieldName(i)) + "=" + FieldText(i);
    line += "\nsizes=";
    for (size_t i = 0; i < sizes.size(); ++i) line += (i ? " " : "") + SizeText(sizes[i]);
    return line + "\n";
}

bool RaceResult::FromText(const std::string& text, RaceResult& result, std::string& error) {
    // Starting from a fresh result leaves level and storedLevel at 0 on success. After a failure
    // the result may hold the fields read before the bad one.
    result = RaceResult();
    const size_t firstEnd = text.find('\n');
    const size_t secondEnd =
        firstEnd == std::string::npos ? std::string::npos : text.find('\n', firstEnd + 1);
    // The second newline must be the last character, so a text cut short or with anything after it
    // is refused.
    if (secondEnd == std::string::npos || secondEnd + 1 != text.size() ||
        text.compare(firstEnd + 1, 6, "sizes=") != 0) {
        error = "a race result is a line of fields and a line of sizes";
        return false;
    }
    const std::string summary = text.substr(0, firstEnd);
    size_t at = 0;
    for (int i = 0; i < FieldCount; ++i) {
        // From the second field on, the name includes the space before it, because at was left on
        // that space. A missing, renamed or swapped field therefore fails the comparison.
        const std::string name = std::string(i ? " " : "") + FieldName(i) + "=";
        if (summary.compare(at, name.size(), name) != 0) {
            error = "field " + std::to_string(i + 1) + " is not " + FieldName(i);
            return false;
        }
        at += name.size();
        // An empty value ends where it starts: after "place=" the next space is at the position at
        // itself, giving an empty text.
        const size_t end = std::min(summary.find(' ', at), summary.size());
        // The last value has to reach the end of the line, which refuses an eleventh field and
        // also a trailing space.
        if (i + 1 == FieldCount && end != summary.size()) {
            error = "more than " + std::to_string(FieldCount) + " fields";
            return false;
        }
        if (!result.ReadField(i, summary.substr(at, end - at), error)) return false;
        at = end;
    }
    // The 7 covers the newline and the six characters of "sizes=".
    const std::string sizes = text.substr(firstEnd + 7, secondEnd - firstEnd - 7);
    size_t from = 0;
    // An empty list is valid and skips the loop. Using <= rather than < catches a trailing space:
    // for "1.000 " from becomes 6, equal to the length, and the empty piece read there is refused.
    // Without that space from ends one past the length and the loop stops.
    while (!sizes.empty() && from <= sizes.size()) {
        const size_t end = std::min(sizes.find(' ', from), sizes.size());
        double size = 0;
        if (!ReadSize(sizes.substr(from, end - from), size, error)) return false;
        result.sizes.push_back(size);
        from = end + 1;
    }
    return true;
}

}  // namespace app
