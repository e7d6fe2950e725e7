// Saving while other things happen to the process: it is killed at random moments, or another
// process saves into the same data folder at the same time.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/storage/Settings.h"

namespace fs = std::filesystem;
using platform::Settings;

namespace {

class SettingsSaving : public ::testing::Test {
protected:
    void SetUp() override {
        _dir = fs::temp_directory_path() /
               ("snacksprint-saving-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        _path = (_dir / "settings.json").string();
        platform::SetLogSink([this](const std::string& line) { _logLines.push_back(line); });
    }
    void TearDown() override {
        platform::ResetLogSink();
        fs::remove_all(_dir);
    }

    // A child process that plays won levels as fast as it can: read, advance, save; or, with a
    // bound, that many saves of its own number. Exits 1 on a save that failed. After each save
    // it writes a byte to `saved`, when given.
    pid_t StartSaver(int saves, int own, int saved = -1) const {
        const pid_t child = fork();
        if (child != 0) return child;
        platform::SetLogSink({});
        for (int i = 0; saves < 0 || i < saves; ++i) {
            Settings settings(_path);
            const int level = settings.GetInt("LevelNum", 1);
            settings.SetInt("LevelNum", own > 0 ? own * 1000 + i : level + 1);
            settings.SetInt("TutorialPassed", 0);
            if (!settings.Flush()) _exit(1);
            if (saved >= 0 && write(saved, "s", 1) != 1) _exit(1);
        }
        _exit(0);
    }

    std::vector<std::string> LeftOver() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& e : fs::directory_iterator(_dir))
            if (e.path().filename() != "settings.json") names.push_back(e.path().filename());
        return names;
    }

    fs::path _dir;
    std::string _path;
    std::vector<std::string> _logLines;
};

TEST_F(SettingsSaving, KilledAtRandomMomentsTheFileIsNeverCorruptAndTheLevelNeverGoesBack) {
    std::mt19937 random(13);
    std::uniform_int_distribution<int> micros(0, 4000);
    int last = 1;
    for (int kill = 0; kill < 100; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill + 1));
        int saved[2];
        ASSERT_EQ(pipe(saved), 0);
        const pid_t saver = StartSaver(-1, 0, saved[1]);
        ASSERT_GT(saver, 0);
        close(saved[1]);
        // One save is done, so the level must have advanced; the kill lands somewhere in the
        // saves that follow: writing, syncing, renaming or reading.
        char byte = 0;
        ASSERT_EQ(read(saved[0], &byte, 1), 1) << "the saver failed its first save";
        usleep(static_cast<useconds_t>(micros(random)));
        ::kill(saver, SIGKILL);
        close(saved[0]);
        int status = 0;
        waitpid(saver, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saver stopped by itself: a save failed";

        const Settings after(_path);
        ASSERT_TRUE(after.SetAsidePath().empty()) << "the file was corrupt";
        const int level = after.GetInt("LevelNum", 1);
        EXPECT_GT(level, last) << "a finished save was lost, or the level went back";
        last = level;
    }
    EXPECT_TRUE(_logLines.empty()) << _logLines[0];
    // The killed savers' temporary files are gone once the store has been opened again.
    EXPECT_EQ(LeftOver(), std::vector<std::string>{});
}

TEST_F(SettingsSaving, FourProcessesSavingIntoOneFolderLoseNoSave) {
    std::vector<pid_t> savers;
    for (int own = 1; own <= 4; ++own) savers.push_back(StartSaver(200, own));
    for (const pid_t saver : savers) {
        int status = 0;
        waitpid(saver, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
    }
    const Settings after(_path);
    EXPECT_TRUE(after.SetAsidePath().empty());
    const int level = after.GetInt("LevelNum", 0);
    EXPECT_EQ(level % 1000, 199) << "the last save of one of them is what stays: " << level;
    EXPECT_EQ(LeftOver(), std::vector<std::string>{});
}

}  // namespace
