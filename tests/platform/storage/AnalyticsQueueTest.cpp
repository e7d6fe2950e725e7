#include "platform/storage/AnalyticsQueue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace fs = std::filesystem;
using platform::AnalyticsQueue;

namespace {

std::string Event(int n) {
    char id[33];
    std::snprintf(id, sizeof id, "%032d", n);
    return std::string("{\"event_id\":\"") + id +
           "\",\"event\":\"level_started\",\"n\":" + std::to_string(n) + "}";
}

std::vector<std::string> Lines(const std::vector<AnalyticsQueue::Entry>& entries) {
    std::vector<std::string> lines;
    for (const AnalyticsQueue::Entry& entry : entries) lines.push_back(entry.line);
    return lines;
}

std::vector<std::string> FileLines(const fs::path& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

class AnalyticsQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        _dir = fs::temp_directory_path() /
               ("snacksprint-queue-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(_dir);
        _path = (_dir / "analytics-queue.jsonl").string();
        platform::SetLogSink([this](const std::string& line) { _log.push_back(line); });
    }
    void TearDown() override {
        platform::ResetLogSink();
        fs::remove_all(_dir);
    }
    fs::path _dir;
    std::string _path;
    std::vector<std::string> _log;
};

// What is queued is in the file at once, and a new queue on the file (a restart) has it, in
// order; what was sent leaves the file.
TEST_F(AnalyticsQueueTest, QueuedLinesOutliveTheQueueUntilSent) {
    {
        AnalyticsQueue queue(_path);
        for (int n = 1; n <= 3; ++n) queue.Push(Event(n));
        EXPECT_EQ(FileLines(_path), (std::vector<std::string>{Event(1), Event(2), Event(3)}));
    }
    AnalyticsQueue restarted(_path);
    const std::vector<AnalyticsQueue::Entry> batch = restarted.Batch(2, 1 << 20);
    EXPECT_EQ(Lines(batch), (std::vector<std::string>{Event(1), Event(2)}));
    EXPECT_EQ(batch[0].id, "00000000000000000000000000000001");
    restarted.RemoveUpTo(batch.back().number);
    EXPECT_EQ(FileLines(_path), (std::vector<std::string>{Event(3)}));
    restarted.RemoveUpTo(restarted.Batch(10, 1 << 20).back().number);
    EXPECT_EQ(restarted.Size(), 0u);
    EXPECT_FALSE(fs::exists(_path)) << "an empty queue leaves no file";
    EXPECT_TRUE(_log.empty());
}

// Full: the oldest go and are counted, also while a batch of them is on its way; the file
// read back keeps the newest lines only.
TEST_F(AnalyticsQueueTest, FullQueueDropsTheOldestAndCountsThem) {
    AnalyticsQueue queue(_path, 3);
    for (int n = 1; n <= 3; ++n) queue.Push(Event(n));
    const std::vector<AnalyticsQueue::Entry> onItsWay = queue.Batch(10, 1 << 20);
    for (int n = 4; n <= 5; ++n) queue.Push(Event(n));
    EXPECT_EQ(queue.Dropped(), 2u);
    EXPECT_EQ(Lines(queue.Batch(10, 1 << 20)),
              (std::vector<std::string>{Event(3), Event(4), Event(5)}));
    EXPECT_EQ(AnalyticsQueue(_path, 3).Size(), 3u);
    // The batch of 1..3 arrives: 3 leaves, 4 and 5 stay.
    queue.RemoveUpTo(onItsWay.back().number);
    EXPECT_EQ(Lines(queue.Batch(10, 1 << 20)), (std::vector<std::string>{Event(4), Event(5)}));
    EXPECT_EQ(FileLines(_path), (std::vector<std::string>{Event(4), Event(5)}));
    ASSERT_EQ(_log.size(), 1u);
    EXPECT_NE(_log[0].find("the queue is full (3 events); 1 of the oldest dropped"),
              std::string::npos)
        << _log[0];
}

// A batch holds each event once and stays within its bounds, but always takes one line.
TEST_F(AnalyticsQueueTest, BatchHoldsEachEventOnceWithinItsBounds) {
    AnalyticsQueue queue("");  // in memory only
    queue.Push(Event(1));
    queue.Push(Event(1));
    queue.Push(Event(2));
    queue.Push(Event(3));
    EXPECT_EQ(Lines(queue.Batch(10, 1 << 20)),
              (std::vector<std::string>{Event(1), Event(2), Event(3)}));
    EXPECT_EQ(Lines(queue.Batch(2, 1 << 20)), (std::vector<std::string>{Event(1), Event(2)}));
    const size_t oneLine = Event(1).size() + 1;
    EXPECT_EQ(queue.Batch(10, oneLine * 2).size(), 2u) << "the duplicate counts no bytes";
    EXPECT_EQ(queue.Batch(10, 1).size(), 1u);
}

// A file with what is no event (a line cut short, another program's text) keeps its events;
// the rest is left out and reported, and the file is rewritten without it.
TEST_F(AnalyticsQueueTest, LinesThatAreNoEventAreLeftOutAndReported) {
    std::ofstream(_path) << Event(1) << "\n{\"event_id\":\"0000\n[1,2]\n\n"
                         << "{\"event\":\"level_started\"}\n"
                         << Event(2) << "\n";
    AnalyticsQueue queue(_path);
    EXPECT_EQ(Lines(queue.Batch(10, 1 << 20)), (std::vector<std::string>{Event(1), Event(2)}));
    EXPECT_EQ(FileLines(_path), (std::vector<std::string>{Event(1), Event(2)}));
    ASSERT_EQ(_log.size(), 1u);
    EXPECT_NE(_log[0].find(_path + ": 3 lines that are no event"), std::string::npos) << _log[0];
}

// A FIFO where the queue file should be is never opened for reading, so a start cannot wait on
// it: it is said, and the queue starts empty.
TEST_F(AnalyticsQueueTest, AQueueFileThatIsAFifoIsSaidAndNeverWaitedOn) {
    ASSERT_EQ(mkfifo(_path.c_str(), 0600), 0);
    AnalyticsQueue queue(_path);
    EXPECT_EQ(queue.Size(), 0u);
    ASSERT_EQ(_log.size(), 1u);
    EXPECT_NE(_log[0].find(_path + ": is a FIFO"), std::string::npos) << _log[0];
    queue.Push(Event(1));  // held in memory; the FIFO is not written
    EXPECT_EQ(queue.Size(), 1u);
    ASSERT_EQ(_log.size(), 2u);
    EXPECT_NE(_log[1].find("cannot add to the queue " + _path), std::string::npos) << _log[1];
}

TEST_F(AnalyticsQueueTest, ClearRemovesTheLinesAndTheFile) {
    AnalyticsQueue queue(_path);
    queue.Push(Event(1));
    queue.Clear();
    EXPECT_EQ(queue.Size(), 0u);
    EXPECT_FALSE(fs::exists(_path));
    EXPECT_EQ(AnalyticsQueue(_path).Size(), 0u);
}

}  // namespace
