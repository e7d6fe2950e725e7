#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/storage/AnalyticsPackage.h"

namespace platform {
class Settings;
}

namespace app {

// How a run's analytics package is put together.
struct AnalyticsSetUp {
    std::string url;               // the collector; none keeps today's sinks
    std::optional<bool> on;        // a consent given for this run, kept in the settings
    std::string dataDir;           // the events' file and the queue; empty: neither is kept
    std::optional<uint64_t> seed;  // the run's, when it has one
    bool repeatable = false;       // time and ids from game time and the seed
    std::unique_ptr<platform::AnalyticsSink> pageSink;  // the page's own delivery

    static constexpr const char* QueueFile = "analytics-queue.jsonl";
    static constexpr const char* EventsFile = "analytics.jsonl";

    // The package, or none when analytics is off (then what waited to be sent is cleared).
    std::unique_ptr<platform::AnalyticsPackage> Make(platform::Settings& settings,
                                                     platform::AnalyticsEnvelope::Clock clock);
};

}  // namespace app
