#include "session/GameSounds.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/audio/SoundCues.h"

namespace game {

using namespace platform;

namespace {

// Semitones of the major scale above its first note, for the arcs.
double MajorScaleSemitones(int step) {
    static const int Scale[] = {0, 2, 4, 5, 7, 9, 11};
    const int octave = step / 7;
    return 12.0 * octave + Scale[step % 7];
}

double Semitones(double hz, double semitones) {
    return hz * std::pow(2.0, semitones / 12.0);
}

SoundRecipe BiteNotes(int step) {
    const double hz = GameSounds::BiteHz(step);
    return {{0, 0.08, hz, hz * 1.5, 0.32, Wave::Sine},
            {0, 0.05, hz * 2, hz * 3, 0.06, Wave::Triangle}};
}

// A thud: low, short and soft at its start, felt more than heard, never a hiss.
SoundRecipe BumpNotes(int) {
    return {{0, 0.16, 120, 48, 0.34, Wave::Sine, 0.012},
            {0, 0.07, 240, 120, 0.05, Wave::Triangle, 0.012}};
}

SoundRecipe FinishNotes(int) {
    return {{0, 0.16, 784, 784, 0.22, Wave::Triangle},
            {0.1, 0.45, 1174.7, 1174.7, 0.22, Wave::Triangle},
            {0.1, 0.45, 2349.3, 2349.3, 0.05, Wave::Sine}};
}

SoundRecipe ArcNotes(int step) {
    const double hz = GameSounds::ArcHz(step);
    return {{0, 0.22, hz, hz, 0.24, Wave::Triangle}, {0, 0.16, hz * 2, hz * 2, 0.08, Wave::Sine}};
}

SoundRecipe WinNotes(int) {
    return {{0.00, 0.14, 523.25, 523.25, 0.22, Wave::Triangle},
            {0.12, 0.14, 659.26, 659.26, 0.22, Wave::Triangle},
            {0.24, 0.14, 783.99, 783.99, 0.22, Wave::Triangle},
            {0.36, 0.55, 1046.5, 1046.5, 0.26, Wave::Triangle},
            {0.36, 0.55, 1318.5, 1318.5, 0.08, Wave::Sine}};
}

SoundRecipe LoseNotes(int) {
    return {{0.00, 0.22, 392.00, 392.00, 0.10, Wave::Square},
            {0.20, 0.22, 311.13, 311.13, 0.10, Wave::Square},
            {0.40, 0.55, 261.63, 233.08, 0.10, Wave::Square},
            {0.40, 0.55, 130.81, 116.54, 0.2, Wave::Sine}};
}

// Four bars of one second, C, A minor, F and G: a soft bass on each half bar and a quiet
// arpeggio of eighth notes. Every note ends inside the loop, the last exactly at its end, so the
// loop's end meets its start at silence.
SoundRecipe MusicNotes(int) {
    const double Bass[] = {130.81, 110.00, 87.31, 98.00};
    const double Chords[][4] = {{523.25, 659.26, 783.99, 659.26},
                                {440.00, 523.25, 659.26, 523.25},
                                {349.23, 440.00, 523.25, 440.00},
                                {392.00, 493.88, 587.33, 493.88}};
    const double bar = GameSounds::MusicBarSeconds, half = bar / 2, eighth = bar / 4;
    SoundRecipe notes;
    for (size_t b = 0; b < std::size(Bass); ++b) {
        const double at = static_cast<double>(b) * bar;
        for (int h = 0; h < 2; ++h)
            notes.push_back(
                {at + h * half, half * 0.9, Bass[b], Bass[b], 0.045, Wave::Triangle, 0.02});
        for (int e = 0; e < 4; ++e)
            notes.push_back(
                {at + e * eighth, eighth, Chords[b][e], Chords[b][e], 0.02, Wave::Sine, 0.01});
    }
    return notes;
}

SoundRecipe TapNotes(int) {
    return {{0, 0.035, 1400, 1000, 0.22, Wave::Sine}};
}

}  // namespace

const char* const GameSounds::Bite = "Bite";
const char* const GameSounds::Bump = "Bump";
const char* const GameSounds::Finish = "Finish";
const char* const GameSounds::Arc = "Arc";
const char* const GameSounds::Win = "Win";
const char* const GameSounds::Lose = "Lose";
const char* const GameSounds::Music = "Music";

void GameSounds::Register() {
    SoundCues::Add(Bite, BiteNotes);
    SoundCues::Add(Bump, BumpNotes);
    SoundCues::Add(Finish, FinishNotes);
    SoundCues::Add(Arc, ArcNotes);
    SoundCues::Add(Win, WinNotes);
    SoundCues::Add(Lose, LoseNotes);
    SoundCues::Add(Music, MusicNotes);
    SoundCues::Add(SoundCues::ButtonPress, TapNotes);
}

float GameSounds::BiteHz(int step) {
    return static_cast<float>(Semitones(BiteBaseHz, 2.0 * std::clamp(step, 0, MaxBiteStep)));
}

float GameSounds::ArcHz(int step) {
    return static_cast<float>(Semitones(ArcBaseHz, MajorScaleSemitones(std::max(step, 0))));
}

}  // namespace game
