#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>

namespace platform {

using AnalyticsValue = std::variant<int, float, bool, std::string>;
using AnalyticsProperties = std::map<std::string, AnalyticsValue>;

// The publisher's analytics package as the game sees it.
class Analytics {
public:
    virtual ~Analytics() = default;
    virtual void LevelStarted(const std::string& levelId) = 0;
    virtual void LevelFinished(bool completed, float score, const std::string& levelId,
                               const std::optional<AnalyticsProperties>& extra) = 0;
};

// Where the package's lines go: a file, a collector, the page. levelOver: the line ends a level,
// so what is queued should leave now.
class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    virtual void Take(const std::string& line, bool levelOver) = 0;
    virtual void Forget() {}  // analytics turned off: what waits to be sent is cleared
};

// Each report as one line of JSON, the same for every sink.
std::string LevelStartedJson(const std::string& levelId);
std::string LevelFinishedJson(bool completed, float score, const std::string& levelId,
                              const std::optional<AnalyticsProperties>& extra);

// Default sink: appends one JSON line per report to a file. As an Analytics of its own it
// writes the bare reports:
// {"event":"level_started","level":"Level_1"}
// {"event":"level_finished","completed":true,"score":0.0,"level":"Level_1","extra":null}
// as a sink of the package, the package's lines (the same, with the envelope first).
class FileAnalytics : public Analytics, public AnalyticsSink {
public:
    explicit FileAnalytics(std::string path);
    void LevelStarted(const std::string& levelId) override;
    void LevelFinished(bool completed, float score, const std::string& levelId,
                       const std::optional<AnalyticsProperties>& extra) override;
    void Take(const std::string& line, bool levelOver) override;

private:
    void Append(const std::string& line) const;

    std::string _path;
};

}  // namespace platform
