#include "platform/storage/HttpAnalytics.h"

#define CURL_DISABLE_TYPECHECK 1  // the calls go through pointers to libcurl's functions
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/os/SharedLibrary.h"

namespace platform {

namespace {

double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

size_t IgnoreBody(char*, size_t size, size_t count, void*) {
    return size * count;
}

int Progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const HttpAnalytics*>(self)->GivingUp() ? 1 : 0;
}

// libcurl, opened on the first batch: a run with no collector never loads it, nor the thirty-odd
// libraries it brings. Its functions are found once, on the sender's thread.
struct Curl {
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) setOpt = nullptr;
    decltype(&curl_easy_perform) perform = nullptr;
    decltype(&curl_easy_getinfo) getInfo = nullptr;
    decltype(&curl_easy_cleanup) cleanup = nullptr;
    decltype(&curl_slist_append) listAppend = nullptr;
    decltype(&curl_slist_free_all) listFree = nullptr;
    std::string error;  // why it could not be opened; empty once open

    Curl() {
        static SharedLibrary library({"libcurl.so.4", "libcurl-gnutls.so.4"});
        if (!library.Open(error)) return;
        try {
            library.Find<decltype(&curl_global_init)>("curl_global_init")(CURL_GLOBAL_DEFAULT);
            easyInit = library.Find<decltype(easyInit)>("curl_easy_init");
            setOpt = library.Find<decltype(setOpt)>("curl_easy_setopt");
            perform = library.Find<decltype(perform)>("curl_easy_perform");
            getInfo = library.Find<decltype(getInfo)>("curl_easy_getinfo");
            cleanup = library.Find<decltype(cleanup)>("curl_easy_cleanup");
            listAppend = library.Find<decltype(listAppend)>("curl_slist_append");
            listFree = library.Find<decltype(listFree)>("curl_slist_free_all");
        } catch (const std::exception& e) {
            error = e.what();
            easyInit = nullptr;
        }
    }
};

const Curl& OpenCurl() {
    static const Curl curl;
    return curl;
}

}  // namespace

HttpAnalytics::HttpAnalytics(std::string url, std::string queuePath)
    : HttpAnalytics(std::move(url), std::move(queuePath), Timing()) {}

HttpAnalytics::HttpAnalytics(std::string url, std::string queuePath, Timing timing)
    : _url(std::move(url)), _timing(timing), _queue(std::move(queuePath)) {
    // What an earlier run left queued goes first, at once.
    _sendNow = _queue.Size() > 0;
    _thread = std::thread([this] { Run(); });
}

// A POST under way, to a collector that does not answer, may hold the exit up only as long as
// the last try would.
HttpAnalytics::~HttpAnalytics() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stop = true;
        _abortAt = SteadySeconds() + _timing.shutdownSeconds;
    }
    _wake.notify_all();
    _thread.join();
}

void HttpAnalytics::Take(const std::string& line, bool levelOver) {
    bool wake = levelOver;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _queue.Push(line);
        // The first line waiting starts the batch's clock, which the thread must now watch.
        if (_oldestSince < 0) {
            _oldestSince = SteadySeconds();
            wake = true;
        }
        if (levelOver) _sendNow = true;
    }
    if (wake) _wake.notify_all();
}

void HttpAnalytics::Forget() {
    std::lock_guard<std::mutex> lock(_mutex);
    _queue.Clear();
    _oldestSince = -1;
}

size_t HttpAnalytics::Queued() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _queue.Size();
}

uint64_t HttpAnalytics::Dropped() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _queue.Dropped();
}

uint64_t HttpAnalytics::BatchesSent() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _batchesSent;
}

bool HttpAnalytics::GivingUp() const {
    return SteadySeconds() > _abortAt;
}

void HttpAnalytics::Run() {
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_stop) {
        const double now = SteadySeconds();
        const bool due =
            _queue.Size() > 0 &&
            (_sendNow || (_oldestSince >= 0 && now - _oldestSince >= _timing.batchSeconds));
        if (due && now >= _retryAt) {
            lock.unlock();
            SendBatch(_timing.requestSeconds);
            lock.lock();
            continue;
        }
        // Asleep until the next batch is due, a retry may go, or a level ends.
        double wakeAt = now + 3600;
        if (_queue.Size() > 0 && _oldestSince >= 0)
            wakeAt = std::min(wakeAt, _oldestSince + _timing.batchSeconds);
        if (due || _sendNow) wakeAt = std::max(_retryAt, now);
        if (wakeAt > now) _wake.wait_for(lock, std::chrono::duration<double>(wakeAt - now));
    }
    // The last try: what is queued, batch after batch, within the shutdown's time.
    const double end = SteadySeconds() + _timing.shutdownSeconds;
    while (_queue.Size() > 0 && SteadySeconds() < end) {
        lock.unlock();
        const bool sent = SendBatch(std::max(0.1, end - SteadySeconds()));
        lock.lock();
        if (!sent) break;
    }
}

bool HttpAnalytics::SendBatch(double timeoutSeconds) {
    std::vector<AnalyticsQueue::Entry> batch;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        batch = _queue.Batch(MaxBatchLines, MaxBatchBytes);
        _sendNow = false;
    }
    if (batch.empty()) return false;
    std::string body;
    for (const AnalyticsQueue::Entry& entry : batch) body += entry.line + "\n";
    const int status = Post(body, timeoutSeconds);
    const bool taken = status >= 200 && status < 300;

    std::lock_guard<std::mutex> lock(_mutex);
    if (taken) {
        _queue.RemoveUpTo(batch.back().number);
        ++_batchesSent;
        _failures = 0;
        _retryAt = 0;
        // More than one batch waiting: the next goes at once.
        _sendNow = _queue.Size() > 0;
        _oldestSince = _queue.Size() > 0 ? SteadySeconds() : -1;
        return true;
    }
    ++_failures;
    const double wait =
        std::min(_timing.maxRetrySeconds, _timing.firstRetrySeconds * std::pow(2.0, _failures - 1));
    _retryAt = SteadySeconds() + wait;
    _sendNow = true;  // the lines are still due: they go as soon as the wait is over
    if (_failures == 1 || _failures % 10 == 0)
        Log("Analytics: the collector " + _url + " took no batch (" +
            (status ? "HTTP " + std::to_string(status) : std::string("no answer")) + "); " +
            std::to_string(_queue.Size()) + " events wait, next try in " +
            std::to_string(static_cast<int>(wait)) + " s");
    return false;
}

int HttpAnalytics::Post(const std::string& body, double timeoutSeconds) {
    const Curl& c = OpenCurl();
    if (!c.easyInit) {
        static bool said = false;
        if (!said) Log("Analytics: cannot send to the collector: libcurl: " + c.error);
        said = true;
        return 0;
    }
    CURL* curl = c.easyInit();
    if (!curl) return 0;
    curl_slist* headers = c.listAppend(nullptr, "Content-Type: application/x-ndjson");
    const long timeoutMs = static_cast<long>(std::max(100.0, timeoutSeconds * 1000));
    c.setOpt(curl, CURLOPT_URL, _url.c_str());
    c.setOpt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    c.setOpt(curl, CURLOPT_NOSIGNAL, 1L);
    c.setOpt(curl, CURLOPT_HTTPHEADER, headers);
    c.setOpt(curl, CURLOPT_POSTFIELDS, body.data());
    c.setOpt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    c.setOpt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    c.setOpt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeoutMs, 5000L));
    c.setOpt(curl, CURLOPT_WRITEFUNCTION, IgnoreBody);
    c.setOpt(curl, CURLOPT_NOPROGRESS, 0L);
    c.setOpt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    c.setOpt(curl, CURLOPT_XFERINFODATA, this);
    long status = 0;
    if (c.perform(curl) == CURLE_OK) c.getInfo(curl, CURLINFO_RESPONSE_CODE, &status);
    c.listFree(headers);
    c.cleanup(curl);
    return static_cast<int>(status);
}

}  // namespace platform
