#include "app/funnel/FunnelEvents.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "platform/text/TextFile.h"

namespace app {

namespace {

using Json = nlohmann::json;

// The level number of "Level_n" (n at least 1, as the game names levels), or 0.
int LevelNumber(const std::string& id) {
    const std::string prefix = "Level_";
    if (id.size() <= prefix.size() || id.compare(0, prefix.size(), prefix) != 0) return 0;
    const char* first = id.data() + prefix.size();
    const char* last = id.data() + id.size();
    if (*first == '0') return 0;
    int n = 0;
    const auto [end, fault] = std::from_chars(first, last, n);
    return fault == std::errc() && end == last && n >= 1 ? n : 0;
}

// A non-empty string field; false with why otherwise.
bool TextField(const Json& report, const char* name, std::string& out, std::string& why) {
    const auto it = report.find(name);
    if (it == report.end()) {
        why = std::string("no \"") + name + "\"";
        return false;
    }
    if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
        why = std::string("\"") + name + "\" is not a non-empty string";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

// The report of one line, or why it is none. other: a well-formed report of another kind.
bool ParseEvent(const std::string& line, FunnelEvent& event, std::string& platform, bool& other,
                std::string& why) {
    const Json report = Json::parse(line, nullptr, false);
    if (report.is_discarded()) {
        why = "not JSON";
        return false;
    }
    if (!report.is_object()) {
        why = "not a JSON object";
        return false;
    }
    std::string kind, level;
    if (!TextField(report, "event", kind, why) ||
        !TextField(report, "event_id", event.eventId, why) ||
        !TextField(report, "install_id", event.installId, why) ||
        !TextField(report, "session_id", event.sessionId, why))
        return false;
    const auto time = report.find("time_ms");
    if (time == report.end() || !time->is_number_integer() || time->get<long long>() < 0) {
        why = "\"time_ms\" is not a whole number of milliseconds";
        return false;
    }
    event.timeMs = time->get<long long>();
    const auto plat = report.find("platform");
    platform = plat != report.end() && plat->is_string() ? plat->get<std::string>() : "unknown";
    other = kind != "level_started" && kind != "level_finished";
    if (other) return true;
    if (!TextField(report, "level", level, why)) return false;
    event.level = LevelNumber(level);
    if (event.level == 0) {
        why = "\"level\" is not Level_n";
        return false;
    }
    event.finished = kind == "level_finished";
    if (event.finished) {
        const auto completed = report.find("completed");
        if (completed == report.end() || !completed->is_boolean()) {
            why = "\"completed\" is not true or false";
            return false;
        }
        event.completed = completed->get<bool>();
    }
    return true;
}

}  // namespace

void FunnelInput::AddText(const std::string& file, const std::string& text) {
    files.push_back(file);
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
        std::string platform, why;
        bool other = false;
        if (!ParseEvent(line, event, platform, other, why)) {
            if (badLines.size() < MaxKeptBadLines) badLines.push_back({file, number, why});
            ++badLineCount;
            continue;
        }
        // The collector may keep a batch that was sent again: the event id says so.
        if (!_seen.insert(event.eventId).second) {
            ++duplicates;
            continue;
        }
        ++platforms[platform];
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
