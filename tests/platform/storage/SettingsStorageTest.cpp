/*
 * Runs Settings on a storage kept in memory, to check the contract between the two without a disk.
 * Open makes a new Settings over the fixture's one Stored record, so opening twice plays the part
 * of restarting the program. The tests read that record directly to see what was written or kept
 * aside, and switch off its flags to make either operation fail.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/storage/Settings.h"
#include "platform/storage/SettingsStorage.h"

using platform::Settings;
using platform::SettingsStorage;

namespace {

// A storage held by the test, so that it outlives the stores made on it (like the browser's).
struct Stored {
    // Nullopt means that nothing has been saved yet, which differs from an empty text.
    std::optional<std::string> text;
    std::optional<std::string> aside;
    bool writable = true;
    bool asideWritable = true;
};

class MemoryStorage : public SettingsStorage {
public:
    explicit MemoryStorage(Stored& stored) : _stored(stored) {}
    std::optional<std::string> Read() const override { return _stored.text; }
    bool Write(const std::string& text) override {
        if (!_stored.writable) return false;
        _stored.text = text;
        return true;
    }
    std::string SetAside(const std::string& text) override {
        // An empty name tells Settings that no copy was kept; the test of failures expects
        // SetAsidePath to be empty then.
        if (!_stored.asideWritable) return "";
        _stored.aside = text;
        return "memory aside";
    }
    std::string Name() const override { return "memory"; }

private:
    // A reference, because Settings owns and destroys the storage while the saved text has to stay
    // for the next one.
    Stored& _stored;
};

class SettingsStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetLogSink([this](const std::string& line) { _logLines.push_back(line); });
    }
    void TearDown() override { platform::ResetLogSink(); }
    std::unique_ptr<Settings> Open() {
        return std::make_unique<Settings>(std::make_unique<MemoryStorage>(_stored));
    }

    Stored _stored;
    std::vector<std::string> _logLines;
};

TEST_F(SettingsStorageTest, FlushedValuesAreWhatTheNextStoreReads) {
    auto first = Open();
    EXPECT_FALSE(first->HasKey("LevelNum"));
    EXPECT_FALSE(_stored.text.has_value()) << "nothing is written before a flush";
    first->SetInt("LevelNum", 7);
    first->SetInt("TutorialPassed", 1);
    ASSERT_TRUE(first->Flush());

    auto second = Open();
    EXPECT_EQ(second->GetInt("LevelNum", 1), 7);
    EXPECT_TRUE(second->HasKey("TutorialPassed"));
    // No file is behind this storage, so there is no path to give.
    EXPECT_TRUE(second->Path().empty());
    EXPECT_TRUE(_logLines.empty());
}

TEST_F(SettingsStorageTest, UnreadableTextIsKeptAsideAndTheStoreStartsEmpty) {
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"{\"LevelNum\": 3", "is not valid JSON"},
        {"[3]", "is not a JSON object"},
        {"{\"LevelNum\": 2.5}", "not an integer"},
        {"{\"LevelNum\": 3000000000}", "not an integer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The two flags are not listed, so they go back to true, and no copy from the previous
        // case remains.
        _stored = Stored{c.text, std::nullopt};
        _logLines.clear();
        auto settings = Open();
        // In the last case 3000000000 is a whole number but above 2147483647, the largest int, so
        // it is refused like 2.5.
        EXPECT_FALSE(settings->HasKey("LevelNum"));
        EXPECT_EQ(_stored.aside, std::optional<std::string>(c.text));
        EXPECT_EQ(settings->SetAsidePath(), "memory aside");
        ASSERT_EQ(_logLines.size(), 1u);
        EXPECT_NE(_logLines[0].find(c.problem), std::string::npos) << _logLines[0];
        EXPECT_NE(_logLines[0].find("memory aside"), std::string::npos) << _logLines[0];
    }
}

TEST_F(SettingsStorageTest, FailuresToKeepAsideOrToWriteAreReported) {
    _stored = Stored{"not json", std::nullopt};
    _stored.asideWritable = false;
    _stored.writable = false;
    // Opening logs the first line, about the copy that failed; the flush below logs the second.
    auto settings = Open();
    EXPECT_TRUE(settings->SetAsidePath().empty());
    EXPECT_FALSE(settings->HasKey("LevelNum"));
    settings->SetInt("LevelNum", 2);
    EXPECT_FALSE(settings->Flush());
    EXPECT_EQ(settings->GetInt("LevelNum", 1), 2) << "the value stays for this run";
    // The failed write must leave the earlier text as it was, even though it is unreadable.
    EXPECT_EQ(_stored.text, std::optional<std::string>("not json"));
    ASSERT_EQ(_logLines.size(), 2u);
    EXPECT_NE(_logLines[0].find("failed"), std::string::npos) << _logLines[0];
    EXPECT_NE(_logLines[1].find("cannot write memory"), std::string::npos) << _logLines[1];
}

}  // namespace
