/*
 * Plays synthesized cues through Audio and compares what its outputs receive with what SoundSynth
 * makes directly. Outputs come in two kinds: Recorder gets blocks of 16-bit mix as Advance moves
 * time on, while WholeSounds gets each sound complete when it is played. Advance takes the
 * absolute game time, not the length of a frame, so expected sample positions are that time
 * multiplied by 44100. Cue recipes live in SoundCues, shared between tests, so a test adds its
 * cues before playing them. The last test checks the bytes of a WAV file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SoundSupport.h"
#include "platform/audio/Audio.h"
#include "platform/audio/SoundCues.h"
#include "platform/audio/SoundSynth.h"
#include "platform/audio/WavRecorder.h"

using namespace platform;

namespace {

// Keeps every block of the mix it is given.
class Recorder : public AudioOutput {
public:
    // Pass true to act as speakers, which muting silences, and false to act as a recording, which
    // it doesn't.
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
    // Returning false asks for whole sounds instead of mixed blocks.
    bool Mixes() const override { return false; }
    void PlaySound(const std::vector<float>& s) override { sounds.push_back(s); }
    // A null pointer means the loop stopped. It is stored as an empty vector, so starts and stops
    // stay in one ordered list.
    void PlayLoop(const std::vector<float>* s) override { loops.push_back(s ? *s : Silence); }
    std::vector<std::vector<float>> sounds;
    std::vector<std::vector<float>> loops;  // each loop handed over, Silence for a stop
    static inline const std::vector<float> Silence;
};

using testing_support::Peak;
using testing_support::Pitch;

// Cues of this test's own, given as a game gives its cues: a chirp a semitone higher per step, a
// long chord of 0.91 s and a short click.
const char* const Chirp = "TestChirp";
const char* const Chord = "TestChord";
const char* const Click = "TestClick";

// Each step multiplies the pitch by the twelfth root of two: step 0 is 440 Hz, step 12 is 880 Hz.
// Both pitches of the note are equal, so it doesn't glide.
SoundRecipe ChirpNotes(int step) {
    const double hz = 440 * std::pow(2.0, step / 12.0);
    return {{0, 0.08, hz, hz, 0.3, Wave::Sine}};
}

// Adding a name again replaces its recipe, so this may be called repeatedly, and also restores a
// cue that a test has changed.
void AddTestCues() {
    SoundCues::Add(Chirp, ChirpNotes);
    // The second note starts at 0.36 s, before the first ends at 0.5 s, and lasts until 0.36 +
    // 0.55 = 0.91 s.
    SoundCues::Add(Chord, [](int) {
        return SoundRecipe{{0, 0.5, 523.25, 523.25, 0.2, Wave::Triangle},
                           {0.36, 0.55, 1046.5, 1046.5, 0.2, Wave::Square}};
    });
    SoundCues::Add(Click, [](int) {
        return SoundRecipe{{0, 0.035, 1400, 1000, 0.22, Wave::Noise}};
    });
}

}  // namespace

TEST(SoundSynth, EveryWaveMakesANoteThatStartsAndEndsAtSilenceTheSameEveryTime) {
    for (const Wave wave : {Wave::Sine, Wave::Triangle, Wave::Square, Wave::Noise}) {
        SCOPED_TRACE(static_cast<int>(wave));
        const SoundRecipe notes = {{0.05, 0.2, 300, 600, 0.4, wave}};
        const std::vector<float> s = SoundSynth::Make(notes, Audio::SampleRate);
        // The length runs from time zero to the end of the note: 0.05 + 0.2 = 0.25 s, or 11025
        // samples. The first 0.05 s are the 2205 silent ones.
        ASSERT_EQ(s.size(), static_cast<size_t>(0.25 * Audio::SampleRate));
        EXPECT_TRUE(std::all_of(s.begin(), s.begin() + 2205, [](float x) { return x == 0; }))
            << "silent until the note starts";
        EXPECT_GT(Peak(s), 0.1f);
        EXPECT_LE(Peak(s), 0.4f);
        // No click at either end of the note.
        EXPECT_LT(std::fabs(s[2206]), 0.01f);
        EXPECT_LT(std::fabs(s.back()), 0.01f);
        // Matters most for Noise, which has to repeat exactly for the comparisons in the tests
        // below to hold.
        EXPECT_EQ(s, SoundSynth::Make(notes, Audio::SampleRate)) << "made the same every time";
    }
    // Notes add up: two of them together are the sum of each alone.
    const Note low{0, 0.1, 200, 200, 0.3, Wave::Sine}, high{0.02, 0.1, 500, 500, 0.3, Wave::Sine};
    const std::vector<float> both = SoundSynth::Make({low, high}, Audio::SampleRate);
    const std::vector<float> a = SoundSynth::Make({low}, Audio::SampleRate);
    const std::vector<float> b = SoundSynth::Make({high}, Audio::SampleRate);
    // The sum is as long as the note that ends last: high ends at 0.12 s, low at 0.1 s. Past its
    // end, low counts as zero.
    ASSERT_EQ(both.size(), b.size());
    for (size_t i = 0; i < both.size(); i += 37)
        EXPECT_FLOAT_EQ(both[i], (i < a.size() ? a[i] : 0) + b[i]) << i;
}

TEST(SoundSynth, AGlideStartsAtOnePitchAndEndsAtTheOther) {
    const std::vector<float> glide =
        SoundSynth::Make({{0, 0.4, 300, 1200, 0.5, Wave::Sine}}, Audio::SampleRate);
    // Over the first and the last 30 ms: about 334 and 1166 Hz on the way from 300 to 1200.
    const std::vector<float> end(glide.end() - Audio::SampleRate * 3 / 100, glide.end());
    // The pitch rises 900 Hz in 0.4 s, so 67.5 Hz in 30 ms. The average over such a stretch lies
    // about 34 Hz from the pitch at its outer end.
    EXPECT_NEAR(Pitch(glide), 334, 40);
    EXPECT_NEAR(Pitch(end), 1166, 70);
}

TEST(Audio, ACueIsMadeFromTheRecipeGivenForItsNameAndStep) {
    AddTestCues();
    Audio audio;
    WholeSounds browser;
    audio.AddOutput(&browser);
    audio.Play(Chirp, 0);
    audio.Play(Chirp, 12);
    audio.Play("NoSuchCue");
    ASSERT_EQ(browser.sounds.size(), 2u) << "a cue never given plays nothing";
    EXPECT_EQ(audio.CuesPlayed(), 2);
    EXPECT_EQ(browser.sounds[0], SoundSynth::Make(ChirpNotes(0), Audio::SampleRate));
    EXPECT_NEAR(Pitch(browser.sounds[0]), 440, 40);
    EXPECT_NEAR(Pitch(browser.sounds[1]), 880, 60) << "twelve steps up, an octave";
    // A cue given again under the same name sounds as given last, from then on.
    SoundCues::Add(Chirp, [](int) { return SoundRecipe{{0, 0.05, 1000, 1000, 0.3, Wave::Sine}}; });
    Audio fresh;
    fresh.AddOutput(&browser);
    fresh.Play(Chirp, 0);
    ASSERT_EQ(browser.sounds.size(), 3u);
    EXPECT_NEAR(Pitch(browser.sounds[2]), 1000, 60);
    // Puts the usual chirp back, since the replacement would otherwise remain for later tests in
    // the same process.
    AddTestCues();
}

TEST(Audio, MixesInGameTimeWithoutDriftAndIsExactlySilentBetweenSounds) {
    Audio audio;
    Recorder out(true);
    audio.AddOutput(&out);
    double time = 0;
    // A frame is worth 735 samples. Time is computed from the frame number, so no rounding error
    // builds up in the test itself.
    for (int frame = 1; frame <= 60; ++frame) audio.Advance(time = frame / 60.0);
    EXPECT_EQ(out.samples.size(), 44100u) << "one second of frames, one second of sound";
    EXPECT_TRUE(
        std::all_of(out.samples.begin(), out.samples.end(), [](int16_t s) { return s == 0; }));
    // Frames of uneven length add up the same way.
    for (const double dt : {0.3, 0.004, 1 / 7.0}) audio.Advance(time += dt);
    // The total follows from the time reached, not from frame lengths rounded one by one: about
    // 1.446857 s gives 63806 samples.
    EXPECT_EQ(out.samples.size(), static_cast<size_t>(std::llround(time * 44100)));

    const size_t start = out.samples.size();
    AddTestCues();
    audio.Play(Chirp, 3);
    audio.Advance(time += 1);
    const std::vector<float> bite = SoundSynth::Make(ChirpNotes(3), Audio::SampleRate);
    // Keeps the indexes below inside the one second just mixed; the chirp takes only 0.08 s of it.
    ASSERT_GT(44100u, bite.size());
    // A cue played between two calls of Advance begins at the very next sample. The mix scales
    // floats by 32767 and rounds, so the test must do the same to compare exactly.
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
    // The list type is spelled out because pointers to two different classes would not deduce a
    // common element type.
    for (AudioOutput* o : std::initializer_list<AudioOutput*>{&speakers, &file, &browser})
        audio.AddOutput(o);
    AddTestCues();
    audio.SetMuted(true);
    audio.Play(Chord);
    // One second outlasts the 0.91 s chord, so whatever the speakers play after unmuting comes
    // from the click.
    audio.Advance(1);
    auto loud = [](const std::vector<int16_t>& s) {
        return std::any_of(s.begin(), s.end(), [](int16_t x) { return x != 0; });
    };
    EXPECT_FALSE(loud(speakers.samples));
    EXPECT_TRUE(loud(file.samples));
    EXPECT_TRUE(browser.sounds.empty());

    audio.SetMuted(false);
    audio.Play(Click);
    audio.Advance(2);
    EXPECT_TRUE(loud(speakers.samples));
    ASSERT_EQ(browser.sounds.size(), 1u);
    // The chord played while muted is not handed over late: the click is the first sound to
    // arrive.
    EXPECT_EQ(browser.sounds[0], SoundSynth::Make((*SoundCues::Find(Click))(0), Audio::SampleRate));
}

TEST(Audio, ALoopPlaysEndToStartUnderTheCuesAndIsMutedWithThem) {
    AddTestCues();
    Audio audio;
    Recorder speakers(true);
    Recorder file(false);
    WholeSounds browser;
    for (AudioOutput* o : std::initializer_list<AudioOutput*>{&speakers, &file, &browser})
        audio.AddOutput(o);
    audio.PlayLoop(Chord);  // 0.91 s, played over and over
    audio.PlayLoop(Chord);  // already playing: it goes on, not from its start
    const std::vector<float> chord = SoundSynth::Make((*SoundCues::Find(Chord))(0), 44100);
    ASSERT_EQ(browser.loops, std::vector<std::vector<float>>{chord}) << "handed over once";
    audio.Advance(1);
    audio.Play(Chirp, 0);
    audio.Advance(2.5);
    const std::vector<float> chirp = SoundSynth::Make(ChirpNotes(0), 44100);
    ASSERT_EQ(speakers.samples.size(), 110250u);
    // The chord has 40131 samples, so the modulo starts it again at that point. At sample 44100,
    // where the chirp joins, the loop is 3969 samples into its second round. Both are added as
    // floats before the conversion to 16 bits.
    for (size_t i = 0; i < speakers.samples.size(); i += 13) {
        // The first test must come first: the index is unsigned, and subtracting 44100 from a
        // smaller one would wrap to a huge value.
        const float chirpHere = i >= 44100 && i - 44100 < chirp.size() ? chirp[i - 44100] : 0;
        ASSERT_EQ(speakers.samples[i],
                  static_cast<int16_t>(std::lround((chord[i % chord.size()] + chirpHere) * 32767)))
            << i;
    }
    // The chirp ended at 1.08 s, so only the loop is left, and it does not count.
    EXPECT_EQ(audio.SecondsStillSounding(), 0) << "a loop never ends by itself";

    audio.SetMuted(true);
    audio.Advance(3.5);
    // 110250 is the sample at 2.5 s, where the mute began.
    EXPECT_EQ(std::vector<int16_t>(speakers.samples.begin() + 110250, speakers.samples.end()),
              std::vector<int16_t>(44100, 0));
    EXPECT_NE(std::vector<int16_t>(file.samples.begin() + 110250, file.samples.end()),
              std::vector<int16_t>(44100, 0))
        << "a recording keeps the music";
    audio.SetMuted(false);
    audio.StopLoop();
    audio.Advance(4.5);
    // Sample 154350 is 3.5 s. The loop is cut there, not played to the end of its round.
    EXPECT_EQ(std::vector<int16_t>(file.samples.begin() + 154350, file.samples.end()),
              std::vector<int16_t>(44100, 0));
    // Four events in order: PlayLoop, mute, unmute, StopLoop. Unmuting hands the loop over again,
    // as this output was told to stop it.
    EXPECT_EQ(browser.loops, (std::vector<std::vector<float>>{chord, WholeSounds::Silence, chord,
                                                              WholeSounds::Silence}))
        << "stopped at the mute, again at its end";
}

TEST(Audio, KnowsHowLongTheSoundsPlayingNowStillLast) {
    Audio audio;
    Recorder file(false);
    audio.AddOutput(&file);
    EXPECT_EQ(audio.SecondsStillSounding(), 0);
    AddTestCues();
    audio.Play(Chord);  // 0.91 s long
    audio.Play(Click);
    audio.Advance(0.5);
    // The longest sound decides: 0.91 - 0.5 = 0.41 s remain of the chord, while the click ended
    // after 0.035 s.
    EXPECT_NEAR(audio.SecondsStillSounding(), 0.41, 0.001);
    // The argument is evaluated first, so this moves the time to 0.91 s, exactly the chord's end.
    audio.Advance(0.5 + audio.SecondsStillSounding());
    EXPECT_EQ(audio.SecondsStillSounding(), 0);
    // The last 4410 samples, from 0.81 s to 0.91 s, where only the chord's second note sounds.
    const auto tail = file.samples.end() - Audio::SampleRate / 10;
    EXPECT_TRUE(std::any_of(tail, file.samples.end(), [](int16_t x) { return x != 0; }))
        << "the chord's last tenth of a second was mixed";
}

TEST(Audio, WithNoOutputNothingIsMadeOrMixed) {
    AddTestCues();
    Audio audio;
    audio.Play(Click);
    audio.Advance(5);
    EXPECT_EQ(audio.CuesPlayed(), 0);
    // A recording attached later starts from silence, at the time it joined.
    Recorder late(false);
    audio.AddOutput(&late);
    audio.Advance(6);
    // One second of silence, from 5 s to 6 s: neither the time before it joined nor the click is
    // filled in.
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
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    ASSERT_EQ(bytes.size(), 44u + 10u);
    // WAV numbers are little-endian, so they are put together byte by byte, whatever the byte
    // order of the machine.
    auto u32 = [&](size_t at) {
        return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24;
    };
    auto u16 = [&](size_t at) { return bytes[at] | bytes[at + 1] << 8; };
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 54 - 8 = 46.
    EXPECT_EQ(u32(4), 46u);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u32(16), 16u);
    EXPECT_EQ(u16(20), 1);  // PCM
    EXPECT_EQ(u16(22), 1);  // mono
    EXPECT_EQ(u32(24), 44100u);
    // Bytes per second: 44100 samples of 2 bytes each.
    EXPECT_EQ(u32(28), 88200u);
    EXPECT_EQ(u16(32), 2);
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
    EXPECT_EQ(u32(40), 10u);
    const std::vector<unsigned char> data(bytes.begin() + 44, bytes.end());
    // Low byte first, in two's complement: -1 is ff ff, 32767 is ff 7f and -32768 is 00 80.
    EXPECT_EQ(data, (std::vector<unsigned char>{0, 0, 1, 0, 0xff, 0xff, 0xff, 0x7f, 0, 0x80}));

    // A path that can't be opened is reported through IsOpen, not by an exception from the
    // constructor.
    EXPECT_FALSE(WavRecorder("/nonexistent-folder/x.wav").IsOpen());
}
