/*
 * Exercises Settings on real files: values saved and read again, damaged or unsuitable files moved
 * aside, failed saves, and the choice of the data folder. Most tests put chosen bytes or an odd
 * kind of file at the settings path, open a store on it, and compare the values, the folder's
 * contents and the captured log. Opening a second store on the same path shows what reached the
 * disk, since the first also holds unsaved changes. The fixture supplies a fresh folder and the
 * log capture for each test.
 */
#include "platform/storage/Settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace fs = std::filesystem;
using platform::Settings;

namespace {

// A file that cannot be opened gives an empty string, the same as an empty file, so a test that
// must tell them apart checks for existence too.
std::string ReadBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The stream closes on return, so the bytes are in the file before a test opens a store on it.
// Failures are not reported.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
}

// Each test works in a folder of its own, named by process id and counter, which TearDown deletes
// with everything in it. Captured log lines include those from opening a store, so a test that
// counts the lines of a later step clears them first.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        _dir = fs::temp_directory_path() / ("snacksprint-settings-" + std::to_string(getpid()) +
                                            "-" + std::to_string(counter++));
        fs::create_directories(_dir);
        _path = (_dir / "settings.json").string();
        platform::SetLogSink([this](const std::string& line) { _logLines.push_back(line); });
    }

    void TearDown() override {
        // The sink captures this fixture and must not be called after it is gone.
        platform::ResetLogSink();
        fs::remove_all(_dir);
    }

    fs::path _dir;
    std::string _path;
    std::vector<std::string> _logLines;
};

TEST_F(SettingsTest, ValuesSurviveAFreshStoreOnTheSameFile) {
    {
        Settings settings(_path);
        settings.SetInt("LevelNum", 2);
        // Setting a key again replaces its value: 3 must come back, not 2.
        settings.SetInt("LevelNum", 3);
        settings.SetInt("TutorialPassed", 0);
        // Gives -2147483648, the smallest int. It is written as a subtraction because 2147483648
        // by itself does not fit an int.
        settings.SetInt("Lowest", -2147483647 - 1);
        ASSERT_TRUE(settings.Flush());
    }
    const Settings reread(_path);
    EXPECT_EQ(reread.GetInt("LevelNum", 1), 3);
    // The default differs from the stored 0, so a zero taken for a missing value would show up as
    // 7.
    EXPECT_EQ(reread.GetInt("TutorialPassed", 7), 0);
    EXPECT_EQ(reread.GetInt("Lowest", 0), -2147483647 - 1);
    EXPECT_TRUE(reread.HasKey("TutorialPassed"));
    EXPECT_FALSE(reread.HasKey("Missing"));
    EXPECT_EQ(reread.GetInt("Missing", 7), 7);

    const nlohmann::json expected = {{"LevelNum", 3}, {"TutorialPassed", 0}, {"Lowest", INT32_MIN}};
    EXPECT_EQ(nlohmann::json::parse(ReadBytes(_path)), expected);
    EXPECT_FALSE(fs::exists(_path + ".tmp"));
    EXPECT_TRUE(_logLines.empty());
}

TEST_F(SettingsTest, MissingFileIsAnEmptyStoreWithoutComplaint) {
    // Neither folder above the file exists; the save below must succeed all the same.
    const std::string nested = (_dir / "not" / "yet" / "settings.json").string();
    Settings settings(nested);
    EXPECT_FALSE(settings.HasKey("LevelNum"));
    EXPECT_EQ(settings.GetInt("LevelNum", 1), 1);
    EXPECT_TRUE(settings.SetAsidePath().empty());

    settings.SetInt("LevelNum", 5);
    ASSERT_TRUE(settings.Flush());
    EXPECT_EQ(Settings(nested).GetInt("LevelNum", 1), 5);
    EXPECT_TRUE(_logLines.empty());
}

// The process id of a child that has already exited.
pid_t DeadProcess() {
    const pid_t child = fork();
    // The child leaves with _exit so that it does not run the parent's exit handlers or write out
    // its copied output buffers.
    if (child == 0) _exit(0);
    // Until it is waited for, an exited child still holds its process id and would look alive to a
    // check by id.
    waitpid(child, nullptr, 0);
    return child;
}

// Looks for .tmp anywhere in the name, because a process id and a number follow it, as in
// settings.json.tmp.123.0.
std::vector<std::string> Temporaries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".tmp") != std::string::npos)
            names.push_back(e.path().filename().string());
    return names;
}

TEST_F(SettingsTest, WriteInterruptedBeforeTheRenameKeepsTheLastGoodValues) {
    {
        Settings settings(_path);
        settings.SetInt("LevelNum", 3);
        ASSERT_TRUE(settings.Flush());
    }
    const std::string good = ReadBytes(_path);
    // A process killed before its rename leaves its temporary file; one still running keeps it.
    const std::string dead = _path + ".tmp." + std::to_string(DeadProcess()) + ".0";
    // The parent runs on while the test does, so its id stands for a saver still at work.
    const std::string alive = _path + ".tmp." + std::to_string(getppid()) + ".0";
    WriteBytes(dead, "{\"LevelNum\": 4, \"Tutori");
    WriteBytes(alive, "{\"LevelNum\": 5");

    // Opening the store is the step that clears up: it takes the values from the settings file,
    // ignores both half-written ones, and deletes the one whose process is gone.
    Settings settings(_path);
    EXPECT_EQ(settings.GetInt("LevelNum", 1), 3);
    EXPECT_TRUE(settings.SetAsidePath().empty());
    EXPECT_EQ(ReadBytes(_path), good);
    EXPECT_TRUE(_logLines.empty());
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(alive));
    // Removed by hand, so that the later check for temporaries sees just what the flush leaves
    // behind.
    fs::remove(alive);

    settings.SetInt("LevelNum", 4);
    ASSERT_TRUE(settings.Flush());
    EXPECT_TRUE(Temporaries(_dir).empty());
    EXPECT_EQ(Settings(_path).GetInt("LevelNum", 1), 4);
    EXPECT_TRUE(_logLines.empty());
}

TEST_F(SettingsTest, CorruptFileIsSetAsideReportedOnceAndTheStoreStartsEmpty) {
    struct Case {
        const char* label;
        std::string bytes;
        const char* complaint;  // part of the log line that says what is wrong
    };
    // The first text begins with a zero byte, so its length of 10 is given; otherwise the string
    // would end at once. The two numbers out of range are each one step beyond int: 2147483648 and
    // -2147483649.
    const std::vector<Case> cases = {
        {"garbage bytes", std::string("\x00\xff\x13garbage", 10), "not valid JSON"},
        {"half a file", "{\"LevelNum\": 3, \"Tut", "not valid JSON"},
        {"empty file", "", "not valid JSON"},
        {"string value", "{\"LevelNum\": \"3\", \"TutorialPassed\": 0}", "\"LevelNum\""},
        {"fractional value", "{\"TutorialPassed\": 0, \"LevelNum\": 2.5}", "\"LevelNum\""},
        {"boolean value", "{\"LevelNum\": true}", "\"LevelNum\""},
        {"beyond int", "{\"LevelNum\": 2147483648}", "\"LevelNum\""},
        {"below int", "{\"LevelNum\": -2147483649}", "\"LevelNum\""},
        {"nested object", "{\"LevelNum\": {\"value\": 3}}", "\"LevelNum\""},
        {"array", "[3, 0]", "not a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        _logLines.clear();
        const fs::path folder = _dir / c.label;
        fs::create_directories(folder);
        const std::string path = (folder / "settings.json").string();
        WriteBytes(path, c.bytes);

        Settings settings(path);
        EXPECT_EQ(settings.SetAsidePath(), path + ".corrupt");
        EXPECT_EQ(ReadBytes(path + ".corrupt"), c.bytes);
        EXPECT_FALSE(fs::exists(path));
        EXPECT_FALSE(settings.HasKey("LevelNum"));
        // One bad value rejects the whole file. In the case of the string value, TutorialPassed is
        // a valid 0 and still must not be taken over.
        EXPECT_FALSE(settings.HasKey("TutorialPassed"));
        ASSERT_EQ(_logLines.size(), 1u);
        // The space matters: path is also the start of path.corrupt, so without it the name of the
        // copy alone would satisfy this check.
        EXPECT_NE(_logLines[0].find(path + " "), std::string::npos) << _logLines[0];
        EXPECT_NE(_logLines[0].find(path + ".corrupt"), std::string::npos) << _logLines[0];
        EXPECT_NE(_logLines[0].find(c.complaint), std::string::npos) << _logLines[0];

        // The store has to stay usable after the damage: a save makes a new good file, and the
        // copy set aside keeps its bytes.
        settings.SetInt("LevelNum", 1);
        ASSERT_TRUE(settings.Flush());
        const Settings reread(path);
        EXPECT_EQ(reread.GetInt("LevelNum", 0), 1);
        EXPECT_TRUE(reread.SetAsidePath().empty());
        EXPECT_EQ(ReadBytes(path + ".corrupt"), c.bytes);
        // Still the one line from the first opening, so neither the save nor the new store
        // complained again.
        EXPECT_EQ(_logLines.size(), 1u);
    }
}

TEST_F(SettingsTest, EarlierSetAsideFilesAreNeverOverwritten) {
    WriteBytes(_path + ".corrupt", "first");
    WriteBytes(_path + ".corrupt.1", "second");
    WriteBytes(_path, "third");

    const Settings settings(_path);
    // Both .corrupt and .corrupt.1 are taken, so the next number is 2.
    EXPECT_EQ(settings.SetAsidePath(), _path + ".corrupt.2");
    EXPECT_EQ(ReadBytes(_path + ".corrupt"), "first");
    EXPECT_EQ(ReadBytes(_path + ".corrupt.1"), "second");
    EXPECT_EQ(ReadBytes(_path + ".corrupt.2"), "third");
    ASSERT_EQ(_logLines.size(), 1u);
    EXPECT_NE(_logLines[0].find(_path + ".corrupt.2"), std::string::npos) << _logLines[0];
}

TEST_F(SettingsTest, OnlyTheLastFiveSetAsideCopiesAreKept) {
    // The first copy is .corrupt and the eighth .corrupt.7. Numbers go on rising after old copies
    // are dropped: once the sixth copy has pushed out .corrupt, that name is free, yet the seventh
    // becomes .corrupt.6.
    for (int n = 1; n <= 8; ++n) {
        WriteBytes(_path, "broken " + std::to_string(n));
        const Settings settings(_path);
        EXPECT_EQ(settings.SetAsidePath(),
                  n == 1 ? _path + ".corrupt" : _path + ".corrupt." + std::to_string(n - 1));
    }
    std::vector<std::string> kept;
    // Each broken file was moved, not copied, so the folder holds nothing but the copies set
    // aside.
    for (const fs::directory_entry& e : fs::directory_iterator(_dir))
        kept.push_back(ReadBytes(e.path()));
    // A folder is listed in no fixed order, so the contents are sorted before they are compared.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"broken 4", "broken 5", "broken 6", "broken 7",
                                              "broken 8"}));
}

TEST_F(SettingsTest, AFolderInTheFilesPlaceIsReportedAndLeftAlone) {
    // The entry inside shows later that the folder was neither emptied nor replaced.
    fs::create_directories(fs::path(_path) / "photos");
    Settings settings(_path);
    EXPECT_FALSE(settings.HasKey("LevelNum"));
    EXPECT_TRUE(settings.SetAsidePath().empty());
    ASSERT_EQ(_logLines.size(), 1u);
    EXPECT_NE(_logLines[0].find(_path + " is a folder"), std::string::npos) << _logLines[0];
    EXPECT_TRUE(fs::exists(fs::path(_path) / "photos"));

    settings.SetInt("LevelNum", 2);
    // A file cannot be renamed over a folder, so the save fails. The new value stays in memory,
    // while StoredInt still gives its default.
    EXPECT_FALSE(settings.Flush());
    EXPECT_EQ(settings.GetInt("LevelNum", 1), 2);
    EXPECT_EQ(settings.StoredInt("LevelNum", 1), 1) << "nothing reached the disk";
}

// Each case puts something other than an ordinary small file at the path. Opening must move the
// thing itself aside without following or reading through it, and the next save must put a regular
// file in its place.
TEST_F(SettingsTest, WhatIsNoSettingsFileIsSetAsideAsItIsAndNeverWrittenThrough) {
    const fs::path player = _dir / "elsewhere.json";
    struct Case {
        const char* label;
        std::function<bool(const std::string&)> make;  // false: this user cannot make it
        fs::file_type kept;
        const char* complaint;
    };
    const std::vector<Case> cases = {
        {"a link to an endless device",
         [](const std::string& p) {
             // Reading this device never reaches an end, so a store that followed the link and
             // read it whole would hang.
             fs::create_symlink("/dev/zero", p);
             return true;
         },
         fs::file_type::symlink, "is a symbolic link"},
        {"a link to the player's file",
         [&](const std::string& p) {
             // The target holds valid settings with level 12. Were the link followed, the key
             // would be found and the check for an empty store would fail.
             fs::create_symlink(player, p);
             return true;
         },
         fs::file_type::symlink, "is a symbolic link"},
        {"a device node",
         [](const std::string& p) {
             // Making a device node needs privileges that an ordinary user lacks; the case is then
             // skipped, not failed.
             return mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0;  // as /dev/zero
         },
         fs::file_type::character, "is a character device"},
        {"a file of a megabyte and more",
         [](const std::string& p) {
             // The padding alone is 1048576 bytes and the JSON around it takes the file past that.
             // The text is valid, so its size is the reason for refusing it.
             WriteBytes(p, "{\"LevelNum\": 12, \"pad\": \"" + std::string(1 << 20, 'x') + "\"}");
             return true;
         },
         fs::file_type::regular, "is larger than 1 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        _logLines.clear();
        const fs::path folder = _dir / c.label;
        fs::create_directories(folder);
        const std::string path = (folder / "settings.json").string();
        // Written anew for each case, so the comparison at the end does not depend on what an
        // earlier case did.
        WriteBytes(player, "{\"LevelNum\": 12}");
        if (!c.make(path)) {
            std::printf("skipped: %s (this user cannot make one)\n", c.label);
            continue;
        }
        Settings settings(path);
        EXPECT_EQ(settings.SetAsidePath(), path + ".corrupt");
        // symlink_status looks at the link itself; status would report on the target and miss that
        // the link was moved.
        EXPECT_EQ(fs::symlink_status(path + ".corrupt").type(), c.kept);
        EXPECT_FALSE(settings.HasKey("LevelNum"));
        ASSERT_EQ(_logLines.size(), 1u);
        EXPECT_NE(_logLines[0].find(path + " " + c.complaint), std::string::npos) << _logLines[0];

        settings.SetInt("LevelNum", 2);
        ASSERT_TRUE(settings.Flush());
        EXPECT_EQ(fs::symlink_status(path).type(), fs::file_type::regular);
        EXPECT_EQ(Settings(path).GetInt("LevelNum", 1), 2);
        EXPECT_EQ(ReadBytes(player), "{\"LevelNum\": 12}") << "nothing is written through a link";
    }
}

// GetInt sees changes at once, while StoredInt moves on with a successful flush. Here it stays at
// 4 while 5 is pending, becomes 5 after the save, and remains 5 when saving 6 fails.
TEST_F(SettingsTest, StoredValuesFollowTheDiskNotTheUnsavedChanges) {
    WriteBytes(_path, "{\"LevelNum\": 4}");
    Settings settings(_path);
    EXPECT_EQ(settings.StoredInt("LevelNum", 1), 4);
    settings.SetInt("LevelNum", 5);
    EXPECT_EQ(settings.StoredInt("LevelNum", 1), 4);
    ASSERT_TRUE(settings.Flush());
    EXPECT_EQ(settings.StoredInt("LevelNum", 1), 5);

    // The file is replaced by a folder behind the store's back: the save fails, the disk keeps 5.
    fs::remove(_path);
    // The entry keeps the folder from being empty, so it cannot simply be removed to make room for
    // the file.
    fs::create_directories(fs::path(_path) / "x");
    settings.SetInt("LevelNum", 6);
    EXPECT_FALSE(settings.Flush());
    EXPECT_EQ(settings.StoredInt("LevelNum", 1), 5);
}

TEST_F(SettingsTest, ADeeplyNestedFileIsSetAsideNotACrash) {
    // The brackets match, so this is well-formed JSON with 100000 nested arrays. A parser that
    // calls itself for each level could run out of stack; the store has to refuse the depth
    // instead.
    const std::string deep =
        "{\"LevelNum\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    WriteBytes(_path, deep);
    const Settings settings(_path);
    EXPECT_EQ(settings.SetAsidePath(), _path + ".corrupt");
    EXPECT_EQ(ReadBytes(_path + ".corrupt"), deep);
    ASSERT_EQ(_logLines.size(), 1u);
    EXPECT_NE(_logLines[0].find("512 levels"), std::string::npos) << _logLines[0];
}

TEST_F(SettingsTest, FlushThatCannotWriteReturnsFalseAndNamesTheFile) {
    // A regular file where the folder should be stops even a privileged user.
    WriteBytes(_dir / "blocker", "not a folder");
    const std::string underFile = (_dir / "blocker" / "settings.json").string();
    Settings cannotCreate(underFile);
    cannotCreate.SetInt("LevelNum", 2);
    // Drops whatever opening the store logged, so that the count below covers the flush alone.
    _logLines.clear();
    EXPECT_FALSE(cannotCreate.Flush());
    ASSERT_EQ(_logLines.size(), 1u);
    EXPECT_NE(_logLines[0].find(underFile), std::string::npos) << _logLines[0];

    // A folder in the file's place lets the temporary file be written, but not renamed over it.
    Settings cannotReplace(_path);
    // Made after the store was opened, so the store found no file at first and meets the folder
    // only when it saves.
    fs::create_directories(fs::path(_path) / "occupied");
    cannotReplace.SetInt("LevelNum", 2);
    _logLines.clear();
    EXPECT_FALSE(cannotReplace.Flush());
    ASSERT_EQ(_logLines.size(), 1u);
    EXPECT_NE(_logLines[0].find(_path), std::string::npos) << _logLines[0];
    EXPECT_TRUE(fs::exists(fs::path(_path) / "occupied"));
    // The failed rename must not leave the temporary file lying in the folder.
    EXPECT_TRUE(Temporaries(_dir).empty());
    EXPECT_EQ(cannotReplace.GetInt("LevelNum", 1), 2);
}

// Remembers one environment variable when made and puts it back when destroyed, also when a failed
// assertion leaves the test early. A variable that was unset is unset again, not set to an empty
// text.
class ScopedEnv {
public:
    explicit ScopedEnv(const char* name) : _name(name) {
        // Copied into a string, because a later setenv may invalidate the pointer that getenv
        // returned.
        if (const char* value = std::getenv(name)) _saved = value;
    }
    ~ScopedEnv() {
        if (_saved) {
            setenv(_name, _saved->c_str(), 1);
        } else {
            unsetenv(_name);
        }
    }
    // Nullopt removes the variable and an empty string sets it to nothing, two states the tests
    // need to tell apart.
    void Set(const std::optional<std::string>& value) const {
        if (value) {
            setenv(_name, value->c_str(), 1);
        } else {
            unsetenv(_name);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the string literals passed
    // here do.
    const char* _name;
    std::optional<std::string> _saved;
};

TEST_F(SettingsTest, DefaultDataDirFollowsTheEnvironmentAndIsCreated) {
    const ScopedEnv own("SNACKSPRINT_DATA_DIR");
    const ScopedEnv xdg("XDG_DATA_HOME");
    const ScopedEnv home("HOME");
    const std::string base = _dir.string();
    struct Case {
        std::optional<std::string> own, xdg, home;
        std::string expected;
    };
    // The order is own folder, XDG folder, home. The first is used exactly as given, the second
    // gets /snacksprint added, and the third /.local/share/snacksprint. An empty variable counts
    // as unset: with own empty and XDG at base/xdg, the result is base/xdg/snacksprint.
    const std::vector<Case> cases = {
        {base + "/own/data", base + "/xdg", base + "/home", base + "/own/data"},
        {"", base + "/xdg", base + "/home", base + "/xdg/snacksprint"},
        {std::nullopt, base + "/xdg", base + "/home", base + "/xdg/snacksprint"},
        {std::nullopt, "", base + "/home", base + "/home/.local/share/snacksprint"},
        {std::nullopt, std::nullopt, base + "/home", base + "/home/.local/share/snacksprint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        own.Set(c.own);
        xdg.Set(c.xdg);
        home.Set(c.home);
        // Compared as paths, so a doubled slash in the text would make no difference.
        EXPECT_EQ(fs::path(Settings::DefaultDataDir()), fs::path(c.expected));
        EXPECT_TRUE(fs::is_directory(c.expected));
    }
    EXPECT_TRUE(_logLines.empty());

    WriteBytes(_dir / "blocker", "not a folder");
    // The log is where this failure shows: a folder cannot be created beneath a regular file, and
    // the line has to name the folder that was wanted.
    Settings::EnsureDir((_dir / "blocker" / "data").string());
    ASSERT_EQ(_logLines.size(), 1u);
    EXPECT_NE(_logLines[0].find((_dir / "blocker" / "data").string()), std::string::npos);
}

}  // namespace
