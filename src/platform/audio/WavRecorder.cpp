#include "platform/audio/WavRecorder.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace platform {

namespace {

// A WAV file counts its bytes in 32 bits: about 13 hours of sound at 44.1 kHz.
constexpr uint32_t MaxDataBytes = std::numeric_limits<uint32_t>::max() - 36;

void PutLittleEndian(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

}  // namespace

WavRecorder::WavRecorder(std::string path, int sampleRate)
    : _sampleRate(sampleRate), _file(std::move(path)) {
    // A pipe cannot take the length back at the end: its header says "as long as it goes".
    _file.Write(Header(_file.CanRewrite() ? 0 : MaxDataBytes));
}

std::string WavRecorder::Header(uint32_t dataBytes) const {
    const uint32_t bytesPerSecond = static_cast<uint32_t>(_sampleRate) * 2;
    std::string header = "RIFF";
    PutLittleEndian(header, 36 + dataBytes, 4);
    header += "WAVEfmt ";
    PutLittleEndian(header, 16, 4);  // the format chunk's size
    PutLittleEndian(header, 1, 2);   // PCM
    PutLittleEndian(header, 1, 2);   // mono
    PutLittleEndian(header, static_cast<uint32_t>(_sampleRate), 4);
    PutLittleEndian(header, bytesPerSecond, 4);
    PutLittleEndian(header, 2, 2);   // bytes per sample frame
    PutLittleEndian(header, 16, 2);  // bits per sample
    header += "data";
    PutLittleEndian(header, dataBytes, 4);
    return header;
}

void WavRecorder::Write(const int16_t* samples, size_t count) {
    if (!_file.IsOpen() || _closed) return;
    std::string bytes;
    bytes.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) PutLittleEndian(bytes, static_cast<uint16_t>(samples[i]), 2);
    _file.Write(bytes);
    _samples += count;
}

bool WavRecorder::Close() {
    if (_closed) return _written;
    _closed = true;
    if (_file.CanRewrite()) {
        const std::string header =
            Header(static_cast<uint32_t>(std::min<uint64_t>(_samples * 2, MaxDataBytes)));
        _file.Rewrite(0, header.data(), header.size());
    }
    _written = _file.Commit();
    return _written;
}

}  // namespace platform
