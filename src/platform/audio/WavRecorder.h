#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include "platform/audio/Audio.h"

namespace platform {

// Writes the whole mix of a run as a 16-bit PCM mono WAV file, in game time. It records what
// the game plays whether or not the player has muted the speakers.
class WavRecorder : public AudioOutput {
public:
    explicit WavRecorder(std::string path, int sampleRate = Audio::SampleRate);
    ~WavRecorder() override;
    bool IsOpen() const { return _file.is_open() && _file.good(); }
    const std::string& Path() const { return _path; }
    bool Close();  // completes the header; false when the file could not be written

    bool Heard() const override { return false; }
    void Write(const int16_t* samples, size_t count) override;

private:
    void WriteHeader(uint32_t dataBytes);

    std::string _path;
    int _sampleRate;
    std::ofstream _file;
    uint64_t _samples = 0;
    bool _closed = false;
    bool _written = false;
};

}  // namespace platform
