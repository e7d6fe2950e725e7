#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/SoundSynth.h"
#include "platform/audio/WavRecorder.h"

using namespace platform;

namespace {

// Keeps every block of the mix it is given.
class Recorder : public AudioOutput {
public:
    explicit Recorder(bool heard) : _heard(heard) {}
    bool Heard() const override { return _heard; }
    void Write(const int16_t* s, size_t n) override {
        samples.insert(samples.end(), s, s + n);
        blocks.push_back(n);
    }
    std::vector<int16_t> samples;
    std::vector<size_t> blocks;

private:
    bool _heard;
};

// Each sound whole, as a browser plays it.
class WholeSounds : public AudioOutput {
public:
    bool Mixes() const override { return false; }
    void PlaySound(const std::vector<float>& s) override { sounds.push_back(s); }
    std::vector<std::vector<float>> sounds;
};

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

const SoundCue AllCues[] = {SoundCue::Bite, SoundCue::Bump, SoundCue::Finish, SoundCue::Arc,
                            SoundCue::Win,  SoundCue::Lose, SoundCue::Tap};

}  // namespace

TEST(SoundSynth, EveryCueIsAShortAudibleSoundThatStartsAndEndsAtSilence) {
    for (const SoundCue cue : AllCues) {
        SCOPED_TRACE(static_cast<int>(cue));
        const std::vector<float> s = SoundSynth::Make(cue, 0, Audio::SampleRate);
        ASSERT_GT(s.size(), 0.02 * Audio::SampleRate);
        EXPECT_LT(s.size(), 1.0 * Audio::SampleRate);
        EXPECT_GT(Peak(s), 0.1f);
        EXPECT_LE(Peak(s), 1.0f);
        // No click at either end.
        EXPECT_LT(std::fabs(s.front()), 0.01f);
        EXPECT_LT(std::fabs(s.back()), 0.01f);
        EXPECT_EQ(s, SoundSynth::Make(cue, 0, Audio::SampleRate)) << "made the same every time";
    }
}

TEST(SoundSynth, QuickBitesClimbAWholeToneEachUpToAnOctaveAndAThirdAndArcsClimbTheScale) {
    EXPECT_NEAR(SoundSynth::BiteHz(0), 660, 0.01);
    EXPECT_NEAR(SoundSynth::BiteHz(1), 740.82, 0.01);
    EXPECT_NEAR(SoundSynth::BiteHz(8), 1663.10, 0.01);
    EXPECT_EQ(SoundSynth::BiteHz(12), SoundSynth::BiteHz(8));
    const float arcs[] = {523.25f, 587.33f, 659.26f, 698.46f, 783.99f, 880.0f, 987.77f, 1046.5f};
    for (int step = 0; step < 8; ++step) EXPECT_NEAR(SoundSynth::ArcHz(step), arcs[step], 0.05);

    // The bites themselves rise with their steps, as heard.
    double last = 0;
    for (int step = 0; step <= 8; ++step) {
        const double pitch = Pitch(SoundSynth::Make(SoundCue::Bite, step, Audio::SampleRate));
        EXPECT_GT(pitch, last * 1.05) << "step " << step;
        last = pitch;
    }
}

TEST(Audio, MixesInGameTimeWithoutDriftAndIsExactlySilentBetweenSounds) {
    Audio audio;
    Recorder out(true);
    audio.AddOutput(&out);
    double time = 0;
    for (int frame = 1; frame <= 60; ++frame) audio.Advance(time = frame / 60.0);
    EXPECT_EQ(out.samples.size(), 44100u) << "one second of frames, one second of sound";
    EXPECT_TRUE(
        std::all_of(out.samples.begin(), out.samples.end(), [](int16_t s) { return s == 0; }));
    // Frames of uneven length add up the same way.
    for (const double dt : {0.3, 0.004, 1 / 7.0}) audio.Advance(time += dt);
    EXPECT_EQ(out.samples.size(), static_cast<size_t>(std::llround(time * 44100)));

    const size_t start = out.samples.size();
    audio.Play(SoundCue::Bite, 3);
    audio.Advance(time += 1);
    const std::vector<float> bite = SoundSynth::Make(SoundCue::Bite, 3, Audio::SampleRate);
    ASSERT_GT(44100u, bite.size());
    for (size_t i = 0; i < bite.size(); i += 97)
        ASSERT_EQ(out.samples[start + i], static_cast<int16_t>(std::lround(bite[i] * 32767))) << i;
    EXPECT_TRUE(std::all_of(out.samples.begin() + static_cast<long>(start + bite.size()),
                            out.samples.end(), [](int16_t s) { return s == 0; }))
        << "silent once the bite has ended";
}

TEST(Audio, MutingSilencesWhatThePlayerHearsButNotARecording) {
    Audio audio;
    Recorder speakers(true);
    Recorder file(false);
    WholeSounds browser;
    for (AudioOutput* o : std::initializer_list<AudioOutput*>{&speakers, &file, &browser})
        audio.AddOutput(o);
    audio.SetMuted(true);
    audio.Play(SoundCue::Win);
    audio.Advance(1);
    auto loud = [](const std::vector<int16_t>& s) {
        return std::any_of(s.begin(), s.end(), [](int16_t x) { return x != 0; });
    };
    EXPECT_FALSE(loud(speakers.samples));
    EXPECT_TRUE(loud(file.samples));
    EXPECT_TRUE(browser.sounds.empty());

    audio.SetMuted(false);
    audio.Play(SoundCue::Tap);
    audio.Advance(2);
    EXPECT_TRUE(loud(speakers.samples));
    ASSERT_EQ(browser.sounds.size(), 1u);
    EXPECT_EQ(browser.sounds[0], SoundSynth::Make(SoundCue::Tap, 0, Audio::SampleRate));
}

TEST(Audio, KnowsHowLongTheSoundsPlayingNowStillLast) {
    Audio audio;
    Recorder file(false);
    audio.AddOutput(&file);
    EXPECT_EQ(audio.SecondsStillSounding(), 0);
    audio.Play(SoundCue::Win);  // 0.91 s long
    audio.Play(SoundCue::Tap);
    audio.Advance(0.5);
    EXPECT_NEAR(audio.SecondsStillSounding(), 0.41, 0.001);
    audio.Advance(0.5 + audio.SecondsStillSounding());
    EXPECT_EQ(audio.SecondsStillSounding(), 0);
    const auto tail = file.samples.end() - Audio::SampleRate / 10;
    EXPECT_TRUE(std::any_of(tail, file.samples.end(), [](int16_t x) { return x != 0; }))
        << "the jingle's last tenth of a second was mixed";
}

TEST(Audio, WithNoOutputNothingIsMadeOrMixed) {
    Audio audio;
    audio.Play(SoundCue::Bump);
    audio.Advance(5);
    EXPECT_EQ(audio.CuesPlayed(), 0);
    // A recording attached later starts from silence, at the time it joined.
    Recorder late(false);
    audio.AddOutput(&late);
    audio.Advance(6);
    EXPECT_EQ(late.samples, std::vector<int16_t>(44100, 0));
}

TEST(WavRecorder, WritesA16BitMonoPcmFileWhoseHeaderCountsItsSamples) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "snack-audio-test.wav";
    {
        WavRecorder wav(path.string(), 44100);
        ASSERT_TRUE(wav.IsOpen());
        const int16_t samples[] = {0, 1, -1, 32767, -32768};
        wav.Write(samples, 5);
        EXPECT_TRUE(wav.Close());
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    ASSERT_EQ(bytes.size(), 44u + 10u);
    auto u32 = [&](size_t at) {
        return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24;
    };
    auto u16 = [&](size_t at) { return bytes[at] | bytes[at + 1] << 8; };
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(u32(4), 46u);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u32(16), 16u);
    EXPECT_EQ(u16(20), 1);  // PCM
    EXPECT_EQ(u16(22), 1);  // mono
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(u32(28), 88200u);
    EXPECT_EQ(u16(32), 2);
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
    EXPECT_EQ(u32(40), 10u);
    const std::vector<unsigned char> data(bytes.begin() + 44, bytes.end());
    EXPECT_EQ(data, (std::vector<unsigned char>{0, 0, 1, 0, 0xff, 0xff, 0xff, 0x7f, 0, 0x80}));

    EXPECT_FALSE(WavRecorder("/nonexistent-folder/x.wav").IsOpen());
}
