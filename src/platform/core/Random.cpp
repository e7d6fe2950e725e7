#include "platform/core/Random.h"

#include <chrono>

namespace platform {

namespace {

// PCG32 (XSH RR): small, fast and defined bit for bit, so a seed replays the same race anywhere.
struct Pcg32 {
    uint64_t state = 0;
    uint64_t increment = 1;

    uint32_t Next() {
        const uint64_t old = state;
        state = old * 6364136223846793005ULL + increment;
        const uint32_t xorShifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        const uint32_t rotation = static_cast<uint32_t>(old >> 59u);
        return (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
    }

    void Seed(uint64_t seed, uint64_t stream = 54) {
        state = 0;
        increment = (stream << 1u) | 1u;
        Next();
        state += seed;
        Next();
    }
};

uint64_t ClockSeed() {
    const auto steady = std::chrono::steady_clock::now().time_since_epoch().count();
    const auto wall = std::chrono::system_clock::now().time_since_epoch().count();
    return static_cast<uint64_t>(steady) ^ (static_cast<uint64_t>(wall) * 0x9E3779B97F4A7C15ULL);
}

Pcg32& Generator() {
    static Pcg32 generator = [] {
        Pcg32 seeded;
        seeded.Seed(ClockSeed());
        return seeded;
    }();
    return generator;
}

constexpr uint64_t PresentationStream = 1013;

Pcg32& PresentationGenerator() {
    static Pcg32 generator = [] {
        Pcg32 seeded;
        seeded.Seed(ClockSeed(), PresentationStream);
        return seeded;
    }();
    return generator;
}

constexpr uint32_t MaxFloatBits = 0xFFFFFFu;

}  // namespace

void Random::Seed(uint64_t seed) {
    Generator().Seed(seed);
    PresentationGenerator().Seed(seed, PresentationStream);
}

uint64_t Random::SeedFromClock() {
    // Below 2^53, so that the seed stays exact in a page's script, through JavaScript's numbers.
    const uint64_t seed = ClockSeed() & ((uint64_t(1) << 53) - 1);
    Seed(seed);
    return seed;
}

float Random::Range(float a, float b) {
    const uint32_t u = Next() >> 8u;
    if (u == MaxFloatBits) return b;
    const float v = a + (b - a) * (static_cast<float>(u) / static_cast<float>(MaxFloatBits));
    // a + (b - a) rounds, and may step a hair past b; keep every draw inside the range.
    const float lo = a < b ? a : b, hi = a < b ? b : a;
    return v < lo ? lo : (v > hi ? hi : v);
}

// a plus a uniform draw from 0 up to span (1 to 2^32, exclusive), without a modulo's bias.
int64_t Random::Below(int64_t a, uint64_t span) {
    if (span > UINT32_MAX) return a + Next();  // every 32-bit value
    // Lemire's multiply-shift with rejection: usually a single draw.
    const uint32_t narrow = static_cast<uint32_t>(span);
    uint64_t product = static_cast<uint64_t>(Next()) * narrow;
    uint32_t low = static_cast<uint32_t>(product);
    if (low < narrow) {
        const uint32_t threshold = (0u - narrow) % narrow;
        while (low < threshold) {
            product = static_cast<uint64_t>(Next()) * narrow;
            low = static_cast<uint32_t>(product);
        }
    }
    return a + static_cast<int64_t>(product >> 32u);
}

int Random::Range(int a, int b) {
    if (b <= a) return a;
    return static_cast<int>(Below(a, static_cast<uint64_t>(static_cast<int64_t>(b) - a)));
}

int Random::RangeInclusive(int a, int b) {
    if (b <= a) return a;
    return static_cast<int>(Below(a, static_cast<uint64_t>(static_cast<int64_t>(b) - a) + 1));
}

float Random::Value() {
    return Range(0.0f, 1.0f);
}

uint64_t Random::PresentationBits() {
    Pcg32& generator = PresentationGenerator();
    return (static_cast<uint64_t>(generator.Next()) << 32u) | generator.Next();
}

uint32_t Random::Next() {
    return Generator().Next();
}

}  // namespace platform
