// --watch as the window drives it, without the window: the scene file edited well, then badly,
// then well again, while the level plays on.
#include "app/hosts/SceneWatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "Support.h"
#include "app/hosts/WindowPlay.h"
#include "app/runner/GameComponents.h"
#include "level/LevelController.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/ManualInput.h"
#include "platform/scenefile/SceneDescription.h"
#include "session/GameController.h"

namespace {

namespace fs = std::filesystem;
using app::SceneWatch;
using Change = SceneWatch::Change;

const std::string LevelPath = SNACK_ASSETS_DIR "/scenes/level.json";

// The level scene with one text replaced, written over the file with a later time of change (a
// quick edit could otherwise share its predecessor's time on a coarse clock).
void Edit(const fs::path& path, const std::string& from, const std::string& to) {
    std::string text = testing_support::ReadAll(LevelPath);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    const fs::file_time_type before = fs::last_write_time(path);
    testing_support::WriteAll(path, text);
    fs::last_write_time(path, before + std::chrono::seconds(1));
}

// The line of the level generator's _startOffset, as --describe shows the running scene.
std::string StartOffsetLine(platform::Engine& engine) {
    const std::string level = platform::DescribeSceneObject(*engine.ActiveScene()->Find("Level"));
    const size_t at = level.find("_startOffset");
    return level.substr(at, level.find('\n', at) - at);
}

class SceneWatching : public ::testing::Test {
protected:
    void SetUp() override {
        app::RegisterGameComponents();
        platform::SetLogSink({});
        _dir = testing_support::FreshTestFolder("snack-scene-watch");
        _scene = _dir / "level.json";
        fs::copy_file(LevelPath, _scene);
        _watch = std::make_unique<SceneWatch>(_scene.string(), std::vector<std::string>{});
        app::RunOptions options;
        options.scenePath = _scene.string();
        options.autoplay = true;
        options.seed = 3;
        options.dataDir = (_dir / "data").string();
        app::RunnerServices services;
        services.sceneBuilder = _watch->Builder();
        platform::ManualInput* pointer = nullptr;
        _runner = app::MakeWindowRunner(options, 390, 844, std::move(services), pointer);
        ASSERT_TRUE(_runner->Start().empty());
    }
    void TearDown() override {
        _runner.reset();
        platform::ResetLogSink();
        fs::remove_all(_dir);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) _runner->Frame(platform::Engine::DefaultFrameTime);
    }
    Change Follow(double now) { return app::FollowSceneEdits(*_runner, *_watch, now, _notice); }

    fs::path _dir, _scene;
    std::unique_ptr<SceneWatch> _watch;
    std::unique_ptr<app::GameRunner> _runner;
    std::vector<std::string> _notice;
};

TEST_F(SceneWatching, AGoodEditRestartsTheLevelAndABadOneLeavesTheLastGoodScenePlaying) {
    platform::Engine& engine = _runner->GetEngine();
    EXPECT_EQ(Follow(0), Change::None);
    Frames(120);
    const int64_t loads = engine.ScenesLoaded();
    const int level = game::GameController::Instance()->LevelNum();
    EXPECT_NE(StartOffsetLine(engine).find(" 16 "), std::string::npos) << StartOffsetLine(engine);

    // As a win would have: the stored number is the next level's. The edited level is replayed.
    platform::Store::SetInt(game::GameController::LevelNumKey, level + 1);
    Edit(_scene, "\"_startOffset\": 16", "\"_startOffset\": 40");
    EXPECT_EQ(Follow(0.1), Change::None) << "a look a quarter of a second at most";
    EXPECT_EQ(Follow(0.3), Change::Taken);
    EXPECT_EQ(engine.ScenesLoaded(), loads + 1) << "restarted at once, between frames";
    EXPECT_NE(StartOffsetLine(engine).find(" 40 "), std::string::npos) << StartOffsetLine(engine);
    EXPECT_EQ(game::GameController::Instance()->LevelNum(), level);
    EXPECT_TRUE(_notice.empty());
    Frames(60);
    EXPECT_EQ(Follow(0.6), Change::None) << "nothing changed since";

    // Refused by the scene check, then not JSON at all: said, and the level plays on.
    const int rowsBefore = game::LevelController::Instance()->RowsMade();
    Edit(_scene, "\"_chainMinLenght\": 3", "\"_chainMinLenght\": 0");
    EXPECT_EQ(Follow(0.9), Change::Refused);
    ASSERT_FALSE(_watch->Problems().empty());
    EXPECT_NE(_watch->Problems()[0].find("_chainMinLenght"), std::string::npos)
        << _watch->Problems()[0];
    ASSERT_GE(_notice.size(), 2u);
    EXPECT_EQ(_notice[0].rfind(_scene.string().substr(0, 10), 0), 0u) << _notice[0];
    for (const std::string& line : _notice) EXPECT_LE(line.size(), 52u) << line;
    EXPECT_EQ(engine.ScenesLoaded(), loads + 1);
    // The refused scene was built to be checked: the running scene's singletons are its own.
    ASSERT_TRUE(game::LevelController::Instance());
    EXPECT_EQ(&game::LevelController::Instance()->GetScene(), engine.ActiveScene());
    ASSERT_TRUE(game::GameController::Instance());
    EXPECT_EQ(&game::GameController::Instance()->GetScene(), engine.ActiveScene());
    Frames(240);
    EXPECT_GT(game::LevelController::Instance()->RowsMade(), rowsBefore) << "play goes on";
    EXPECT_NE(StartOffsetLine(engine).find(" 40 "), std::string::npos);

    Edit(_scene, "{\n \"name\"", "{\n \"name");
    EXPECT_EQ(Follow(1.2), Change::Refused);
    EXPECT_NE(_watch->Problems()[0].find(_scene.string()), std::string::npos);

    // Every later level loads the last good scene too, whatever the file holds meanwhile.
    engine.LoadScene(0);
    EXPECT_NE(StartOffsetLine(engine).find(" 40 "), std::string::npos);

    // The bad edit undone: the same good scene starts again and the notice goes.
    Edit(_scene, "\"_startOffset\": 16", "\"_startOffset\": 40");
    EXPECT_EQ(Follow(1.5), Change::Taken);
    EXPECT_TRUE(_notice.empty());
    Edit(_scene, "\"_startOffset\": 16", "\"_startOffset\": 40");
    EXPECT_EQ(Follow(1.8), Change::None) << "saved again as it was";

    Edit(_scene, "\"_startOffset\": 16", "\"_startOffset\": 24");
    EXPECT_EQ(Follow(2.1), Change::Taken);
    EXPECT_NE(StartOffsetLine(engine).find(" 24 "), std::string::npos) << StartOffsetLine(engine);
    EXPECT_TRUE(_notice.empty());
}

TEST(SceneWatchNotice, BreaksProblemsBetweenWordsAndCutsOnlyWhatHasNoSpace) {
    const std::vector<std::string> lines = app::NoticeLines(
        "level.json is refused:", {"object 'Level', field '_x': expected a number", "abcdefghij"},
        14);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"level.json is", "refused:", "object", "'Level', field",
                                        "'_x': expected", "a number", "abcdefghij"}));
    EXPECT_EQ(app::NoticeLines("", {"a-very-long-path-name"}, 8),
              (std::vector<std::string>{"a-very-l", "ong-path", "-name"}));
}

}  // namespace
