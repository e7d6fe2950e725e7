#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/core/GapSort.h"

namespace {

// Lists of every length up to past the first few gaps, in orders a sort finds hard: it must give
// what the standard sort gives.
TEST(GapSort, GivesTheStandardSortsOrder) {
    std::mt19937 random(3);
    for (int size = 0; size <= 130; ++size) {
        std::vector<int> ascending(size);
        for (int i = 0; i < size; ++i) ascending[i] = i * 7 - 40;
        std::vector<int> shuffled = ascending;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        std::vector<int> descending(ascending.rbegin(), ascending.rend());
        for (std::vector<int> list : {ascending, descending, shuffled}) {
            platform::GapSort(list, [](int a, int b) { return a < b; });
            EXPECT_EQ(list, ascending) << "size " << size;
        }
    }
}

}  // namespace
