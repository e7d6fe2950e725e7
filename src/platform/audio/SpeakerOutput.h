#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/Audio.h"

namespace platform {

// The computer's speakers, through SDL's audio queue. The mix arrives a frame at a time; a
// short cushion of silence ahead of it keeps the sound from breaking up between frames.
class SpeakerOutput : public AudioOutput {
public:
    static constexpr double CushionSeconds = 0.05;
    static constexpr double MostQueuedSeconds = 0.25;  // beyond this the queue is dropped

    static std::unique_ptr<SpeakerOutput> Open(std::string& error);  // null, with why, if none
    SpeakerOutput(const SpeakerOutput&) = delete;
    ~SpeakerOutput() override;

    void Write(const int16_t* samples, size_t count) override;
    void Suspend(bool suspended) override;  // the queue is dropped; the next write starts again
    double QueuedSeconds() const;           // written and not yet played

private:
    explicit SpeakerOutput(uint32_t device) : _device(device) {}
    void QueueSilence(double seconds);

    uint32_t _device;
    bool _playing = false;
};

}  // namespace platform
