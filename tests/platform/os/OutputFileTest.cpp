// The one writer of output files: what it does with each kind of thing it may find at a path,
// and what a failed or abandoned output leaves (nothing).
#include "platform/os/OutputFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "Support.h"
#include "platform/os/Folders.h"

namespace {

namespace fs = std::filesystem;
using platform::Folders;
using platform::OutputFile;
using testing_support::Names;
using testing_support::ReadAll;
using testing_support::WriteAll;

// A device node of our own in the test's folder, so that no test can harm the system's own:
// 1,3 takes every write, 1,7 refuses every write with "no space left". Only root may make one.
bool MakeDevice(const fs::path& path, unsigned minor) {
    // False where mknod is refused, as for an ordinary user; the table below then skips the case
    // instead of failing.
    return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0;
}

// Gives each test an empty folder of its own and removes it afterwards with whatever the test left
// in it.
class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test programs running at the same time out of each
        // other's folders.
        dir = testing_support::FreshTestFolder("snack-output-" + std::to_string(getpid()) + "-");
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
};

// Each case sets up one kind of thing at the path, writes the same text there, then checks the
// result, the error, the kind of thing now at the path, the victim file and the folder's names.
TEST_F(OutputFileTest, EachKindOfPathIsWrittenInPlaceDirectlyOrRefusedAndNothingIsLeftOver) {
    const std::string text(200000, 'x');  // more than the writer's buffer holds
    const fs::path victim = dir / "victim";
    struct Case {
        const char* label;
        std::function<bool(const fs::path&)> make;  // false: this machine cannot set it up
        bool written;
        const char* error;  // after "PATH: "
        fs::file_type after;
    };
    const Case cases[] = {
        {"nothing there", [](const fs::path&) { return true; }, true, "", fs::file_type::regular},
        {"an older file",
         [](const fs::path& p) {
             WriteAll(p, "older");
             return true;
         },
         true, "", fs::file_type::regular},
        // A link planted where an older writer put its temporary file is never written through.
        {"a link at PATH.tmp",
         [&](const fs::path& p) {
             fs::create_symlink(victim, p.string() + ".tmp");
             return true;
         },
         true, "", fs::file_type::regular},
        {"a link at the path",
         [&](const fs::path& p) {
             fs::create_symlink(victim, p);
             return true;
         },
         false, "is a symbolic link: an output is never written through one",
         fs::file_type::symlink},
        {"a folder", [](const fs::path& p) { return fs::create_directory(p); }, false,
         "is a folder, not a file", fs::file_type::directory},
        {"a FIFO nobody reads", [](const fs::path& p) { return mkfifo(p.c_str(), 0644) == 0; },
         false, "is a FIFO that nobody reads", fs::file_type::fifo},
        {"a device that takes all", [](const fs::path& p) { return MakeDevice(p, 3); }, true, "",
         fs::file_type::character},
        {"a full device", [](const fs::path& p) { return MakeDevice(p, 7); }, false,
         "writing failed: No space left on device", fs::file_type::character},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Starting over leaves just the victim in the folder, so nothing from one case can affect
        // the next.
        fs::remove_all(dir);
        fs::create_directories(dir);
        WriteAll(victim, "the player's own file");
        const fs::path path = dir / "report.html";
        if (!c.make(path)) {
            std::printf("skipped: %s (this user cannot make one)\n", c.label);
            continue;
        }
        // Taken after the set-up, so a link planted at report.html.tmp belongs to the expected
        // names and must still be there afterwards.
        const std::set<std::string> before = Names(dir);
        std::string error;
        EXPECT_EQ(Folders::WriteTextFile(path.string(), text, error), c.written) << error;
        // A written case must leave the error empty; a refused one must give exactly the path, a
        // colon and the reason.
        EXPECT_EQ(error, c.written ? "" : path.string() + ": " + c.error);
        // symlink_status looks at the link itself. Following it would report the victim's type,
        // regular, and hide whether the link survived.
        EXPECT_EQ(fs::symlink_status(path).type(), c.after);
        // Only regular files are read back: opening a FIFO without a writer would wait, and a
        // device does not keep the text.
        if (c.after == fs::file_type::regular) {
            EXPECT_EQ(ReadAll(path), text);
        }
        // Checked in every case, since a write that followed a link would show up here.
        EXPECT_EQ(ReadAll(victim), "the player's own file");
        std::set<std::string> after = Names(dir), expected = before;
        // The output's own name is dropped from both sets because it may be new: with nothing
        // there before, it appears only in the second. Any other difference is a leftover.
        after.erase("report.html");
        expected.erase("report.html");
        EXPECT_EQ(after, expected) << "no temporary file is left";
    }
}

TEST_F(OutputFileTest, AFailedOrAbandonedOutputLeavesThePathAsItWas) {
    const fs::path path = dir / "trace.jsonl";
    // A line is 1001 bytes, so 300 of them make 300300 bytes, well past the 65536 allowed further
    // down; the 66th line crosses that limit.
    const std::string line = std::string(1000, 'y') + "\n";
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "over an older file" : "where nothing was");
        fs::remove_all(path);
        if (older) WriteAll(path, "older");
        {
            // The inner block matters: the file must be destroyed before the path is looked at.
            OutputFile file(path.string());
            ASSERT_TRUE(file.IsOpen()) << file.Error();
            for (int i = 0; i < 300; ++i) file.Write(line);
        }  // dropped without a commit: a run that stopped half way
        // With no older file nothing may appear, and with one it must still be there with its old
        // content.
        EXPECT_EQ(fs::exists(path), older);
        if (older) {
            EXPECT_EQ(ReadAll(path), "older");
        }

        std::string error;
        testing_support::WithFileSizeLimit(64 * 1024, [&] {
            OutputFile file(path.string());
            for (int i = 0; i < 300; ++i) file.Write(line);
            // A failed write closes the output, and Commit must then refuse, or a truncated file
            // would take the place of the older one.
            EXPECT_FALSE(file.IsOpen()) << "the write past the limit failed";
            EXPECT_FALSE(file.Commit());
            // Copied out because the OutputFile ends with the lambda.
            error = file.Error();
        });
        // rfind from position 0 tests for a prefix; the system's reason after it is left open.
        EXPECT_EQ(error.rfind(path.string() + ": writing failed: ", 0), 0u) << error;
        EXPECT_EQ(fs::exists(path), older);
        if (older) {
            EXPECT_EQ(ReadAll(path), "older");
        }
        // The whole folder is compared, so a temporary file under any name would be noticed.
        EXPECT_EQ(Names(dir),
                  older ? std::set<std::string>{"trace.jsonl"} : std::set<std::string>{})
            << "no temporary file is left";
    }
}

TEST_F(OutputFileTest, AFifoThatIsReadGetsTheBytesAsTheyAreWritten) {
    const fs::path path = dir / "pipe";
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    std::string got;
    // Runs beside the writer because reading a FIFO blocks until the other end is opened. It fills
    // got, which this thread may read only after the join.
    std::thread reader([&] { got = ReadAll(path); });
    // The reader's open waits for a writer, and the writer's refuses until a reader is there.
    std::string error;
    bool written = false;
    // Retries while the reader has yet to open its end: up to 500 attempts with 10 ms between
    // them, about 5 seconds.
    for (int attempt = 0; attempt < 500 && !written; ++attempt) {
        written = Folders::WriteTextFile(path.string(), "a line\n", error);
        if (!written) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    reader.join();
    EXPECT_TRUE(written) << error;
    EXPECT_EQ(got, "a line\n");
    // The FIFO must still be a FIFO: its bytes go straight into it, and no finished file is moved
    // over it.
    EXPECT_EQ(fs::symlink_status(path).type(), fs::file_type::fifo);
}

TEST_F(OutputFileTest, TemporariesOfProcessesThatDiedAreRemovedAndOthersKept) {
    const fs::path path = dir / "races.csv";
    pid_t dead = fork();
    // _exit ends the child at once, without running the test program's exit handlers a second
    // time.
    if (dead == 0) _exit(0);
    // Reaping the child matters: until then it remains as a zombie and its process id still counts
    // as existing.
    waitpid(dead, nullptr, 0);
    const std::string deadOne = "races.csv.tmp." + std::to_string(dead) + ".0123456789abcdef";
    // The parent process stands for another program that is still running and may be using its
    // temporary file.
    const std::string living = "races.csv.tmp." + std::to_string(getppid()) + ".0123456789abcdef";
    for (const std::string& name : {deadOne, living, std::string("races.csv.tmp")})
        WriteAll(dir / name, "left");
    std::string error;
    ASSERT_TRUE(Folders::WriteTextFile(path.string(), "seed\n", error)) << error;
    // Only the dead process's file goes. The living one's stays, and so does races.csv.tmp, which
    // carries no process id.
    EXPECT_EQ(Names(dir), (std::set<std::string>{"races.csv", living, "races.csv.tmp"}));
}

}  // namespace
