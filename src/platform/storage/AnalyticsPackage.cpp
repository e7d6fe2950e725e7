/*
 * Turns level events into JSON lines and hands each to the registered sinks in the order they were
 * added, AnalyticsSink objects first, then the line functions. Both level methods go through Send,
 * and only a finished level sets levelOver.
 */
#include "platform/storage/AnalyticsPackage.h"

#include <utility>

namespace platform {

AnalyticsPackage::AnalyticsPackage(AnalyticsEnvelope envelope) : _envelope(std::move(envelope)) {}

void AnalyticsPackage::AddSink(std::unique_ptr<AnalyticsSink> sink) {
    // Taken before the move below, which leaves sink null.
    _sinks.push_back(sink.get());
    _owned.push_back(std::move(sink));
}

void AnalyticsPackage::AddSink(AnalyticsSink* sink) {
    _sinks.push_back(sink);
}

void AnalyticsPackage::AddLineSink(std::function<void(const std::string&)> sink) {
    _lineSinks.push_back(std::move(sink));
}

bool AnalyticsPackage::AcceptsCollectorUrl(const std::string& url, std::string& error) {
    const bool http = url.rfind("http://", 0) == 0 && url.size() > 7;
    const bool https = url.rfind("https://", 0) == 0 && url.size() > 8;
    if (!http && !https) {
        error = "needs an http:// or https:// address, not '" + url + "'";
        return false;
    }
    // Compared as unsigned, since bytes from 0x80 up can be negative as char and would count as
    // control characters.
    for (const char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) {
            error = "'" + url + "' holds a space or a control character";
            return false;
        }
    return true;
}

void AnalyticsPackage::LevelStarted(const std::string& levelId) {
    Send(LevelStartedJson(levelId), false);
}

void AnalyticsPackage::LevelFinished(bool completed, float score, const std::string& levelId,
                                     const std::optional<AnalyticsProperties>& extra) {
    Send(LevelFinishedJson(completed, score, levelId, extra), true);
}

void AnalyticsPackage::Send(const std::string& reportJson, bool levelOver) {
    // Wrapped once, so that each sink gets the same event id and time.
    const std::string line = _envelope.Wrap(reportJson);
    for (AnalyticsSink* sink : _sinks) sink->Take(line, levelOver);
    for (const auto& sink : _lineSinks) sink(line);
}

}  // namespace platform
