// The end screens of whole races on the real level: the place, the best multiplier, the caption
// in the trace.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Support.h"
#include "app/hosts/ExitCode.h"
#include "app/runner/GameComponents.h"
#include "app/runner/GameRunner.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/UIText.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadAll;
using namespace platform;

class EndScreen : public ::testing::Test {
protected:
    void SetUp() override {
        app::RegisterGameComponents();
        SetLogSink({});
        dir = testing_support::FreshTestFolder("snack-end-");
    }
    void TearDown() override {
        ResetLogSink();
        fs::remove_all(dir);
    }

    fs::path dir;
};

std::string Text(app::GameRunner& runner, const std::string& path) {
    const GameObject* object = runner.GetEngine().ActiveScene()->Find(path);
    return object && object->GetComponent<UIText>() ? object->GetComponent<UIText>()->Text()
                                                    : "(no " + path + ")";
}

// Seed 1 wins the race and lights all eight arcs up to x9; seed 4 lights six, up to x7; seed 2
// arrives second behind a bot, so no arc shows. Every arrival still wins the level.
TEST_F(EndScreen, TheWinScreenNamesThePlaceAndAfterA1stPlaceTheBestMultiplier) {
    struct Case {
        uint64_t seed;
        const char* title;
        const char* multiplier;
    };
    for (const Case& c : {Case{1, "1st place", "best multiplier x9"},
                          Case{4, "1st place", "best multiplier x7"}, Case{2, "2nd place", ""}}) {
        SCOPED_TRACE(c.seed);
        app::RunOptions o;
        o.scenePath = SNACK_ASSETS_DIR "/scenes/level.json";
        o.headless = o.autoplay = o.quiet = true;
        o.seed = c.seed;
        o.dataDir = (dir / std::to_string(c.seed)).string();
        o.tracePath = (dir / (std::to_string(c.seed) + ".jsonl")).string();
        app::GameRunner runner(o);
        ASSERT_EQ(app::ReportErrors(runner.Run()), 0);
        ASSERT_EQ(runner.Summaries().at(0).outcome, app::Outcome::Win);
        EXPECT_EQ(runner.Summaries()[0].storedLevel, 2) << "the level advances for any place";
        EXPECT_EQ(Text(runner, "HUD/WinScreen/Title"), c.title);
        EXPECT_EQ(Text(runner, "HUD/WinScreen/MultiplierBand/Multiplier"), c.multiplier);
        EXPECT_EQ(Text(runner, "HUD/WinScreen/Caption"), "level 1");
        EXPECT_FALSE(runner.GetEngine().ActiveScene()->Find("HUD/Tutorial")->ActiveSelf());
        const std::string screen = std::string(R"("screen":"win","caption":")") + c.title + "\"}";
        EXPECT_NE(ReadAll(o.tracePath).find(screen), std::string::npos) << screen;
    }
}

}  // namespace
