#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/runner/GameComponents.h"
#include "common/FrameFacts.h"
#include "finish/FinishController.h"
#include "platform/Engine.h"
#include "platform/audio/Audio.h"
#include "platform/audio/SoundCues.h"
#include "platform/audio/SoundSynth.h"
#include "platform/core/GameObject.h"
#include "platform/scenefile/SceneFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIText.h"
#include "racers/PlayerControlBase.h"
#include "racers/PlayerController.h"
#include "session/GameSounds.h"
#include "session/SoundController.h"

using namespace platform;
using game::FinishController;
using game::GameSounds;
using game::PlayerController;

namespace {

constexpr float Frame = 0.02f;

// Names each sound it is given by the cue and step that make those samples.
class CueNames : public AudioOutput {
public:
    bool Mixes() const override { return false; }
    void PlaySound(const std::vector<float>& samples) override {
        const std::pair<const char*, const char*> cues[] = {
            {GameSounds::Bite, "bite"},     {GameSounds::Bump, "bump"},
            {GameSounds::Finish, "finish"}, {GameSounds::Arc, "arc"},
            {GameSounds::Win, "win"},       {GameSounds::Lose, "lose"},
            {SoundCues::ButtonPress, "tap"}};
        for (const auto& [cue, name] : cues)
            for (int step = 0; step <= 8; ++step)
                if (samples == SoundSynth::Make((*SoundCues::Find(cue))(step), Audio::SampleRate)) {
                    played.push_back(std::string(name) + " " + std::to_string(step));
                    return;
                }
        played.push_back("unknown");
    }
    std::vector<std::string> played;
};

const char* const SoundScene = R"({"objects": [
  {"name": "Game", "components": [
    {"type": "GameController", "_winUI": "UI/Win", "_loseUI": "UI/Lose", "_realPlayer": "Player"},
    {"type": "GemlarkAnalyticsHandler"}]},
  {"name": "Finish", "position": [0, 0, 100], "components": [{"type": "FinishController"}]},
  {"name": "Player", "components": [{"type": "PlayerController", "_controlType": "Real"}]},
  {"name": "UI", "children": [
    {"name": "Win", "active": false, "components": [{"type": "CanvasGroup", "_alpha": 0}]},
    {"name": "Lose", "active": false, "components": [{"type": "CanvasGroup", "_alpha": 0}]},
    {"name": "Mute", "components": [{"type": "Button", "_target": "Sound", "_action": "ToggleMute"}],
     "children": [{"name": "Label", "components": [{"type": "UIText", "_text": "?"}]}]}]},
  {"name": "Sound", "components": [{"type": "SoundController", "_muteLabel": "UI/Mute/Label"}]}
]})";

class Sounds : public ::testing::Test {
protected:
    void SetUp() override {
        settingsPath = (std::filesystem::temp_directory_path() /
                        ("snack-sound-" + std::to_string(getpid()) + ".json"))
                           .string();
        std::filesystem::remove(settingsPath);
    }
    void TearDown() override {
        engine.reset();
        std::filesystem::remove(settingsPath);
    }
    // A fresh engine on the same settings file, as the next run of the game.
    void Start() {
        app::RegisterGameComponents();
        engine.reset();
        engine = std::make_unique<Engine>();
        engine->SetSettings(std::make_unique<Settings>(settingsPath));
        engine->GetAudio().AddOutput(&cues);
        engine->AddScene("level",
                         [](Scene& s) { BuildSceneFromText(s, SoundScene, "level.json"); });
        engine->LoadScene(0);
        Frames(1);
    }
    void Frames(int n) { engine->RunFrames(n, Frame); }
    // What a touch of an item by the player's racer writes down; the next frame sounds it.
    void Touch(bool eaten, bool felt = true) {
        game::FrameFacts::Current().contacts.push_back(
            {"Player", Ref<GameObject>(engine->ActiveScene()->Find("Player")), eaten, true, felt,
             0.5f, Vector3(), Color(), !eaten});
    }
    PlayerController& Player() const {
        return *engine->ActiveScene()->Find("Player")->GetComponent<PlayerController>();
    }
    void PressMute() const {
        engine->ActiveScene()->Find("UI/Mute")->GetComponent<Button>()->Press();
    }
    std::string MuteLabel() const {
        return engine->ActiveScene()->Find("UI/Mute/Label")->GetComponent<UIText>()->Text();
    }

    std::string settingsPath;
    // Declared before the engine and so destroyed after it, since the engine is given a plain
    // pointer to this output.
    CueNames cues;
    std::unique_ptr<Engine> engine;
};

TEST_F(Sounds, QuickBitesClimbAndAPauseStartsAgainAtTheBottom) {
    Start();
    // Bites 0.2 s apart climb, and so does one 0.48 s after the last; 0.52 s after it the
    // climb starts again.
    // The frame that sounds a bite is the last of its gap.
    const int gaps[] = {1, 10, 10, 10, 26, 24, 40};  // frames of 0.02 s up to each bite
    for (int gap : gaps) {
        Frames(gap - 1);
        Touch(true);
        Frames(1);
    }
    EXPECT_EQ(cues.played, (std::vector<std::string>{"bite 0", "bite 1", "bite 2", "bite 3",
                                                     "bite 0", "bite 1", "bite 0"}));
    // Bites at 0.02, 0.22, 0.42, 0.62, 1.14, 1.62 and 2.42 s: a tick at most every 0.3 s.
    EXPECT_EQ(engine->GetHaptics().PulsesGiven(), 5);
}

TEST_F(Sounds, BumpFinishWinLoseAndTapEachPlayTheirOwnSound) {
    Start();
    // The finish line writes the arrival and tells the session.
    game::FrameFacts::Current().arrivals.push_back({"Player", 1, true});
    FinishController::Instance()->RealPlayerEnteredFinishEvent.Raise();
    game::FrameFacts::Current().arrivals.push_back({"Rival", 2, false});  // heard by nobody
    Player().Control()->MoveFinishedEvent.Raise();
    Frames(2);
    // At the smallest size a damage is the last one: a bump, then the lose screen.
    Touch(false);
    Player().ReceiveDamage();
    Frames(1);
    // A racer on its way out after its loss takes nothing more, and nothing more sounds.
    Touch(false, false);
    Touch(true, false);
    Frames(1);
    PressMute();
    EXPECT_EQ(cues.played,
              (std::vector<std::string>{"finish 0", "win 0", "bump 0", "lose 0", "tap 0"}));
    EXPECT_EQ(engine->GetHaptics().PulsesGiven(), 1) << "the bump";
    EXPECT_EQ(engine->GetHaptics().PatternsGiven(), 1) << "the win";
}

TEST_F(Sounds, TheMuteToggleSilencesTheGameAndTheNextRunRemembersIt) {
    Start();
    EXPECT_EQ(MuteLabel(), "Sound on");
    PressMute();  // its own tap still sounds: the sound goes off after it
    EXPECT_EQ(MuteLabel(), "Sound off");
    EXPECT_TRUE(engine->GetAudio().Muted());
    EXPECT_EQ(Settings(settingsPath).GetInt("SoundMuted", -1), 1) << "flushed to the file at once";
    Touch(true);
    Frames(1);
    EXPECT_EQ(cues.played, std::vector<std::string>{"tap 0"});

    Start();
    EXPECT_TRUE(engine->GetAudio().Muted());
    EXPECT_EQ(MuteLabel(), "Sound off");
    PressMute();
    EXPECT_EQ(MuteLabel(), "Sound on");
    Touch(true);
    Frames(1);
    EXPECT_EQ(cues.played, (std::vector<std::string>{"tap 0", "bite 0"}));
    EXPECT_EQ(Settings(settingsPath).GetInt("SoundMuted", -1), 0);
    Start();
    EXPECT_FALSE(engine->GetAudio().Muted());
}

}  // namespace
