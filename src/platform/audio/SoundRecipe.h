#pragma once

#include <vector>

namespace platform {

enum class Wave { Sine, Triangle, Square, Noise };

// One note of a sound effect, under an envelope that starts and ends at silence.
struct Note {
    double start;   // seconds into the sound
    double length;  // seconds
    double fromHz;  // the pitch glides from here ...
    double toHz;    // ... to here over the note
    double gain;
    Wave wave;
    double attack = 0.004;  // seconds of rise from silence: this much starts a note without a click
};

// A sound effect as the notes it is made of, added together.
using SoundRecipe = std::vector<Note>;

}  // namespace platform
