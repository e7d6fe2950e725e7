/*
 * Streams samples to disk behind a header whose sizes are known only at the end. The constructor
 * writes the header with a length of zero, Write appends and counts samples, and Close goes back
 * to fill in the real length.
 */
#include "platform/audio/WavRecorder.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace platform {

namespace {

void PutLittleEndian(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xff));
}

}  // namespace

WavRecorder::WavRecorder(std::string path, int sampleRate)
    : _path(std::move(path)), _sampleRate(sampleRate), _file(_path, std::ios::binary) {
    if (_file.is_open()) WriteHeader(0);
}

// Completes the header even if nobody called Close.
WavRecorder::~WavRecorder() {
    Close();
}

void WavRecorder::WriteHeader(uint32_t dataBytes) {
    const uint32_t bytesPerSecond = static_cast<uint32_t>(_sampleRate) * 2;
    _file.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8 is 36, plus the
    // data.
    PutLittleEndian(_file, 36 + dataBytes, 4);
    _file.write("WAVEfmt ", 8);
    PutLittleEndian(_file, 16, 4);  // the format chunk's size
    PutLittleEndian(_file, 1, 2);   // PCM
    PutLittleEndian(_file, 1, 2);   // mono
    PutLittleEndian(_file, static_cast<uint32_t>(_sampleRate), 4);
    PutLittleEndian(_file, bytesPerSecond, 4);
    PutLittleEndian(_file, 2, 2);   // bytes per sample frame
    PutLittleEndian(_file, 16, 2);  // bits per sample
    _file.write("data", 4);
    PutLittleEndian(_file, dataBytes, 4);
}

void WavRecorder::Write(const int16_t* samples, size_t count) {
    if (!_file.is_open() || _closed) return;
    for (size_t i = 0; i < count; ++i) PutLittleEndian(_file, static_cast<uint16_t>(samples[i]), 2);
    _samples += count;
}

bool WavRecorder::Close() {
    // A second call, such as the destructor's, repeats the first one's answer.
    if (_closed) return _written;
    _closed = true;
    if (!_file.is_open()) return false;
    // A WAV file counts its bytes in 32 bits: about 13 hours of sound at 44.1 kHz.
    const uint64_t bytes =
        std::min<uint64_t>(_samples * 2, std::numeric_limits<uint32_t>::max() - 36);
    // The header has a fixed size, so writing it again leaves the samples after it untouched.
    _file.seekp(0);
    WriteHeader(static_cast<uint32_t>(bytes));
    _file.flush();
    // Stream errors stick, so a write that failed earlier shows here too.
    _written = _file.good();
    _file.close();
    return _written;
}

}  // namespace platform
