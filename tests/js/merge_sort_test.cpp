#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "js/js_merge_sort.h"

namespace {

// A key and the position it started at (the order stability keeps).
struct Item {
    int key;
    int origin;
};

std::vector<Item> Items(const std::vector<int>& keys)
{
    std::vector<Item> items;
    for (size_t i = 0; i < keys.size(); ++i)
        items.push_back({keys[i], static_cast<int>(i)});
    return items;
}

// Sorts by key, counting the comparisons.
int64_t SortByKey(std::vector<Item>* items)
{
    int64_t calls = 0;
    std::vector<Item> temp;
    auto compare = [&calls](const Item& a, const Item& b) {
        ++calls;
        return a.key < b.key ? -1 : a.key > b.key ? 1 : 0;
    };
    MergeSort<Item, decltype(compare)>(items, &temp, compare).Run();
    return calls;
}

void ExpectSortedAndStable(const std::vector<Item>& items, size_t size)
{
    ASSERT_EQ(items.size(), size);
    for (size_t i = 1; i < items.size(); ++i) {
        ASSERT_LE(items[i - 1].key, items[i].key) << "at " << i;
        if (items[i - 1].key == items[i].key) {
            ASSERT_LT(items[i - 1].origin, items[i].origin) << "at " << i;
        }
    }
}

// Sizes around the run lengths and merge boundaries, keys of a few values
// (long stretches of equal keys, galloping) and of many, rising runs,
// falling runs with equal neighbours (which must not be reversed): every
// result is in order and equal keys keep their order.
TEST(MergeSort, SortsEveryShapeInOrderAndKeepsEqualKeysInOrder)
{
    std::mt19937 random(7);
    for (int n : {0, 1, 2, 3, 31, 32, 33, 63, 64, 65, 127, 128, 129, 500, 1000, 4099}) {
        for (int variety : {1, 2, 10, 1000000}) {
            std::vector<int> keys(static_cast<size_t>(n));
            for (int& k : keys)
                k = static_cast<int>(random() % static_cast<unsigned>(variety));
            std::vector<int> rising = keys, falling = keys, sawtooth(keys.size());
            std::sort(rising.begin(), rising.end());
            std::sort(falling.begin(), falling.end(), [](int a, int b) { return a > b; });
            for (int i = 0; i < n; ++i)
                sawtooth[static_cast<size_t>(i)] = (i * 7) % 97 + (i / 300) % 3 * (variety % 5);
            for (const std::vector<int>* shape : {&keys, &rising, &falling, &sawtooth}) {
                std::vector<Item> items = Items(*shape);
                SortByKey(&items);
                ExpectSortedAndStable(items, shape->size());
            }
        }
    }
}

// Input made of runs costs one comparison per element to find them:
// sorted, strictly falling and all-equal input n - 1, rising then falling
// about 2n; random input no more than n log2 n.
TEST(MergeSort, RunsCostAboutOneComparisonPerElement)
{
    const int n = 10000;
    std::vector<int> sorted(n), falling(n), equal(n, 3), organ(n), random(n);
    std::mt19937 gen(11);
    for (int i = 0; i < n; ++i) {
        sorted[static_cast<size_t>(i)] = i;
        falling[static_cast<size_t>(i)] = n - i;
        organ[static_cast<size_t>(i)] = std::min(i, n - i);
        random[static_cast<size_t>(i)] = static_cast<int>(gen() % 1000000);
    }
    for (const std::vector<int>* shape : {&sorted, &falling, &equal}) {
        std::vector<Item> items = Items(*shape);
        EXPECT_EQ(SortByKey(&items), n - 1);
    }
    std::vector<Item> items = Items(organ);
    EXPECT_LE(SortByKey(&items), 2 * n);
    items = Items(random);
    EXPECT_LE(SortByKey(&items), static_cast<int64_t>(n * 14));  // log2(10000) is 13.3
    ExpectSortedAndStable(items, random.size());
}

// A comparator that answers at random, always the same or by its own
// count leaves the order unspecified, but every element is still there
// exactly once (and, under the sanitizers, no index left the vectors).
TEST(MergeSort, InconsistentComparatorsKeepEveryElementOnce)
{
    std::mt19937 random(3);
    for (int n : {2, 5, 33, 64, 65, 300, 2000, 5003}) {
        for (int kind = 0; kind < 5; ++kind) {
            std::vector<int> values(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                values[static_cast<size_t>(i)] = kind == 4 ? i % 7 : i;
            std::shuffle(values.begin(), values.end(), random);
            std::vector<int> sorted = values, temp;
            int64_t calls = 0;
            auto compare = [&](int a, int b) {
                ++calls;
                switch (kind) {
                case 0: return static_cast<int>(random() % 3) - 1;
                case 1: return -1;
                case 2: return 1;
                case 3: return calls % 5 == 0 ? 1 : -1;
                default: return (calls / 40) % 2 == 0 ? a - b : b - a;  // flips between orders
                }
            };
            MergeSort<int, decltype(compare)>(&sorted, &temp, compare).Run();
            std::vector<int> a = values, b = sorted;
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            EXPECT_EQ(a, b) << "n " << n << " kind " << kind;
        }
    }
}

}  // namespace
