#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "SoundSupport.h"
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

using testing_support::Peak;
using testing_support::Pitch;

// Keeps every block of the engine's mix, as --audio-out writes it.
class MixKept : public AudioOutput {
public:
    void Write(const int16_t* s, size_t n) override {
        for (size_t i = 0; i < n; ++i) samples.push_back(s[i] / 32768.0);
    }
    std::vector<double> samples;
};

// One cue alone through the engine's mix, played out to its end.
std::vector<double> Mixed(const char* cue, int step) {
    Audio audio;
    MixKept mix;
    audio.AddOutput(&mix);
    audio.Play(cue, step);
    audio.Advance(audio.SecondsStillSounding());
    return mix.samples;
}

double Decibels(double level) {
    return 20 * std::log10(std::max(level, 1e-9));
}

struct Loudness {
    double peak;  // dBFS
    double rms;   // dBFS over the loudest 50 ms
};

Loudness Measure(const std::vector<double>& s, size_t window = Audio::SampleRate / 20) {
    double peak = 0, best = 0, sum = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        peak = std::max(peak, std::fabs(s[i]));
        sum += s[i] * s[i];
        if (i >= window) sum -= s[i - window] * s[i - window];
        best = std::max(best, sum);
    }
    return {Decibels(peak), Decibels(std::sqrt(best / static_cast<double>(window)))};
}

}  // namespace

// A bite is the sound heard most: nothing in the mix may shout over it.
TEST(GameSounds, NoCueInTheMixIsMoreThan6DecibelsLouderThanABite) {
    GameSounds::Register();
    const Loudness bite = Measure(Mixed(GameSounds::Bite, 0));
    std::printf("%-12s peak %6.1f dBFS  rms %6.1f dBFS\n", "Bite 0", bite.peak, bite.rms);
    struct Cue {
        const char* name;
        int steps;
    };
    const Cue cues[] = {{GameSounds::Bite, 9},      {GameSounds::Bump, 1}, {GameSounds::Finish, 1},
                        {GameSounds::Arc, 8},       {GameSounds::Win, 1},  {GameSounds::Lose, 1},
                        {SoundCues::ButtonPress, 1}};
    for (const Cue& cue : cues)
        for (int step = 0; step < cue.steps; ++step) {
            SCOPED_TRACE(std::string(cue.name) + " " + std::to_string(step));
            const Loudness l = Measure(Mixed(cue.name, step));
            if (step == 0 || step == cue.steps - 1)
                std::printf("%-9s %2d peak %6.1f dBFS  rms %6.1f dBFS\n", cue.name, step, l.peak,
                            l.rms);
            EXPECT_LE(l.peak, bite.peak + 6);
            EXPECT_LE(l.rms, bite.rms + 6);
            EXPECT_GT(l.rms, bite.rms - 20) << "still heard";
        }
}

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

// The music loops under the race: where it comes round it goes on as smoothly as anywhere
// inside it, and every cue stands well out of it.
TEST(GameSounds, TheMusicLoopsWithoutAClickAndStaysUnderEveryCue) {
    GameSounds::Register();
    Audio audio;
    MixKept mix;
    audio.AddOutput(&mix);
    audio.PlayLoop(GameSounds::Music);
    audio.Advance(10);
    const size_t length = Samples(GameSounds::Music, 0).size();
    ASSERT_EQ(length, 4u * Audio::SampleRate) << "four bars of one second";
    const std::vector<double>& s = mix.samples;
    ASSERT_EQ(s.size(), 10u * Audio::SampleRate);
    for (size_t i = 0; i + length < s.size(); i += 101) ASSERT_EQ(s[i + length], s[i]) << i;

    // Each sample as its two before it predict it: the error at the loop point is no bigger
    // than the biggest inside the loop, and the step there is inaudible.
    double inside = 0;
    for (size_t i = 2; i < length; ++i)
        inside = std::max(inside, std::fabs(s[i] - 2 * s[i - 1] + s[i - 2]));
    for (const size_t at : {length, length + 1, 2 * length}) {
        SCOPED_TRACE(at);
        EXPECT_LE(std::fabs(s[at] - 2 * s[at - 1] + s[at - 2]), inside);
        EXPECT_LT(std::fabs(s[at] - s[at - 1]), 0.002);
    }

    const Loudness music = Measure(s);
    std::printf("%-12s peak %6.1f dBFS  rms %6.1f dBFS\n", "Music", music.peak, music.rms);
    EXPECT_GT(music.rms, -40) << "heard";
    for (const char* cue : {GameSounds::Bite, GameSounds::Bump, GameSounds::Finish, GameSounds::Arc,
                            GameSounds::Win, GameSounds::Lose, SoundCues::ButtonPress}) {
        SCOPED_TRACE(cue);
        const Loudness l = Measure(Mixed(cue, 0));
        EXPECT_LE(music.peak, l.peak - 3);
        EXPECT_LE(music.rms, l.rms - 3);
    }
    const Loudness bite = Measure(Mixed(GameSounds::Bite, 0));
    EXPECT_LE(music.rms, bite.rms - 10) << "well under the sound heard most";
}
