/*
 * Turns collected newline-delimited JSON into the events a funnel is built from. ReadFunnelFiles
 * hands each file's text to AddText, which cuts it into lines, lets ParseEvent judge each one that
 * is not blank, and files it as bad, repeated, of another kind, or kept. The counts and the set of
 * seen ids stay in one FunnelInput, so an event repeated in a later file is still dropped.
 */
#include "app/funnel/FunnelEvents.h"

#include <charconv>

#include "platform/storage/AnalyticsLine.h"
#include "platform/text/TextFile.h"

namespace app {

namespace {

// The level number of "Level_n" (n at least 1, as the game names levels), or 0.
int LevelNumber(const std::string& id) {
    const std::string prefix = "Level_";
    if (id.size() <= prefix.size() || id.compare(0, prefix.size(), prefix) != 0) return 0;
    const char* first = id.data() + prefix.size();
    const char* last = id.data() + id.size();
    // Refuses "Level_07", which would otherwise be a second spelling of level 7.
    if (*first == '0') return 0;
    int n = 0;
    const auto [end, fault] = std::from_chars(first, last, n);
    // "Level_12x" stops short of the end, a number too large for int sets the fault, and
    // "Level_-3" parses but is below 1: all give 0.
    return fault == std::errc() && end == last && n >= 1 ? n : 0;
}

// The report of one line, or why it is none. other: a well-formed report of another kind.
bool ParseEvent(const std::string& line, FunnelEvent& event, std::string& from, bool& other,
                std::string& why) {
    platform::AnalyticsLine report;
    if (!platform::ReadAnalyticsLine(line, report, why)) return false;
    // The ids are filled in before the kind is judged, because AddText drops repeats of other
    // kinds too.
    event.eventId = report.eventId;
    event.installId = report.installId;
    event.sessionId = report.sessionId;
    event.timeMs = report.timeMs;
    from = report.platform;
    other = report.event != "level_started" && report.event != "level_finished";
    if (other) return true;
    if (!report.level) {
        why = "no \"level\"";
        return false;
    }
    event.level = LevelNumber(*report.level);
    if (event.level == 0) {
        why = "\"level\" is not Level_n";
        return false;
    }
    event.finished = report.event == "level_finished";
    if (event.finished) {
        if (!report.completed) {
            why = "\"completed\" is not true or false";
            return false;
        }
        event.completed = *report.completed;
    }
    return true;
}

}  // namespace

void FunnelInput::AddText(const std::string& file, const std::string& text) {
    files.push_back(file);
    // Counts blank lines as well, so a bad line's number is its place in the file.
    size_t number = 0;
    for (size_t at = 0; at < text.size() && !full;) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        FunnelEvent event;
        std::string from, why;
        bool other = false;
        if (!ParseEvent(line, event, from, other, why)) {
            if (badLines.size() < MaxKeptBadLines) badLines.push_back({file, number, why});
            ++badLineCount;
            continue;
        }
        // The collector may keep a batch that was sent again: the event id says so.
        if (!_seen.insert(event.eventId).second) {
            ++duplicates;
            continue;
        }
        ++platforms[from];
        // Neither list nor counter holds this event yet, hence the + 1. The event that reaches the
        // limit is still stored; the loop ends after it.
        full = events.size() + otherEvents + 1 >= MaxFunnelEvents;
        if (other) {
            ++otherEvents;
            continue;
        }
        event.order = events.size();
        events.push_back(std::move(event));
    }
}

bool ReadFunnelFiles(const std::vector<std::string>& paths, FunnelInput& input,
                     std::string& error) {
    for (const std::string& path : paths) {
        std::string text;
        if (!platform::ReadTextFile(path, text, error)) return false;
        input.AddText(path, text);
        if (input.full) {
            error = path + ": the reports reach " + std::to_string(MaxFunnelEvents) +
                    ", the most that a funnel reads";
            return false;
        }
    }
    return true;
}

}  // namespace app
