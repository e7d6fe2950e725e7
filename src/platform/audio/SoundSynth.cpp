/*
 * Renders each cue as a sum of short notes in one mono buffer. Make picks the notes for a cue, and
 * AddNote lengthens the buffer where needed and adds the note's samples to those already there, so
 * notes may overlap. Oscillator turns a running phase into a wave value, and an envelope shapes
 * it. Nothing is kept between calls: even the noise starts from the same seed for each note, which
 * makes the result repeatable.
 */
#include "platform/audio/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Attack = 0.004;  // seconds: long enough that a note starts without a click

enum class Wave { Sine, Triangle, Square, Noise };

struct Note {
    double start;   // seconds into the sound
    double length;  // seconds
    double fromHz;  // the pitch glides from here ...
    double toHz;    // ... to here over the note
    double gain;
    Wave wave;
};

// Phase counts cycles, not radians, so 0.25 and 2.25 give the same value. The triangle is at -1
// for phase 0, 0 for 0.25 and 1 for 0.5.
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
            // Dropping the low 8 bits leaves 24, so the quotient runs from 0 to just under 2 and
            // the result from -1 to just under 1.
            return static_cast<double>(noise >> 8) / 8388608.0 - 1;
    }
    return 0;
}

void AddNote(std::vector<float>& out, int rate, const Note& note) {
    const size_t first = static_cast<size_t>(note.start * rate);
    const size_t count = static_cast<size_t>(note.length * rate);
    // Only ever grows: a short note added after a long one must not cut the long one's tail.
    if (out.size() < first + count) out.resize(first + count, 0.0f);
    double phase = 0;
    uint32_t noise = 0x5eed5eedu;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double along = t / note.length;
        const double fade = 1 - along;
        // Rises in a straight line over the attack, then falls with the square of what is left:
        // halfway through, a note is at a quarter of its gain. At t = 0 it is zero, which silences
        // the triangle's and the square's first sample.
        const double envelope = std::min(1.0, t / Attack) * fade * fade;
        out[first + i] +=
            static_cast<float>(note.gain * envelope * Oscillator(note.wave, phase, noise));
        // The phase is summed step by step because the pitch may glide; multiplying the time by
        // the current pitch would bend the glide.
        phase += (note.fromHz + (note.toHz - note.fromHz) * along) / rate;
    }
}

// Semitones of the major scale above its first note, for the arcs.
double MajorScaleSemitones(int step) {
    static const int Scale[] = {0, 2, 4, 5, 7, 9, 11};
    // Step 9 is one octave and two notes up: 12 + 4 = 16 semitones. A negative step would index
    // before the table, so ArcHz raises it to 0 first.
    const int octave = step / 7;
    return 12.0 * octave + Scale[step % 7];
}

double Semitones(double hz, double semitones) {
    return hz * std::pow(2.0, semitones / 12.0);
}

}  // namespace

// Two semitones a step: step 3 is 6 semitones up, about 933 Hz. Steps past MaxBiteStep keep the
// top pitch.
float SoundSynth::BiteHz(int step) {
    return static_cast<float>(Semitones(BiteBaseHz, 2.0 * std::clamp(step, 0, MaxBiteStep)));
}

float SoundSynth::ArcHz(int step) {
    return static_cast<float>(Semitones(ArcBaseHz, MajorScaleSemitones(std::max(step, 0))));
}

std::vector<float> SoundSynth::Make(SoundCue cue, int step, int rate) {
    std::vector<float> out;
    auto note = [&](double start, double length, double fromHz, double toHz, double gain,
                    Wave wave) {
        AddNote(out, rate, {start, length, fromHz, toHz, gain, wave});
    };
    switch (cue) {
        case SoundCue::Bite: {
            const double hz = BiteHz(step);
            note(0, 0.08, hz, hz * 1.5, 0.32, Wave::Sine);
            note(0, 0.05, hz * 2, hz * 3, 0.06, Wave::Triangle);
            break;
        }
        case SoundCue::Bump:
            note(0, 0.22, 150, 55, 0.5, Wave::Sine);
            note(0, 0.06, 0, 0, 0.18, Wave::Noise);
            break;
        case SoundCue::Finish:
            note(0, 0.16, 784, 784, 0.22, Wave::Triangle);
            // Starts while the first note is still fading, so the two run into each other.
            note(0.1, 0.45, 1174.7, 1174.7, 0.22, Wave::Triangle);
            note(0.1, 0.45, 2349.3, 2349.3, 0.05, Wave::Sine);
            break;
        case SoundCue::Arc: {
            const double hz = ArcHz(step);
            note(0, 0.22, hz, hz, 0.24, Wave::Triangle);
            note(0, 0.16, hz * 2, hz * 2, 0.08, Wave::Sine);
            break;
        }
        case SoundCue::Win:
            note(0.00, 0.14, 523.25, 523.25, 0.22, Wave::Triangle);
            note(0.12, 0.14, 659.26, 659.26, 0.22, Wave::Triangle);
            note(0.24, 0.14, 783.99, 783.99, 0.22, Wave::Triangle);
            note(0.36, 0.55, 1046.5, 1046.5, 0.26, Wave::Triangle);
            note(0.36, 0.55, 1318.5, 1318.5, 0.08, Wave::Sine);
            break;
        case SoundCue::Lose:
            note(0.00, 0.22, 392.00, 392.00, 0.10, Wave::Square);
            note(0.20, 0.22, 311.13, 311.13, 0.10, Wave::Square);
            note(0.40, 0.55, 261.63, 233.08, 0.10, Wave::Square);
            // The sine glides an octave below the square wave, at half its pitch.
            note(0.40, 0.55, 130.81, 116.54, 0.2, Wave::Sine);
            break;
        case SoundCue::Tap:
            note(0, 0.035, 1400, 1000, 0.22, Wave::Sine);
            break;
    }
    return out;
}

}  // namespace platform
