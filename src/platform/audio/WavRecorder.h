#pragma once

#include <cstdint>
#include <string>

#include "platform/audio/Audio.h"
#include "platform/os/OutputFile.h"

namespace platform {

// Writes the whole mix of a run as a 16-bit PCM mono WAV file, in game time. It records what
// the game plays whether or not the player has muted the speakers. The file is in place only
// once Close has completed it; a recorder dropped before leaves none.
class WavRecorder : public AudioOutput {
public:
    explicit WavRecorder(std::string path, int sampleRate = Audio::SampleRate);
    bool IsOpen() const { return _file.IsOpen(); }  // false once a write failed
    const std::string& Path() const { return _file.Path(); }
    const std::string& Error() const { return _file.Error(); }  // names the path
    bool Close();  // completes the header and puts the file in place; false when it could not

    bool Heard() const override { return false; }
    void Write(const int16_t* samples, size_t count) override;

private:
    std::string Header(uint32_t dataBytes) const;

    int _sampleRate;
    OutputFile _file;
    uint64_t _samples = 0;
    bool _closed = false;
    bool _written = false;
};

}  // namespace platform
