// The program's files, as a user meets them: every output that cannot be written is said and
// exits 1 (a folder that does not exist: 2), leaves no half file and writes through no link;
// every input that is not a file of a sane size is refused by name, at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "Support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Names;
using testing_support::ReadAll;
using testing_support::WriteAll;

const std::string LevelPath = SNACK_ASSETS_DIR "/scenes/level.json";

// The game's program with these arguments; what it said on stderr. A run that waits for ever
// (a FIFO opened that nobody feeds) is stopped after 30 s, with exit code 124.
std::string RunGameSaying(const std::string& args, int& exitCode) {
    const std::string command =
        "timeout 30 " + std::string(SNACK_APP_PATH) + " " + args + " 2>&1 >/dev/null";
    return testing_support::CommandOutput(command, exitCode);
}

class OutputFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testing_support::FreshTestFolder("snack-files-" + std::to_string(getpid()) + "-");
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
};

TEST_F(OutputFiles, AnOutputThatCannotBeWrittenExitsOneAndLeavesNoHalfFileNorWritesThroughALink) {
    const char* const options[] = {"--trace", "--audio-out", "--record", "--race-result"};
    struct Case {
        const char* label;
        std::function<void(const fs::path&)> make;  // what is at the path before the run
        bool fullDisk;
        int exitCode;
        std::string said;  // after "snacksprint: OPTION PATH: "
        fs::file_type after;
    };
    const fs::path victim = dir / "victim";
    const Case cases[] = {
        {"a full disk over an older file", [](const fs::path& p) { WriteAll(p, "older"); }, true, 1,
         "writing failed: File too large", fs::file_type::regular},
        {"a FIFO nobody reads", [](const fs::path& p) { mkfifo(p.c_str(), 0644); }, false, 1,
         "is a FIFO that nobody reads", fs::file_type::fifo},
        {"a link at the path", [&](const fs::path& p) { fs::create_symlink(victim, p); }, false, 1,
         "is a symbolic link: an output is never written through one", fs::file_type::symlink},
        {"a link at PATH.tmp",
         [&](const fs::path& p) { fs::create_symlink(victim, p.string() + ".tmp"); }, false, 0, "",
         fs::file_type::regular},
    };
    for (const char* option : options) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(option) + ", " + c.label);
            const fs::path folder = dir / "run";
            fs::remove_all(folder);
            fs::create_directories(folder / "data");
            WriteAll(victim, "the player's own file");
            const fs::path path = folder / "out";
            c.make(path);
            const std::set<std::string> before = Names(folder);
            const std::string args = "--headless --autoplay --quiet --seed 1 --frames 300 " +
                                     LevelPath + " --data-dir " + (folder / "data").string() + " " +
                                     option + " " + path.string();
            int code = -1;
            std::string said;
            // Far less than any of the outputs, far more than the data folder's files.
            const auto run = [&] { said = RunGameSaying(args, code); };
            if (c.fullDisk) {
                testing_support::WithFileSizeLimit(100, run);
            } else {
                run();
            }
            EXPECT_EQ(code, c.exitCode);
            EXPECT_EQ(said, c.said.empty() ? std::string()
                                           : "snacksprint: " + std::string(option) + " " +
                                                 path.string() + ": " + c.said + "\n");
            EXPECT_EQ(fs::symlink_status(path).type(), c.after);
            if (c.fullDisk) {
                EXPECT_EQ(ReadAll(path), "older");
            }
            if (c.exitCode == 0) {
                EXPECT_GT(fs::file_size(path), 0u);
            }
            EXPECT_EQ(ReadAll(victim), "the player's own file");
            std::set<std::string> after = Names(folder);
            after.insert("out");
            std::set<std::string> expected = before;
            expected.insert("out");
            EXPECT_EQ(after, expected) << "no temporary file is left";
        }
        const std::string missing = (dir / "missing").string();
        int code = -1;
        EXPECT_EQ(RunGameSaying("--headless --quiet --frames 1 " + LevelPath + " --data-dir " +
                                    (dir / "data").string() + " " + option + " " + missing + "/out",
                                code),
                  "snacksprint: " + std::string(option) + " " + missing + "/out: the folder " +
                      missing + " does not exist\n");
        EXPECT_EQ(code, 2) << option;
        EXPECT_FALSE(fs::exists(missing));
    }
}

TEST_F(OutputFiles, ARunEndedByASignalLeavesNoOutputBehind) {
    fs::create_directories(dir / "data");
    const std::string out = dir.string();
    const std::string game = std::string(SNACK_APP_PATH) +
                             " --headless --autoplay --quiet --seed 1 --levels 1000 " + LevelPath +
                             " --data-dir " + out + "/data --trace " + out + "/t --audio-out " +
                             out + "/w --record " + out + "/r --race-result " + out + "/rr";
    // Ctrl-C is no case here: a shell's background job ignores it, as the run then does too.
    for (const auto& [signal, exitCode] : {std::pair{"TERM", "143"}, std::pair{"HUP", "129"}}) {
        SCOPED_TRACE(signal);
        int code = -1;
        // The run is well into its levels, every output half written, when the signal comes; a
        // run that would not end is killed after 30 s more.
        const std::string said = testing_support::CommandOutput(
            "exec 2>/dev/null; " + game + " >/dev/null & pid=$!; sleep 1; kill -" + signal +
                " $pid; (sleep 30; kill -KILL $pid) >/dev/null & guard=$!; wait $pid; echo $?; "
                "kill $guard",
            code);
        EXPECT_EQ(said, std::string(exitCode) + "\n");
        EXPECT_EQ(Names(dir), std::set<std::string>{"data"});
    }
}

TEST_F(OutputFiles, AnInputThatIsNotAFileOfASaneSizeIsRefusedByNameAtOnce) {
    const fs::path fifo = dir / "fifo.json";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // Sparse files, larger than any input script (64 MB) or scene (16 MB) may be.
    const fs::path hugeScript = dir / "huge-script.json", hugeScene = dir / "huge-scene.json";
    std::ofstream(hugeScript).close();
    fs::resize_file(hugeScript, (64u << 20) + 1);
    std::ofstream(hugeScene).close();
    fs::resize_file(hugeScene, (16u << 20) + 1);
    // A shard folder whose first file is a FIFO.
    const fs::path shard = dir / "shard";
    fs::create_directories(shard);
    ASSERT_EQ(mkfifo((shard / "sweep.txt").c_str(), 0644), 0);
    const std::string run =
        "--headless --quiet --frames 1 --data-dir " + (dir / "data").string() + " ";
    struct Case {
        std::string args;
        std::string said;
    };
    const Case cases[] = {
        {run + "--input " + fifo.string() + " " + LevelPath, fifo.string() + ": is a FIFO"},
        {"--check-scene " + fifo.string(), fifo.string() + ": is a FIFO"},
        {run + fifo.string(), fifo.string() + ": is a FIFO"},
        {run + "--input /dev/zero " + LevelPath, "/dev/zero: is a character device"},
        {run + "--input " + hugeScript.string() + " " + LevelPath,
         hugeScript.string() + ": is larger than 64 MB"},
        {"--check-scene " + hugeScene.string(), hugeScene.string() + ": is larger than 16 MB"},
        {"--merge " + shard.string() + " --out " + (dir / "merged").string(),
         (shard / "sweep.txt").string() + ": is a FIFO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        int code = -1;
        const std::string said = RunGameSaying(c.args, code);
        EXPECT_EQ(code, 2);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
}

TEST_F(OutputFiles, ASettingsFileThatIsAFifoIsSetAsideAndTheRunPlays) {
    const fs::path data = dir / "data";
    fs::create_directories(data);
    ASSERT_EQ(mkfifo((data / "settings.json").c_str(), 0644), 0);
    int code = -1;
    const std::string said = RunGameSaying(
        "--headless --autoplay --seed 1 --frames 1 --data-dir " + data.string() + " " + LevelPath,
        code);
    EXPECT_EQ(code, 0);
    EXPECT_NE(said.find((data / "settings.json").string() + " is a FIFO"), std::string::npos)
        << said;
    EXPECT_EQ(fs::symlink_status(data / "settings.json.corrupt").type(), fs::file_type::fifo);
}

}  // namespace
