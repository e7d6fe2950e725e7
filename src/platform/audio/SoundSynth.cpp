/*
 * Adds each note into one shared buffer, which grows to the end of the latest note, so notes may
 * overlap or come in any order. Noise restarts from the same seed for each note, which keeps the
 * result repeatable.
 */
#include "platform/audio/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform {

namespace {

constexpr double Pi = 3.14159265358979323846;

// Phase counts cycles, not radians. The noise state is the caller's and advances only for
// Wave::Noise.
double Oscillator(Wave wave, double phase, uint32_t& noise) {
    switch (wave) {
        case Wave::Sine:
            return std::sin(2 * Pi * phase);
        case Wave::Triangle:
            return 4 * std::fabs(phase - std::floor(phase + 0.5)) - 1;
        case Wave::Square:
            return phase - std::floor(phase) < 0.5 ? 1 : -1;
        case Wave::Noise:
            noise = noise * 1664525u + 1013904223u;
            // The top 24 bits divided by 2^23 give 0 to just under 2, shifted to -1 to just under
            // 1.
            return static_cast<double>(noise >> 8) / 8388608.0 - 1;
    }
    return 0;
}

void AddNote(std::vector<float>& out, int rate, const Note& note) {
    const size_t first = static_cast<size_t>(note.start * rate);
    const size_t count = static_cast<size_t>(note.length * rate);
    if (out.size() < first + count) out.resize(first + count, 0.0f);
    double phase = 0;
    uint32_t noise = 0x5eed5eedu;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double along = t / note.length;
        const double fade = 1 - along;
        const double envelope =
            (note.attack > 0 ? std::min(1.0, t / note.attack) : 1.0) * fade * fade;
        out[first + i] +=
            static_cast<float>(note.gain * envelope * Oscillator(note.wave, phase, noise));
        // Phase is summed sample by sample so that a gliding pitch bends without jumps in the
        // wave.
        phase += (note.fromHz + (note.toHz - note.fromHz) * along) / rate;
    }
}

}  // namespace

std::vector<float> SoundSynth::Make(const SoundRecipe& notes, int rate) {
    std::vector<float> out;
    for (const Note& note : notes) AddNote(out, rate, note);
    return out;
}

}  // namespace platform
