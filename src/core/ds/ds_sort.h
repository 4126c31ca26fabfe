// A stable merge sort that stays in bounds whatever the comparison answers
// (the value comparison is not a strict order across kinds).
#pragma once

#include <cstddef>
#include <cstring>
#include <vector>

/// Sorts `items[0..count)` stably; `before(x, y)` true puts x ahead of an
/// earlier y. Elements move as raw bytes (T must be trivially copyable).
template <typename T, typename Before>
void Ds_StableSort(T* items, size_t count, Before before)
{
    if (count < 2)
        return;
    std::vector<T> scratch(count);
    T* src = items;
    T* dst = scratch.data();
    // Bottom-up: runs of width 1, 2, 4... merged alternately between buffers.
    for (size_t width = 1; width < count; width *= 2) {
        for (size_t lo = 0; lo < count; lo += 2 * width) {
            size_t mid = lo + width < count ? lo + width : count;
            size_t hi = lo + 2 * width < count ? lo + 2 * width : count;
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) {
                if (before(src[j], src[i]))
                    std::memcpy(static_cast<void*>(&dst[k++]), &src[j++], sizeof(T));
                else
                    std::memcpy(static_cast<void*>(&dst[k++]), &src[i++], sizeof(T));
            }
            while (i < mid)
                std::memcpy(static_cast<void*>(&dst[k++]), &src[i++], sizeof(T));
            while (j < hi)
                std::memcpy(static_cast<void*>(&dst[k++]), &src[j++], sizeof(T));
        }
        T* t = src;
        src = dst;
        dst = t;
    }
    if (src != items)
        std::memcpy(static_cast<void*>(items), src, count * sizeof(T));
}
