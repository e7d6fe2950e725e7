#pragma once

#include <cstdint>

namespace platform {

// The one shared uniform generator of the game. Seeded from the clock unless a seed is given.
class Random {
public:
    static void Seed(uint64_t seed);
    static uint64_t SeedFromClock();          // returns the seed it chose, so a run can be repeated
    static float Range(float a, float b);     // uniform in [a, b], both ends included
    static int Range(int a, int b);           // uniform a <= v < b; a when b <= a
    static int RangeInclusive(int a, int b);  // uniform a <= v <= b, b up to INT_MAX; a when b < a
    static float Value();                     // uniform in [0, 1]
    // The looks' own stream (puffs, sparks), seeded with the game's: drawing never takes a
    // number from the game's draws, and one seed gives one picture.
    static uint64_t PresentationBits();

private:
    static uint32_t Next();
    static int64_t Below(int64_t a, uint64_t span);  // a + a draw from 0 up to span
};

}  // namespace platform
