#pragma once

#include <vector>

#include "platform/audio/SoundCue.h"

namespace platform {

// Makes the samples of one sound effect, mono, in -1..1: short notes of simple waves under
// envelopes that start and end at silence. The same cue and step always give the same samples.
class SoundSynth {
public:
    static constexpr int MaxBiteStep = 8;  // whole tones above the first bite's pitch
    static constexpr float BiteBaseHz = 660;
    static constexpr float ArcBaseHz = 523.25f;  // the arcs' scale starts on C

    static std::vector<float> Make(SoundCue cue, int step, int sampleRate);
    static float BiteHz(int step);
    static float ArcHz(int step);
};

}  // namespace platform
