#pragma once

// A sort for short lists in an order with no ties: a gapped insertion sort, a few lines of code
// wherever it is used (the browser page carries every copy of a sort), and quick for the few
// dozen items of a ray's hits or the world's moving objects. With no ties, it gives what any
// sort gives.

#include <cstddef>
#include <utility>
#include <vector>

namespace platform {

template <typename T, typename Before>
void GapSort(std::vector<T>& items, Before before) {
    size_t gap = 1;
    while (gap < items.size() / 3) gap = gap * 3 + 1;
    for (; gap > 0; gap /= 3)
        for (size_t i = gap; i < items.size(); ++i) {
            T item = std::move(items[i]);
            size_t j = i;
            for (; j >= gap && before(item, items[j - gap]); j -= gap)
                items[j] = std::move(items[j - gap]);
            items[j] = std::move(item);
        }
}

}  // namespace platform
