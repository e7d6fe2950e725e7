#pragma once

#include <string>

#include "platform/storage/Analytics.h"

namespace platform {

// The package's lines in the browser: one on the console each, and the event as an object to
// window.snackSprintAnalytics when the embedding page has set that function. Given a
// collector's address, they also go there: queued in local storage (at most MaxQueued, the
// oldest dropped and counted), POSTed in batches every few seconds and at once when a level
// ends, retried with a growing wait, and what is still queued when the page is hidden or
// closed leaves with navigator.sendBeacon (and stays queued: nothing tells whether a beacon
// arrived). Browser build only.
class WebAnalytics : public AnalyticsSink {
public:
    static constexpr int MaxQueued = 500;
    static constexpr const char* QueueKey = "snacksprint.analytics";  // in local storage

    explicit WebAnalytics(const std::string& url);  // empty: no collector
    void Take(const std::string& line, bool levelOver) override;
    void Forget() override;

private:
    std::string _url;
    bool _started = false;
};

}  // namespace platform
