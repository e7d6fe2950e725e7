#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// One line of the package's output read back (by the tools that count what a collector
// received): the envelope's fields and the level reports' own.
struct AnalyticsLine {
    std::string event;  // "level_started", "level_finished", or a kind the reader may skip
    std::string eventId;
    std::string installId;
    std::string sessionId;
    int64_t timeMs = 0;
    std::string platform;  // "unknown" when the line does not say
    std::optional<std::string> level;
    std::optional<bool> completed;
};

// Reads a line as the package writes it; false, with why ("not JSON", "no \"install_id\"",
// "\"time_ms\" is not a whole number of milliseconds"), when the line is no report. A level
// or a completion of the wrong type reads as absent.
bool ReadAnalyticsLine(const std::string& line, AnalyticsLine& report, std::string& why);

}  // namespace platform
