#ifdef SNACK_HAVE_SPEAKERS

#include "platform/audio/SpeakerOutput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio/SoundCues.h"

using namespace platform;

namespace {

// SDL picks its audio driver from the environment; the test puts it back as it was.
class AudioDriver {
public:
    explicit AudioDriver(const char* name) {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) _old = old;
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~AudioDriver() {
        if (_old.empty())
            unsetenv("SDL_AUDIODRIVER");
        else
            setenv("SDL_AUDIODRIVER", _old.c_str(), 1);
    }

private:
    std::string _old;
};

}  // namespace

TEST(SpeakerOutput, WithoutADeviceTheWindowIsToldWhyAndPlaysSilent) {
    AudioDriver none("no-such-driver");
    std::string error;
    EXPECT_EQ(SpeakerOutput::Open(error), nullptr);
    EXPECT_FALSE(error.empty());
}

// A device that cannot open is the window's one line ("no sound: ..."), not the sound
// library's own lines on stderr as well.
TEST(SpeakerOutput, ADeviceThatCannotOpenIsToldOnceWithNothingOnStderr) {
    AudioDriver alsa("alsa");
    const char* old = std::getenv("AUDIODEV");
    const std::string oldDevice = old ? old : "";
    setenv("AUDIODEV", "snacksprint-no-such-device", 1);
    std::string error;
    testing::internal::CaptureStderr();
    EXPECT_EQ(SpeakerOutput::Open(error), nullptr);
    const std::string said = testing::internal::GetCapturedStderr();
    if (old)
        setenv("AUDIODEV", oldDevice.c_str(), 1);
    else
        unsetenv("AUDIODEV");
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(said, "");
}

// Two seconds of game written at once, far faster than they play: the sound never lags the
// game by more than a quarter of a second, a frame and the cushion.
TEST(SpeakerOutput, KeepsTheSoundCloseBehindTheGame) {
    AudioDriver dummy("dummy");
    std::string error;
    std::unique_ptr<SpeakerOutput> speakers = SpeakerOutput::Open(error);
    ASSERT_NE(speakers, nullptr) << error;
    Audio audio;
    audio.AddOutput(speakers.get());
    audio.Advance(1 / 60.0);
    EXPECT_GT(speakers->QueuedSeconds(), 0.05) << "the cushion and the first frame";
    SoundCues::Add("TestChord", [](int) {
        return SoundRecipe{{0, 0.9, 523.25, 523.25, 0.2, Wave::Triangle}};
    });
    audio.Play("TestChord");
    for (int frame = 2; frame <= 120; ++frame) audio.Advance(frame / 60.0);
    EXPECT_LE(speakers->QueuedSeconds(), 0.25 + 1 / 60.0 + 0.05 + 1e-6);
    audio.RemoveOutput(speakers.get());
}

#endif
