#include "platform/audio/SpeakerOutput.h"

#include <SDL.h>

#include <stdexcept>
#include <vector>

#include "platform/os/SdlLibrary.h"
#include "platform/os/SharedLibrary.h"

namespace platform {

namespace {

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints its own lines on stderr (eight of them for a machine with no sound card) before
// SDL gets to say that the device did not open, which the window then reports in one line. The
// handler is set on the library that SDL's audio opens too: one copy per process, kept open.
void QuietAlsaMessages() {
    static SharedLibrary alsa({"libasound.so.2"});
    std::string missing;
    if (!alsa.Open(missing)) return;  // no ALSA here, so nothing of it to quiet
    using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    try {
        alsa.Find<int (*)(ErrorHandler)>("snd_lib_error_set_handler")(&IgnoreAlsaError);
    } catch (const std::runtime_error&) {
        // An ALSA without the call speaks as it always has.
    }
}

}  // namespace

std::unique_ptr<SpeakerOutput> SpeakerOutput::Open(std::string& error) {
    if (!OpenSdlLibrary(error)) return nullptr;
    QuietAlsaMessages();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = Audio::SampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;
    wanted.callback = nullptr;  // queued, from the game's thread
    SDL_AudioSpec got{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
    if (device == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::unique_ptr<SpeakerOutput>(new SpeakerOutput(device));
}

SpeakerOutput::~SpeakerOutput() {
    // The device goes before the subsystem it was opened from.
    SDL_CloseAudioDevice(_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SpeakerOutput::QueueSilence(double seconds) {
    const std::vector<int16_t> silence(static_cast<size_t>(seconds * Audio::SampleRate), 0);
    SDL_QueueAudio(_device, silence.data(), static_cast<uint32_t>(silence.size() * 2));
}

double SpeakerOutput::QueuedSeconds() const {
    // Bytes to samples to seconds: 4410 bytes are 2205 samples, or 0.05 s.
    return SDL_GetQueuedAudioSize(_device) / 2.0 / Audio::SampleRate;
}

void SpeakerOutput::Write(const int16_t* samples, size_t count) {
    const double queued = QueuedSeconds();
    if (queued > MostQueuedSeconds) SDL_ClearQueuedAudio(_device);
    // At the start, and after the device ran dry (a slow frame), the cushion is laid again.
    if (!_playing || queued == 0) QueueSilence(CushionSeconds);
    SDL_QueueAudio(_device, samples, static_cast<uint32_t>(count * 2));
    if (!_playing) {
        SDL_PauseAudioDevice(_device, 0);
        _playing = true;
    }
}

void SpeakerOutput::Suspend(bool suspended) {
    if (!suspended || !_playing) return;
    SDL_PauseAudioDevice(_device, 1);
    SDL_ClearQueuedAudio(_device);
    _playing = false;
}

}  // namespace platform
