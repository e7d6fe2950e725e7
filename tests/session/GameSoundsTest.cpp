#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/SoundCues.h"
#include "platform/audio/SoundSynth.h"
#include "session/GameSounds.h"

using namespace platform;
using game::GameSounds;

namespace {

std::vector<float> Samples(const char* cue, int step) {
    const SoundCues::Recipe* recipe = SoundCues::Find(cue);
    return recipe ? SoundSynth::Make((*recipe)(step), Audio::SampleRate) : std::vector<float>();
}

float Peak(const std::vector<float>& s) {
    float peak = 0;
    for (float x : s) peak = std::max(peak, std::fabs(x));
    return peak;
}

// Upward zero crossings per second over the sound's first 30 ms: its pitch, near enough.
double Pitch(const std::vector<float>& s) {
    const size_t n = std::min<size_t>(s.size(), Audio::SampleRate * 3 / 100);
    int crossings = 0;
    for (size_t i = 1; i < n; ++i)
        if (s[i - 1] <= 0 && s[i] > 0) ++crossings;
    return crossings / (static_cast<double>(n) / Audio::SampleRate);
}

}  // namespace

TEST(GameSounds, EveryCueIsAShortAudibleSoundThatStartsAndEndsAtSilence) {
    GameSounds::Register();
    for (const char* cue : {GameSounds::Bite, GameSounds::Bump, GameSounds::Finish, GameSounds::Arc,
                            GameSounds::Win, GameSounds::Lose, SoundCues::ButtonPress}) {
        SCOPED_TRACE(cue);
        const std::vector<float> s = Samples(cue, 0);
        ASSERT_GT(s.size(), 0.02 * Audio::SampleRate);
        EXPECT_LT(s.size(), 1.0 * Audio::SampleRate);
        EXPECT_GT(Peak(s), 0.1f);
        EXPECT_LE(Peak(s), 1.0f);
        // No click at either end.
        EXPECT_LT(std::fabs(s.front()), 0.01f);
        EXPECT_LT(std::fabs(s.back()), 0.01f);
    }
}

TEST(GameSounds, QuickBitesClimbAWholeToneEachUpToAnOctaveAndAThirdAndArcsClimbTheScale) {
    GameSounds::Register();
    EXPECT_NEAR(GameSounds::BiteHz(0), 660, 0.01);
    EXPECT_NEAR(GameSounds::BiteHz(1), 740.82, 0.01);
    EXPECT_NEAR(GameSounds::BiteHz(8), 1663.10, 0.01);
    EXPECT_EQ(GameSounds::BiteHz(12), GameSounds::BiteHz(8));
    const float arcs[] = {523.25f, 587.33f, 659.26f, 698.46f, 783.99f, 880.0f, 987.77f, 1046.5f};
    for (int step = 0; step < 8; ++step) EXPECT_NEAR(GameSounds::ArcHz(step), arcs[step], 0.05);

    // The bites themselves rise with their steps, as heard, and stop rising at the top.
    double last = 0;
    for (int step = 0; step <= 8; ++step) {
        const double pitch = Pitch(Samples(GameSounds::Bite, step));
        EXPECT_GT(pitch, last * 1.05) << "step " << step;
        last = pitch;
    }
    EXPECT_EQ(Samples(GameSounds::Bite, 11), Samples(GameSounds::Bite, 8));
}
