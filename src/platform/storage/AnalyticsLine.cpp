/*
 * Parses one line and copies its fields out, checking them in a fixed order and stopping at the
 * first required one that fails, with the reason in why. The four text fields and time_ms are
 * required; platform, level and completed are not, and a wrong type there does not refuse the
 * line.
 */
#include "platform/storage/AnalyticsLine.h"

#include <nlohmann/json.hpp>

namespace platform {

namespace {

using Json = nlohmann::json;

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

}  // namespace

bool ReadAnalyticsLine(const std::string& line, AnalyticsLine& report, std::string& why) {
    // Clears what an earlier line left; after a failure the fields read before it stay filled.
    report = AnalyticsLine();
    const Json doc = Json::parse(line, nullptr, false);
    if (doc.is_discarded()) {
        why = "not JSON";
        return false;
    }
    if (!doc.is_object()) {
        why = "not a JSON object";
        return false;
    }
    if (!TextField(doc, "event", report.event, why) ||
        !TextField(doc, "event_id", report.eventId, why) ||
        !TextField(doc, "install_id", report.installId, why) ||
        !TextField(doc, "session_id", report.sessionId, why))
        return false;
    const auto time = doc.find("time_ms");
    // 1.5 and 1e3 parse as floating point and are refused; an unsigned value above the int64_t
    // range turns negative in get and is refused too.
    if (time == doc.end() || !time->is_number_integer() || time->get<int64_t>() < 0) {
        why = "\"time_ms\" is not a whole number of milliseconds";
        return false;
    }
    report.timeMs = time->get<int64_t>();
    const auto platform = doc.find("platform");
    report.platform =
        platform != doc.end() && platform->is_string() ? platform->get<std::string>() : "unknown";
    const auto level = doc.find("level");
    if (level != doc.end() && level->is_string()) report.level = level->get<std::string>();
    const auto completed = doc.find("completed");
    if (completed != doc.end() && completed->is_boolean())
        report.completed = completed->get<bool>();
    return true;
}

}  // namespace platform
