#include "platform/storage/HttpAnalytics.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"

namespace {

using platform::HttpAnalytics;
using Clock = std::chrono::steady_clock;

std::string Event(int n) {
    char id[33];
    std::snprintf(id, sizeof id, "%032d", n);
    return std::string("{\"event_id\":\"") + id + "\",\"event\":\"level_started\"}";
}

// Batches as they arrive, with the time each came.
struct Received {
    std::mutex mutex;
    std::vector<std::pair<Clock::time_point, std::string>> batches;
    size_t Count() {
        std::lock_guard<std::mutex> lock(mutex);
        return batches.size();
    }
};

class HttpAnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetLogSink([](const std::string&) {});
        _server.Post("/in", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard<std::mutex> lock(_received.mutex);
            _received.batches.emplace_back(Clock::now(), request.body);
            response.status = 204;
        });
        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
    }
    void TearDown() override {
        _server.stop();
        _thread.join();
        platform::ResetLogSink();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/in"; }
    bool WaitFor(size_t batches, double seconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (_received.Count() < batches && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return _received.Count() >= batches;
    }

    httplib::Server _server;
    int _port = 0;
    std::thread _thread;
    Received _received;
};

// Lines within a level wait for the batch's time and leave together; a level's end sends at
// once, without waiting for it.
TEST_F(HttpAnalyticsTest, LinesWaitForTheBatchTimeUnlessALevelEnds) {
    HttpAnalytics::Timing timing;
    timing.batchSeconds = 0.4;
    HttpAnalytics delivery(Url(), "", timing);
    const auto first = Clock::now();
    for (int n = 1; n <= 3; ++n) delivery.Take(Event(n), false);
    ASSERT_TRUE(WaitFor(1, 10));
    {
        std::lock_guard<std::mutex> lock(_received.mutex);
        EXPECT_EQ(_received.batches[0].second, Event(1) + "\n" + Event(2) + "\n" + Event(3) + "\n");
        EXPECT_GE(std::chrono::duration<double>(_received.batches[0].first - first).count(), 0.4);
    }
    // The collector has the batch before the sender has read its answer: the queue empties then.
    const auto answered = Clock::now() + std::chrono::seconds(10);
    while (delivery.Queued() > 0 && Clock::now() < answered)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(delivery.Queued(), 0u);

    timing.batchSeconds = 30;
    HttpAnalytics atLevelEnd(Url(), "", timing);
    const auto ended = Clock::now();
    atLevelEnd.Take(Event(4), false);
    atLevelEnd.Take(Event(5), true);
    ASSERT_TRUE(WaitFor(2, 10));
    std::lock_guard<std::mutex> lock(_received.mutex);
    EXPECT_EQ(_received.batches[1].second, Event(4) + "\n" + Event(5) + "\n");
    EXPECT_LT(std::chrono::duration<double>(_received.batches[1].first - ended).count(), 5);
}

// More lines than a batch holds go in batches of at most MaxBatchLines, one after another.
TEST_F(HttpAnalyticsTest, ALongQueueGoesInFullBatchesInOrder) {
    HttpAnalytics delivery(Url(), "", HttpAnalytics::Timing());
    for (int n = 1; n <= 250; ++n) delivery.Take(Event(n), n == 250);
    ASSERT_TRUE(WaitFor(3, 20));
    std::lock_guard<std::mutex> lock(_received.mutex);
    ASSERT_EQ(_received.batches.size(), 3u);
    std::string all;
    for (const auto& [when, body] : _received.batches) all += body;
    std::string expected;
    for (int n = 1; n <= 250; ++n) expected += Event(n) + "\n";
    EXPECT_EQ(all, expected);
    EXPECT_EQ(
        std::count(_received.batches[0].second.begin(), _received.batches[0].second.end(), '\n'),
        100);
}

// A collector that takes the connection and never answers holds the exit up no longer than the
// last try's time, and what it never answered stays queued.
TEST_F(HttpAnalyticsTest, ACollectorThatNeverAnswersHoldsTheExitOnlyForTheLastTry) {
    httplib::Server silent;
    const int port = silent.bind_to_any_port("127.0.0.1");  // listening, never accepting
    const std::string queue = ::testing::TempDir() + "silent-queue-" + std::to_string(port);
    HttpAnalytics::Timing timing;
    timing.shutdownSeconds = 0.5;
    auto delivery = std::make_unique<HttpAnalytics>(
        "http://127.0.0.1:" + std::to_string(port) + "/in", queue, timing);
    delivery->Take(Event(1), true);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the POST is under way
    const auto start = Clock::now();
    delivery.reset();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 3.0);
    EXPECT_EQ(platform::AnalyticsQueue(queue).Size(), 1u);
    std::remove(queue.c_str());
}

}  // namespace
