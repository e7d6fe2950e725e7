#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "platform/storage/Analytics.h"
#include "platform/storage/AnalyticsQueue.h"

namespace platform {

// Sends the package's lines to a collector: POSTed as newline-delimited JSON, in batches, from
// a thread of its own, so that a slow or absent collector never holds up a frame. A line taken
// goes into the queue (kept in a file when a path is given) and leaves it only once the
// collector has answered 2xx for its batch. A batch leaves when its oldest line has waited
// BatchSeconds, at once when a level ends, and at once for what an earlier run left queued;
// after a failure the next try waits 1, 2, 4 ... up to MaxRetrySeconds. When the sink is
// destroyed what is queued gets one last try, bounded by ShutdownSeconds; what still cannot be
// sent waits in the file for the next run.
class HttpAnalytics : public AnalyticsSink {
public:
    struct Timing {
        double batchSeconds = 5;
        double firstRetrySeconds = 1;
        double maxRetrySeconds = 60;
        double requestSeconds = 10;  // one POST, connection included
        double shutdownSeconds = 3;  // the last try at exit
    };
    static constexpr size_t MaxBatchLines = 100;
    static constexpr size_t MaxBatchBytes = 256 * 1024;

    HttpAnalytics(std::string url, std::string queuePath, Timing timing);
    HttpAnalytics(std::string url, std::string queuePath);
    ~HttpAnalytics() override;
    HttpAnalytics(const HttpAnalytics&) = delete;
    HttpAnalytics& operator=(const HttpAnalytics&) = delete;

    void Take(const std::string& line, bool levelOver) override;
    void Forget() override;
    size_t Queued() const;
    uint64_t Dropped() const;
    uint64_t BatchesSent() const;
    bool GivingUp() const;  // shutting down, and past the last try's time

private:
    void Run();
    bool SendBatch(double timeoutSeconds);  // false when the collector took nothing
    int Post(const std::string& body, double timeoutSeconds);  // HTTP status, 0 when none

    std::string _url;
    Timing _timing;
    mutable std::mutex _mutex;  // guards everything below
    std::condition_variable _wake;
    AnalyticsQueue _queue;
    bool _stop = false;
    bool _sendNow = false;
    double _oldestSince = -1;  // steady seconds when the oldest unsent line came; -1: none
    double _retryAt = 0;       // steady seconds before which nothing is tried
    int _failures = 0;
    uint64_t _batchesSent = 0;
    std::atomic<double> _abortAt{1e300};  // steady seconds: a POST still going then is given up
    std::thread _thread;                  // last, so that it starts once the rest is set up
};

}  // namespace platform
