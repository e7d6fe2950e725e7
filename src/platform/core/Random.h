#pragma once

#include <cstdint>

namespace platform {

// The one shared uniform generator of the game. Seeded from the clock unless a seed is given.
class Random {
public:
    static void Seed(uint64_t seed);
    static uint64_t SeedFromClock();       // returns the seed it chose, so a run can be repeated
    static float Range(float a, float b);  // uniform in [a, b], both ends included
    static int Range(int a, int b);        // uniform a <= v < b; a when b <= a
    static float Value();                  // uniform in [0, 1]
    // The looks' own stream (puffs, sparks), seeded with the game's: drawing never takes a
    // number from the game's draws, and one seed gives one picture.
    static uint64_t PresentationBits();

private:
    static uint32_t Next();
};

}  // namespace platform
