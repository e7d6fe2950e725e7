#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace app {

// One level report as the collector received it: the envelope's who and when, and the level.
struct FunnelEvent {
    std::string eventId;
    std::string installId;
    std::string sessionId;
    long long timeMs = 0;    // UTC milliseconds since the epoch
    int level = 0;           // n of "Level_n"
    bool finished = false;   // level_finished; else level_started
    bool completed = false;  // of a level_finished
    size_t order = 0;        // place in the files as read: breaks ties of time
};

// A line that is no level report, named by file and line.
struct BadLine {
    std::string file;
    size_t line = 0;
    std::string why;
};

// The most bad lines kept with their reasons; the rest are only counted.
constexpr size_t MaxKeptBadLines = 200;
// The most reports a funnel reads, about 1.5 GB held: more is refused, not half counted.
constexpr size_t MaxFunnelEvents = 5000000;

// Everything read from the collected files.
struct FunnelInput {
    std::vector<FunnelEvent> events;  // each event id once, in the order read
    std::vector<BadLine> badLines;    // the first MaxKeptBadLines
    size_t badLineCount = 0;
    size_t duplicates = 0;   // lines whose event id came before: dropped
    size_t otherEvents = 0;  // well-formed reports of other kinds: not part of the funnel
    std::vector<std::string> files;
    std::map<std::string, size_t> platforms;  // events per "platform"
    bool full = false;  // MaxFunnelEvents were read: the rest of the text was not

    // Reads one file's text, newline-delimited JSON. Never fails: a bad line is counted, kept
    // (up to MaxKeptBadLines) and skipped.
    void AddText(const std::string& file, const std::string& text);

private:
    std::set<std::string> _seen;  // event ids
};

// Reads each file whole (a file that cannot be read is an error naming it); false with error.
bool ReadFunnelFiles(const std::vector<std::string>& paths, FunnelInput& input, std::string& error);

}  // namespace app
