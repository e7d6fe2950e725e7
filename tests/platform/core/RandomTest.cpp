/*
 * Checks the seeded generator behind Random: a seed fixes the whole sequence, the draws match
 * PCG32, and ranges keep their bounds and spread evenly. The generator is shared by all callers
 * through static calls, so each test seeds it before drawing. What a test sees then depends on the
 * number and order of the draws it has made since.
 */
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <vector>

using platform::Random;

namespace {

TEST(RandomTest, SameSeedReplaysTheSameSequence) {
    Random::Seed(1234);
    std::vector<float> first;
    for (int i = 0; i < 50; ++i) first.push_back(Random::Range(-3.0f, 8.0f));
    // An integer drawn after the floats makes the replay cover a sequence that mixes both kinds.
    const int firstInt = Random::Range(0, 1000000);

    Random::Seed(1234);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(Random::Range(-3.0f, 8.0f), first[i]) << i;
    EXPECT_EQ(Random::Range(0, 1000000), firstInt);

    Random::Seed(1235);
    int same = 0;
    for (int i = 0; i < 50; ++i) same += Random::Range(-3.0f, 8.0f) == first[i];
    // Two different sequences may agree now and then by chance, so a couple of matches are let
    // through.
    EXPECT_LT(same, 3);
}

TEST(RandomTest, MatchesThePublishedPcg32Outputs) {
    // Reference outputs of PCG32 for state 42, stream 54: a recorded seed plays the same
    // everywhere.
    const std::vector<uint32_t> reference = {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u,
                                             0x83d2f293u, 0xbfa4784bu, 0xcbed606eu};
    Random::Seed(42);
    for (const uint32_t bits : reference) {
        // Value keeps the top 24 bits and divides by 2^24 - 1, so both 0 and 1 can come out:
        // 0xa15c02b7 becomes 0xa15c02 / 16777215, about 0.63.
        EXPECT_EQ(Random::Value(), static_cast<float>(bits >> 8) / 16777215.0f);
    }
}

TEST(RandomTest, IntegerRangeStaysBelowItsUpperBound) {
    Random::Seed(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) seen.insert(Random::Range(3, 6));
    EXPECT_EQ(seen, (std::set<int>{3, 4, 5}));

    for (int i = 0; i < 2000; ++i) {
        const int v = Random::Range(-5, -2);
        ASSERT_GE(v, -5);
        ASSERT_LT(v, -2);
    }
    bool sawNegative = false, sawPositive = false;
    for (int i = 0; i < 200; ++i) {
        // The width of this range does not fit in an int, so computing it in int would overflow.
        const int v = Random::Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
        sawNegative |= v < 0;
        sawPositive |= v > 0;
    }
    EXPECT_TRUE(sawNegative && sawPositive);

    // An empty or reversed integer range gives its first argument.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(Random::Range(9, 10), 9);
}

TEST(RandomTest, AnInclusiveRangeIsTheRangeOneHigherAndReachesTheLargestInt) {
    // Draw for draw the same numbers, so that a seeded race keeps its chains.
    Random::Seed(11);
    std::vector<int> inclusive, oneHigher;
    // -3..40 with its end and -3..41 without it both hold 44 values, so each draw maps the same
    // way.
    for (int i = 0; i < 500; ++i) inclusive.push_back(Random::RangeInclusive(-3, 40));
    Random::Seed(11);
    for (int i = 0; i < 500; ++i) oneHigher.push_back(Random::Range(-3, 41));
    EXPECT_EQ(inclusive, oneHigher);

    std::set<int> top;
    // Range cannot express this one: its upper bound would have to be INT_MAX + 1.
    for (int i = 0; i < 200; ++i) top.insert(Random::RangeInclusive(INT_MAX - 1, INT_MAX));
    EXPECT_EQ(top, (std::set<int>{INT_MAX - 1, INT_MAX}));
    bool sawNegative = false, sawPositive = false;
    for (int i = 0; i < 200; ++i) {
        // The range holds 2^32 values, a count that wraps to 0 in 32 bits.
        const int v = Random::RangeInclusive(INT_MIN, INT_MAX);  // every int: no draw rejected
        sawNegative |= v < 0;
        sawPositive |= v > 0;
    }
    EXPECT_TRUE(sawNegative && sawPositive);
    EXPECT_EQ(Random::RangeInclusive(5, 5), 5);
    EXPECT_EQ(Random::RangeInclusive(5, 2), 5);
}

TEST(RandomTest, IntegerDrawsAreEvenlySpread) {
    Random::Seed(99);
    std::vector<int> counts(10, 0);
    const int draws = 100000;
    for (int i = 0; i < draws; ++i) ++counts[Random::Range(0, 10)];
    for (int k = 0; k < 10; ++k) {
        // A count has mean 10000 and standard deviation sqrt(100000 * 0.1 * 0.9), about 95.
        EXPECT_NEAR(counts[k], draws / 10, 500) << k;  // about five standard deviations
    }
}

TEST(RandomTest, FloatDrawsCoverTheClosedRange) {
    Random::Seed(2024);
    float lowest = 1e9f, highest = -1e9f;
    double sum = 0;
    const int draws = 100000;
    for (int i = 0; i < draws; ++i) {
        const float v = Random::Range(-2.0f, 6.0f);
        ASSERT_GE(v, -2.0f);
        ASSERT_LE(v, 6.0f);
        lowest = v < lowest ? v : lowest;
        highest = v > highest ? v : highest;
        sum += v;
    }
    // In a range 8 wide, about 12 of the 100000 draws fall within 0.001 of each end.
    EXPECT_LT(lowest, -1.999f);
    EXPECT_GT(highest, 5.999f);
    EXPECT_NEAR(sum / draws, 2.0, 0.05);

    for (int i = 0; i < 1000; ++i) {
        const float value = Random::Value();
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
        // The bounds are only two float steps apart, so rounding must not carry a draw past either
        // end.
        const float tiny = Random::Range(1.0f, 1.0000002f);
        ASSERT_GE(tiny, 1.0f);
        ASSERT_LE(tiny, 1.0000002f);
        // Reversed float bounds still draw between the two, unlike reversed integer bounds.
        const float reversed = Random::Range(4.0f, 3.0f);
        ASSERT_GE(reversed, 3.0f);
        ASSERT_LE(reversed, 4.0f);
    }
    EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
}

}  // namespace
