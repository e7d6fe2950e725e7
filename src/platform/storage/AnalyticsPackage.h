#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/storage/Analytics.h"
#include "platform/storage/AnalyticsEnvelope.h"

namespace platform {

// The analytics package: each report in its envelope, one line, to every sink; nothing at all
// when the player has turned analytics off.
class AnalyticsPackage : public Analytics {
public:
    static constexpr const char* OffKey = "AnalyticsOff";  // the consent setting: 1 turns it off

    explicit AnalyticsPackage(AnalyticsEnvelope envelope);
    void AddSink(std::unique_ptr<AnalyticsSink> sink);
    void AddSink(AnalyticsSink* sink);  // owned by the caller, outlives the package
    void AddLineSink(std::function<void(const std::string&)> sink);
    // A collector's address: http:// or https:// only; the reason in error otherwise.
    static bool AcceptsCollectorUrl(const std::string& url, std::string& error);

    void LevelStarted(const std::string& levelId) override;
    void LevelFinished(bool completed, float score, const std::string& levelId,
                       const std::optional<AnalyticsProperties>& extra) override;
    const AnalyticsEnvelope& Envelope() const { return _envelope; }

private:
    void Send(const std::string& reportJson, bool levelOver);

    AnalyticsEnvelope _envelope;
    std::vector<std::unique_ptr<AnalyticsSink>> _owned;
    std::vector<AnalyticsSink*> _sinks;
    std::vector<std::function<void(const std::string&)>> _lineSinks;
};

}  // namespace platform
