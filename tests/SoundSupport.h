#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/audio/Audio.h"

namespace testing_support {

// The loudest sample of a sound, 0 to 1.
inline float Peak(const std::vector<float>& s) {
    float peak = 0;
    for (float x : s) peak = std::max(peak, std::fabs(x));
    return peak;
}

// Upward zero crossings per second over the sound's first 30 ms: its pitch, near enough.
inline double Pitch(const std::vector<float>& s) {
    const size_t n = std::min<size_t>(s.size(), platform::Audio::SampleRate * 3 / 100);
    int crossings = 0;
    for (size_t i = 1; i < n; ++i)
        if (s[i - 1] <= 0 && s[i] > 0) ++crossings;
    return crossings / (static_cast<double>(n) / platform::Audio::SampleRate);
}

}  // namespace testing_support
