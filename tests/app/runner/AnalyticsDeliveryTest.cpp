// The game's analytics delivery against a real collector on the loopback address: the game
// runs as its own process, so that a kill -9 is a real one.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/OutputFile.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::vector<std::string> FileLines(const fs::path& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// A collector as a publisher would run one: it keeps each batch it answers 200 to. It can be
// told to answer 500, or to hold requests unanswered (and then to refuse them).
class Collector {
public:
    enum class Mode { Take, Fail, Hold };

    Collector() {
        _server.Post("/collect",
                     [this](const httplib::Request& request, httplib::Response& response) {
                         Answer(request, response);
                     });
        // Bound and listening from here: a connection waits until the loop takes it.
        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
    }
    ~Collector() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stopping = true;
            _mode = Mode::Take;
        }
        _release.notify_all();
        _server.stop();
        _thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/collect"; }
    void SetMode(Mode mode) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _mode = mode;
        }
        _release.notify_all();
    }
    bool WaitForRequest(int count, double seconds) {
        std::unique_lock<std::mutex> lock(_mutex);
        return _seen.wait_for(lock, std::chrono::duration<double>(seconds),
                              [&] { return _requests >= count; });
    }
    int Requests() const {
        std::lock_guard<std::mutex> lock(_mutex);
        return _requests;
    }
    std::vector<std::string> Batches() const {
        std::lock_guard<std::mutex> lock(_mutex);
        return _batches;
    }
    // Every line of every batch taken, in the order they came; each batch must be whole.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const std::string& batch : Batches()) {
            EXPECT_TRUE(!batch.empty() && batch.back() == '\n') << "a batch cut short: " << batch;
            size_t start = 0;
            for (size_t end; (end = batch.find('\n', start)) != std::string::npos;
                 start = end + 1) {
                lines.push_back(batch.substr(start, end - start));
                EXPECT_TRUE(json::accept(lines.back())) << lines.back();
            }
        }
        return lines;
    }

private:
    void Answer(const httplib::Request& request, httplib::Response& response) {
        std::unique_lock<std::mutex> lock(_mutex);
        ++_requests;
        _seen.notify_all();
        // A held request is never taken: its sender is gone by the time it is let go.
        const bool held = _mode == Mode::Hold;
        if (held) _release.wait(lock, [this] { return _mode != Mode::Hold; });
        if (held || _mode == Mode::Fail || _stopping) {
            response.status = 500;
            return;
        }
        _batches.push_back(request.body);
        response.status = 200;
    }

    httplib::Server _server;
    int _port = 0;
    std::thread _thread;
    mutable std::mutex _mutex;
    std::condition_variable _seen;
    std::condition_variable _release;
    Mode _mode = Mode::Take;
    bool _stopping = false;
    int _requests = 0;
    std::vector<std::string> _batches;
};

// An address where nothing listens: a collector that is down.
// A port the system handed out and took back: connections to it are refused.
std::string DownUrl() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/collect";
}

class AnalyticsDeliveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        _dir = fs::temp_directory_path() /
               ("snacksprint-delivery-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_dir);
        fs::create_directories(_dir / "data");
    }
    void TearDown() override { fs::remove_all(_dir); }

    // Starts a headless autoplay run of `levels` levels that sends to url and also writes its
    // events to out.<seed>.jsonl.
    pid_t Start(const std::string& url, uint64_t seed, int levels,
                std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {SNACK_APP_PATH,    "--headless",
                                         "--autoplay",      "--quiet",
                                         "--seed",          std::to_string(seed),
                                         "--levels",        std::to_string(levels),
                                         "--data-dir",      (_dir / "data").string(),
                                         "--analytics-url", url,
                                         "--analytics-out", Out(seed).string()};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
        std::fflush(stdout);  // or the child would print what this process has not yet
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(quiet, STDOUT_FILENO);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(quiet);
        return pid;
    }
    int Run(const std::string& url, uint64_t seed, int levels,
            std::vector<std::string> extra = {}) {
        int status = 0;
        waitpid(Start(url, seed, levels, std::move(extra)), &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    fs::path Out(uint64_t seed) const { return _dir / ("out." + std::to_string(seed) + ".jsonl"); }
    fs::path Queue() const { return _dir / "data" / "analytics-queue.jsonl"; }

    // Lost: sent lines that never arrived; duplicated: lines that arrived more than once. The
    // received lines are kept in the build folder, for the docs' funnel.
    void ExpectDelivered(const std::vector<std::string>& sent, const Collector& collector) {
        const std::vector<std::string> received = collector.Lines();
        std::string text;
        for (const std::string& line : received) text += line + "\n";
        const fs::path kept =
            fs::path(SNACK_BUILD_DIR) / "analytics-collected" /
            (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
             ".jsonl");
        fs::create_directories(kept.parent_path());
        std::string error;
        EXPECT_TRUE(platform::OutputFile::WriteWhole(kept.string(), text, error)) << error;

        std::map<std::string, int> arrivals;
        for (const std::string& line : received) ++arrivals[json::parse(line)["event_id"]];
        int lost = 0;
        int duplicated = 0;
        for (const std::string& line : sent)
            if (arrivals.count(json::parse(line)["event_id"]) == 0) ++lost;
        for (const auto& [id, count] : arrivals) duplicated += count - 1;
        std::printf("analytics delivery: %zu events sent, %d lost, %d duplicated\n", sent.size(),
                    lost, duplicated);
        EXPECT_EQ(lost, 0);
        EXPECT_EQ(duplicated, 0);
        EXPECT_EQ(received, sent) << "whole, in order, nothing else";
    }

    fs::path _dir;
};

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Two levels: a batch at each level's end, in the order the events happened.
TEST_F(AnalyticsDeliveryTest, BatchesArriveWholeAndInOrder) {
    Collector collector;
    ASSERT_EQ(Run(collector.Url(), 1, 2), 0);
    const std::vector<std::string> sent = FileLines(Out(1));
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(json::parse(sent[3])["event"], "level_finished");
    ExpectDelivered(sent, collector);
    EXPECT_GE(collector.Batches().size(), 1u);
    EXPECT_FALSE(fs::exists(Queue())) << "nothing is left queued";
}

// A collector that answers 500, or is down, for a whole run gets that run's events with the
// next run's, first, and each once.
TEST_F(AnalyticsDeliveryTest, CollectorThatFailsOrIsDownGetsTheEventsLater) {
    for (const bool down : {false, true}) {
        SCOPED_TRACE(down ? "down" : "answering 500");
        fs::remove_all(_dir / "data");
        fs::create_directories(_dir / "data");
        Collector collector;
        collector.SetMode(Collector::Mode::Fail);
        ASSERT_EQ(Run(down ? DownUrl() : collector.Url(), 1, 2), 0);
        EXPECT_EQ(FileLines(Queue()), FileLines(Out(1))) << "all waiting in the queue";
        if (!down) {
            EXPECT_GE(collector.Requests(), 1);
        }
        EXPECT_TRUE(collector.Lines().empty());

        collector.SetMode(Collector::Mode::Take);
        ASSERT_EQ(Run(collector.Url(), 2, 1), 0);
        ExpectDelivered(Joined(FileLines(Out(1)), FileLines(Out(2))), collector);
        EXPECT_FALSE(fs::exists(Queue()));
    }
}

// The game killed while its batch is on the way (the collector holds the request, unanswered):
// everything queued by then reaches the collector from the next run.
TEST_F(AnalyticsDeliveryTest, KillDuringSendingLosesNothingQueued) {
    Collector collector;
    collector.SetMode(Collector::Mode::Hold);
    const pid_t game = Start(collector.Url(), 1, 1);
    ASSERT_TRUE(collector.WaitForRequest(1, 60)) << "the level's end sends a batch";
    const std::vector<std::string> queued = FileLines(Queue());
    kill(game, SIGKILL);
    int status = 0;
    waitpid(game, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(queued.size(), 2u) << "the level's start and end";

    collector.SetMode(Collector::Mode::Take);
    ASSERT_EQ(Run(collector.Url(), 2, 1), 0);
    ExpectDelivered(Joined(queued, FileLines(Out(2))), collector);
}

// Analytics off: nothing is sent, kept or written, what waited is cleared, and the choice is
// kept for the next run; on again, only new events go.
TEST_F(AnalyticsDeliveryTest, ConsentOffSendsNothing) {
    ASSERT_EQ(Run(DownUrl(), 1, 1), 0);
    ASSERT_EQ(FileLines(Queue()).size(), 2u);

    Collector collector;
    ASSERT_EQ(Run(collector.Url(), 2, 1, {"--analytics", "off"}), 0);
    EXPECT_FALSE(fs::exists(Queue())) << "what waited is cleared";
    ASSERT_EQ(Run(collector.Url(), 3, 1), 0);
    EXPECT_EQ(collector.Requests(), 0);
    EXPECT_TRUE(FileLines(Out(2)).empty());
    EXPECT_TRUE(FileLines(Out(3)).empty());
    EXPECT_FALSE(fs::exists(Queue()));
    EXPECT_FALSE(fs::exists(_dir / "data" / "analytics.jsonl"));

    ASSERT_EQ(Run(collector.Url(), 4, 1, {"--analytics", "on"}), 0);
    ExpectDelivered(FileLines(Out(4)), collector);
}

// Without a collector the events go to the data folder's file, as before, in their envelope.
TEST_F(AnalyticsDeliveryTest, WithoutCollectorEventsGoToTheDataFolder) {
    const std::string app = SNACK_APP_PATH;
    const std::string command = app + " --headless --autoplay --quiet --seed 5 --data-dir " +
                                (_dir / "data").string() + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::vector<std::string> lines = FileLines(_dir / "data" / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    const json started = json::parse(lines[0]);
    EXPECT_EQ(started["platform"], "native");
    EXPECT_EQ(started["seed"], 5);
    EXPECT_EQ(started["time_ms"], 1767225600017) << "game time from the fixed day: frame 1";
    EXPECT_FALSE(fs::exists(Queue()));

    // A seeded headless run that keeps nothing writes the same events, byte for byte, each time.
    std::vector<std::vector<std::string>> runs;
    for (int run = 0; run < 2; ++run) {
        const fs::path out = _dir / ("repeat." + std::to_string(run) + ".jsonl");
        const std::string again = app + " --headless --autoplay --quiet --seed 5 --analytics-out " +
                                  out.string() + " > /dev/null";
        ASSERT_EQ(std::system(again.c_str()), 0);
        runs.push_back(FileLines(out));
    }
    ASSERT_EQ(runs[0].size(), 2u);
    EXPECT_EQ(runs[0], runs[1]);
}

}  // namespace
