#include "platform/storage/Analytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/core/Log.h"
#include "platform/os/Paths.h"

namespace platform {

namespace {

using Json = nlohmann::json;

std::string Dumped(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A JSON object written field by field, in the order the fields are added: each line reads in
// the order the report is written, event first. Each value is written by the JSON library, so
// a line is the same as an ordered object of the library would print, without a second kind of
// JSON object in the program (the page carries one).
class OrderedObject {
public:
    OrderedObject& Add(const std::string& key, const Json& value) {
        return AddWritten(key, Dumped(value));
    }
    OrderedObject& AddWritten(const std::string& key, const std::string& json) {
        _text += _text.empty() ? "{" : ",";
        _text += Dumped(Json(key)) + ":" + json;
        return *this;
    }
    std::string Text() const { return _text.empty() ? "{}" : _text + "}"; }

private:
    std::string _text;
};

// A float widened to double prints as 0.10000000149011612; the shortest decimal that reads back
// as the same float keeps the report as the game meant it.
double ShortestDouble(float value) {
    // Infinity and NaN have no decimal form to search for; the JSON library writes them as null.
    if (!std::isfinite(value)) return value;
    char text[32];
    // Nine significant digits are enough to tell any two floats apart, so the search ends by then.
    // For 0.1f the first try, "0.1", already reads back as the same float.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        const double candidate = std::strtod(text, nullptr);
        if (static_cast<float>(candidate) == value) return candidate;
    }
    return value;
}

// Floats are taken out first because the generic visit would widen them and print the long
// decimal. The int, bool and string cases keep their own JSON type.
Json ValueJson(const AnalyticsValue& value) {
    if (const float* number = std::get_if<float>(&value)) return ShortestDouble(*number);
    return std::visit([](const auto& plain) { return Json(plain); }, value);
}

}  // namespace

std::string LevelStartedJson(const std::string& levelId) {
    return OrderedObject().Add("event", "level_started").Add("level", levelId).Text();
}

std::string LevelFinishedJson(bool completed, float score, const std::string& levelId,
                              const std::optional<AnalyticsProperties>& extra) {
    OrderedObject report;
    report.Add("event", "level_finished")
        .Add("completed", completed)
        .Add("score", ShortestDouble(score))
        .Add("level", levelId);
    if (!extra) return report.AddWritten("extra", "null").Text();
    OrderedObject properties;
    for (const auto& [key, value] : *extra) properties.Add(key, ValueJson(value));
    return report.AddWritten("extra", properties.Text()).Text();
}

FileAnalytics::FileAnalytics(std::string path) : _path(std::move(path)) {}

void FileAnalytics::LevelStarted(const std::string& levelId) {
    Append(LevelStartedJson(levelId));
}

void FileAnalytics::LevelFinished(bool completed, float score, const std::string& levelId,
                                  const std::optional<AnalyticsProperties>& extra) {
    Append(LevelFinishedJson(completed, score, levelId, extra));
}

void FileAnalytics::Take(const std::string& line, bool) {
    Append(line);
}

void FileAnalytics::Append(const std::string& line) const {
    std::string ignored;  // a folder that cannot be made fails the append, which says so
    MakeFolders(ParentOf(_path), ignored);
    // One write of the whole line onto the end: reports of two processes never interleave.
    const std::string text = line + '\n';
    // Never through a link; a FIFO without a reader fails at once instead of waiting for one,
    // and one with a reader (or a terminal) is then written as usual.
    const int fd = open(_path.c_str(),
                        O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    bool written = fd >= 0;
    for (size_t done = 0; written && done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) done += static_cast<size_t>(n);
    }
    if (fd >= 0 && close(fd) != 0) written = false;
    if (!written) Log("Analytics: cannot append a report to " + _path);
}

}  // namespace platform
