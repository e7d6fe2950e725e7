// The sound of whole races on the real level, as --audio-out writes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/runner/GameComponents.h"
#include "app/runner/GameRunner.h"
#include "finish/FinishController.h"
#include "platform/audio/SoundCues.h"
#include "platform/audio/SoundSynth.h"
#include "platform/core/Log.h"
#include "racers/PlayerController.h"
#include "session/GameSounds.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;
using game::PlayerController;

constexpr int Rate = 44100;

struct Heard {
    std::vector<double> bites;  // game time of the frame each sound was raised in
    std::vector<double> bumps;
    double finish = -1;
};

class RaceSound : public ::testing::Test {
protected:
    void SetUp() override {
        app::RegisterGameComponents();
        SetLogSink({});
        dir = fs::temp_directory_path() / ("snack-sound-race-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        ResetLogSink();
        fs::remove_all(dir);
    }

    // One seeded autoplay level with its sound written to `wav`; what the player's racer did.
    Heard Race(uint64_t seed, const fs::path& wav, const std::string& data) {
        app::RunOptions o;
        o.scenePath = SNACK_ASSETS_DIR "/scenes/level.json";
        o.headless = o.autoplay = o.quiet = true;
        o.seed = seed;
        o.dataDir = (dir / data).string();
        o.audioOutPath = wav.string();
        app::GameRunner runner(o);
        EXPECT_TRUE(runner.Start().empty());
        auto heard = std::make_shared<Heard>();
        std::vector<Connection> hearing;
        bool subscribed = false;
        while (runner.Frame(Engine::DefaultFrameTime)) {
            Engine& engine = runner.GetEngine();
            const game::FinishController* finish = game::FinishController::Instance().Get();
            if (finish && finish->RealPlayerEnteredFinish() && heard->finish < 0)
                heard->finish = engine.Time();
            if (subscribed) continue;
            for (const Ref<PlayerController>& r : PlayerController::Players())
                if (r && r->ControlType() == game::PlayerControlType::Real) {
                    Engine* e = &engine;
                    hearing.push_back(
                        r->EatEvent.Connect([heard, e] { heard->bites.push_back(e->Time()); }));
                    hearing.push_back(
                        r->DamageEvent.Connect([heard, e] { heard->bumps.push_back(e->Time()); }));
                    subscribed = true;
                }
        }
        EXPECT_TRUE(runner.Finish().empty());
        return *heard;
    }

    fs::path dir;
};

std::vector<unsigned char> Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<int16_t> Samples(const std::vector<unsigned char>& wav) {
    std::vector<int16_t> s;
    for (size_t i = 44; i + 1 < wav.size(); i += 2)
        s.push_back(static_cast<int16_t>(wav[i] | wav[i + 1] << 8));
    return s;
}

int Peak(const std::vector<int16_t>& s, double from, double to) {
    int peak = 0;
    const size_t a = static_cast<size_t>(std::max(0.0, from) * Rate);
    const size_t b = std::min(s.size(), static_cast<size_t>(to * Rate));
    for (size_t i = a; i < b; ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    return peak;
}

// Seed 1: 14 bites and a few bumps on the way, then the finish, the arcs and the jingle.
TEST_F(RaceSound, EachBiteSoundsWhereItHappensOnlyTheMusicBetweenAndTheSameSeedWritesTheSameBytes) {
    const Heard heard = Race(1, dir / "a.wav", "a");
    ASSERT_GE(heard.bites.size(), 10u);
    ASSERT_GT(heard.finish, 0);
    const std::vector<unsigned char> wav = Bytes(dir / "a.wav");
    const std::vector<int16_t> s = Samples(wav);
    ASSERT_GT(s.size(), static_cast<size_t>(20 * Rate));

    // A sound raised in a frame starts where that frame's block of the mix begins.
    const double frame = 1 / 60.0;
    for (const double t : heard.bites)
        EXPECT_GT(Peak(s, t - frame, t - frame + 0.06), 4000) << "a bite at " << t << " s";
    for (const double t : heard.bumps)
        EXPECT_GT(Peak(s, t - frame, t - frame + 0.1), 4000) << "a bump at " << t << " s";
    // As heard in the race: no bump, nor anything after the finish, stands more than 6 dB
    // (twice the level) over the loudest bite, and the music stays under the quietest bite.
    int loudestBite = 0, quietestBite = 32767;
    for (const double t : heard.bites) {
        const int p = Peak(s, t - frame, t - frame + 0.06);
        loudestBite = std::max(loudestBite, p);
        quietestBite = std::min(quietestBite, p);
    }
    for (const double t : heard.bumps)
        EXPECT_LE(Peak(s, t - frame, t - frame + 0.25), 2 * loudestBite) << "a bump at " << t;
    EXPECT_LE(Peak(s, heard.finish, heard.finish + 10), 2 * loudestBite) << "after the finish";
    EXPECT_LT(Peak(s, 0, 1), quietestBite / 2) << "the music, before the first bite";

    // Before the finish every sound is a bite or a bump, none longer than 0.22 s: past that,
    // up to the next one, the file holds the music alone, which runs from the first sample.
    const std::vector<float> music =
        SoundSynth::Make((*SoundCues::Find(game::GameSounds::Music))(0), Rate);
    ASSERT_FALSE(music.empty());
    const auto musicAlone = [&](double from, double to) {
        const size_t a = static_cast<size_t>(std::max(0.0, from) * Rate);
        const size_t b = std::min(s.size(), static_cast<size_t>(to * Rate));
        size_t differ = 0;
        for (size_t i = a; i < b; ++i)
            if (s[i] != static_cast<int16_t>(std::lround(music[i % music.size()] * 32767)))
                ++differ;
        return differ;
    };
    std::vector<double> sounds = heard.bites;
    sounds.insert(sounds.end(), heard.bumps.begin(), heard.bumps.end());
    sounds.push_back(heard.finish);
    std::sort(sounds.begin(), sounds.end());
    EXPECT_EQ(musicAlone(0, sounds.front() - frame), 0u) << "the music alone up to the first bite";
    EXPECT_GT(Peak(s, 0, 1), 1000) << "the music is heard";
    EXPECT_GT(sounds.front(), 1.0);
    int quietStretches = 0;
    for (size_t i = 0; i + 1 < sounds.size() && sounds[i + 1] <= heard.finish; ++i) {
        const double quietFrom = sounds[i] + 0.25, quietTo = sounds[i + 1] - frame;
        if (quietTo - quietFrom < 0.1) continue;
        ++quietStretches;
        EXPECT_EQ(musicAlone(quietFrom, quietTo), 0u) << quietFrom << " to " << quietTo << " s";
    }
    EXPECT_GT(quietStretches, 5);
    EXPECT_GT(Peak(s, heard.finish, heard.finish + 3), 4000) << "the finish, the arcs, the jingle";
    // The run ends on the frame the win screen shows; its jingle still plays out in the file.
    const double end = static_cast<double>(s.size()) / Rate;
    EXPECT_GT(Peak(s, end - 0.5, end - 0.1), 2000) << "the jingle's last note";

    Race(1, dir / "b.wav", "b");
    EXPECT_TRUE(Bytes(dir / "b.wav") == wav) << "the same seed, the same sound";
}

// A phone's vibration that remembers the frame of each pulse and its length, and each pattern.
class FeltHaptics : public HapticOutput {
public:
    void Pulse(int milliseconds) override {
        pulses.push_back({engine ? engine->FrameCount() : -1, milliseconds});
    }
    void Pattern(const std::vector<int>& onOff) override {
        patterns.push_back({engine ? engine->FrameCount() : -1, onOff});
    }
    const Engine* engine = nullptr;
    std::vector<std::pair<int64_t, int>> pulses;
    std::vector<std::pair<int64_t, std::vector<int>>> patterns;
};

// Seed 1's level: rivals bump six times before the player's one bump, at frame 1479. The
// player's bites tick the hand, a few times a second at most, and the win buzzes a rhythm.
TEST_F(RaceSound, ThePlayersBumpsBitesAndWinBuzzTheHandMutedOrNot) {
    for (const bool muted : {false, true}) {
        SCOPED_TRACE(muted ? "muted" : "sound on");
        app::RunOptions o;
        o.scenePath = SNACK_ASSETS_DIR "/scenes/level.json";
        o.headless = o.autoplay = o.quiet = true;
        o.seed = 1;
        o.dataDir = (dir / (muted ? "muted" : "on")).string();
        FeltHaptics hand;
        app::RunnerServices services;
        services.haptics = &hand;
        app::GameRunner runner(o, std::move(services));
        ASSERT_TRUE(runner.Start().empty());
        hand.engine = &runner.GetEngine();
        std::vector<int64_t> playerBumps, playerBites;
        int rivalBumps = 0;
        std::vector<Connection> watching;
        bool subscribed = false;
        while (runner.Frame(Engine::DefaultFrameTime)) {
            if (subscribed) continue;
            Sound::SetMuted(muted);
            for (const Ref<PlayerController>& r : PlayerController::Players()) {
                if (!r) continue;
                subscribed = true;
                if (r->ControlType() == game::PlayerControlType::Real) {
                    watching.push_back(r->DamageEvent.Connect(
                        [&] { playerBumps.push_back(runner.GetEngine().FrameCount()); }));
                    watching.push_back(r->EatEvent.Connect(
                        [&] { playerBites.push_back(runner.GetEngine().FrameCount()); }));
                } else
                    watching.push_back(r->DamageEvent.Connect([&] { ++rivalBumps; }));
            }
        }
        watching.clear();
        EXPECT_TRUE(runner.Finish().empty());
        EXPECT_GE(rivalBumps, 5);
        ASSERT_EQ(playerBumps.size(), 1u);
        ASSERT_GE(playerBites.size(), 10u);
        std::vector<int64_t> bumpPulses, bitePulses;
        for (const auto& [frame, length] : hand.pulses) {
            ASSERT_TRUE(length == 40 || length == 15) << length;
            (length == 40 ? bumpPulses : bitePulses).push_back(frame);
        }
        EXPECT_EQ(bumpPulses, playerBumps) << "in the frame of the bump";
        // Every tick is in a frame with a bite; a bite goes unfelt only within 0.3 s (18 frames
        // of 1/60 s) of the last tick.
        ASSERT_FALSE(bitePulses.empty());
        for (size_t i = 0; i < bitePulses.size(); ++i) {
            EXPECT_NE(std::find(playerBites.begin(), playerBites.end(), bitePulses[i]),
                      playerBites.end())
                << bitePulses[i];
            if (i > 0) {
                EXPECT_GE(bitePulses[i] - bitePulses[i - 1], 18);
            }
        }
        for (const int64_t bite : playerBites) {
            const auto last = std::upper_bound(bitePulses.begin(), bitePulses.end(), bite);
            ASSERT_NE(last, bitePulses.begin()) << "the first bite ticks";
            EXPECT_LE(bite - *std::prev(last), 18) << "a bite at frame " << bite;
        }
        ASSERT_EQ(hand.patterns.size(), 1u) << "the win";
        EXPECT_EQ(hand.patterns[0].second, (std::vector<int>{40, 60, 40, 60, 120}));
        EXPECT_EQ(runner.GetEngine().GetHaptics().PulsesGiven(),
                  static_cast<int64_t>(hand.pulses.size()));
    }
}

}  // namespace
