#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace platform {

// The lines still to be sent, in the order they came, also in a file (one line each) when a
// path is given, so that a restart or a killed program keeps them. A line is appended to the
// file as it comes (one write, whole); the file is rewritten, atomically and synced as the
// settings are, when lines leave. Bounded: when full, the oldest line goes and is counted.
// A line is read back only when it is a JSON object that starts with its event_id.
// Not thread-safe: its owner locks.
class AnalyticsQueue {
public:
    static constexpr size_t DefaultCapacity = 1000;  // lines; a few hundred levels' worth

    struct Entry {
        uint64_t number;  // in the order of arrival, never reused in one queue
        std::string id;   // the line's event_id
        std::string line;
    };

    explicit AnalyticsQueue(std::string path, size_t capacity = DefaultCapacity);
    void Push(const std::string& line);
    // The oldest lines, up to maxLines and maxBytes of text, each event id at most once.
    std::vector<Entry> Batch(size_t maxLines, size_t maxBytes) const;
    void RemoveUpTo(uint64_t number);  // the lines sent: every line up to that number
    void Clear();                      // the lines, and the file
    size_t Size() const { return _entries.size(); }
    uint64_t Dropped() const { return _dropped; }  // lines dropped because the queue was full
    const std::string& Path() const { return _path; }

    static std::string EventIdOf(const std::string& line);  // empty when the line has none

private:
    void Load();
    void Append(const std::string& line);
    void Rewrite();
    void DropOldest();

    std::string _path;
    size_t _capacity;
    std::deque<Entry> _entries;
    uint64_t _nextNumber = 1;
    uint64_t _dropped = 0;
    size_t _fileLines = 0;  // lines in the file, dropped ones included
};

}  // namespace platform
