#include "platform/storage/AnalyticsQueue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "platform/core/Log.h"
#include "platform/os/OutputFile.h"
#include "platform/os/Paths.h"
#include "platform/text/TextFile.h"

namespace platform {

namespace {

constexpr size_t MaxFileBytes = 16u << 20;  // far more than a full queue holds
constexpr const char* IdStart = "{\"event_id\":\"";

}  // namespace

AnalyticsQueue::AnalyticsQueue(std::string path, size_t capacity)
    : _path(std::move(path)), _capacity(capacity < 1 ? 1 : capacity) {
    if (!_path.empty()) Load();
}

std::string AnalyticsQueue::EventIdOf(const std::string& line) {
    const size_t start = std::strlen(IdStart);
    if (line.compare(0, start, IdStart) != 0) return std::string();
    const size_t end = line.find('"', start);
    return end == std::string::npos ? std::string() : line.substr(start, end - start);
}

void AnalyticsQueue::Push(const std::string& line) {
    if (_entries.size() >= _capacity) DropOldest();
    _entries.push_back({_nextNumber++, EventIdOf(line), line});
    Append(line);
}

std::vector<AnalyticsQueue::Entry> AnalyticsQueue::Batch(size_t maxLines, size_t maxBytes) const {
    std::vector<Entry> batch;
    std::set<std::string> ids;
    size_t bytes = 0;
    for (const Entry& entry : _entries) {
        if (batch.size() >= maxLines) break;
        if (!batch.empty() && bytes + entry.line.size() + 1 > maxBytes) break;
        // A line queued twice (a file copied back by hand) goes once.
        if (!entry.id.empty() && !ids.insert(entry.id).second) continue;
        bytes += entry.line.size() + 1;
        batch.push_back(entry);
    }
    return batch;
}

void AnalyticsQueue::RemoveUpTo(uint64_t number) {
    const size_t before = _entries.size();
    while (!_entries.empty() && _entries.front().number <= number) _entries.pop_front();
    if (_entries.size() != before) Rewrite();
}

void AnalyticsQueue::Clear() {
    _entries.clear();
    _fileLines = 0;
    if (_path.empty()) return;
    if (std::remove(_path.c_str()) != 0 && errno != ENOENT)
        Log("Analytics: cannot remove the queue " + _path + ": " + std::strerror(errno));
}

// The file keeps the dropped lines until it holds twice the queue: a full queue costs a frame
// one rewrite per Capacity events, not one per event. Reading the file keeps its newest lines.
void AnalyticsQueue::DropOldest() {
    _entries.pop_front();
    ++_dropped;
    if (_dropped == 1 || _dropped % 100 == 0)
        Log("Analytics: the queue is full (" + std::to_string(_capacity) + " events); " +
            std::to_string(_dropped) + " of the oldest dropped so far");
    if (_fileLines >= 2 * _capacity) Rewrite();
}

// Lines that are no event (a line cut short by a power cut) are left out and reported.
void AnalyticsQueue::Load() {
    if (!PathTaken(_path)) return;
    std::string text, problem;
    // A queue file that cannot be read (a FIFO, or larger than any queue writes) is left as it
    // is and said: the events in it are not lost, and nothing waits on it.
    if (!ReadTextFile(_path, text, problem, MaxFileBytes)) {
        Log("Analytics: " + problem + "; the queue starts empty");
        return;
    }
    int bad = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.empty()) continue;
        const nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
        const std::string id = EventIdOf(line);
        if (event.is_discarded() || !event.is_object() || id.empty()) {
            ++bad;
            continue;
        }
        ++_fileLines;
        // Lines beyond the queue's size were dropped, and counted, by the run that wrote them.
        if (_entries.size() >= _capacity) _entries.pop_front();
        _entries.push_back({_nextNumber++, id, line});
    }
    if (bad > 0)
        Log("Analytics: " + _path + ": " + std::to_string(bad) +
            " lines that are no event were left out of the queue");
    if (bad > 0 || _fileLines > _entries.size()) Rewrite();
}

void AnalyticsQueue::Append(const std::string& line) {
    if (_path.empty()) return;
    const std::string text = line + "\n";
    // Only onto a regular file: a FIFO in its place is never waited on, a link never followed.
    const int fd = open(_path.c_str(),
                        O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    struct stat info {};
    const bool regular = fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (fd >= 0 && !regular) errno = EINVAL;
    const bool written =
        regular && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const int error = errno;
    if (fd >= 0) close(fd);
    if (written) ++_fileLines;
    if (!written) Log("Analytics: cannot add to the queue " + _path + ": " + std::strerror(error));
}

void AnalyticsQueue::Rewrite() {
    if (_path.empty()) return;
    if (_entries.empty()) {
        Clear();
        return;
    }
    std::string text;
    for (const Entry& entry : _entries) text += entry.line + "\n";
    std::string error;
    if (OutputFile::WriteWhole(_path, text, error, OutputFile::Sync::Disk))
        _fileLines = _entries.size();
    else
        Log("Analytics: cannot rewrite the queue: " + error);
}

}  // namespace platform
