#pragma once

#include <vector>

#include "platform/audio/SoundRecipe.h"

namespace platform {

// Makes the samples of one sound effect, mono, in -1..1: its notes of simple waves, each under an
// envelope that starts and ends at silence. The same notes always give the same samples.
class SoundSynth {
public:
    static std::vector<float> Make(const SoundRecipe& notes, int sampleRate);
};

}  // namespace platform
