// The collision tree against brute force: random inserts, moves and removals
// keep a valid tree whose box and segment searches find exactly the
// overlapping entries; and the stated split and collapse cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "world/collision_tree.h"

namespace {

// Entries are stand-in pointers; the tree never dereferences its data.
CInstance* Data(intptr_t k) { return reinterpret_cast<CInstance*>(k * 16 + 16); }

bool Collect(CInstance* data, void* context)
{
    static_cast<std::set<CInstance*>*>(context)->insert(data);
    return true;
}

RTreeRect RandomRect(std::mt19937& rng, int32_t extent)
{
    std::uniform_int_distribution<int32_t> pos(-extent, extent), size(0, 40);
    int32_t x = pos(rng), y = pos(rng);
    return {x, y, x + size(rng), y + size(rng)};
}

// Whether the segment meets the closed rectangle, exactly: an end point
// inside, or the segment crossing or touching one of the four edges
// (integer orientation tests).
int64_t Cross(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t cx, int64_t cy)
{
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

bool OnSegment(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t px, int64_t py)
{
    return std::min(ax, bx) <= px && px <= std::max(ax, bx) && std::min(ay, by) <= py && py <= std::max(ay, by);
}

bool SegmentsMeet(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t cx, int64_t cy, int64_t dx, int64_t dy)
{
    int64_t d1 = Cross(cx, cy, dx, dy, ax, ay), d2 = Cross(cx, cy, dx, dy, bx, by);
    int64_t d3 = Cross(ax, ay, bx, by, cx, cy), d4 = Cross(ax, ay, bx, by, dx, dy);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    return (d1 == 0 && OnSegment(cx, cy, dx, dy, ax, ay)) || (d2 == 0 && OnSegment(cx, cy, dx, dy, bx, by)) ||
           (d3 == 0 && OnSegment(ax, ay, bx, by, cx, cy)) || (d4 == 0 && OnSegment(ax, ay, bx, by, dx, dy));
}

bool SegmentMeetsExact(const RTreeRect& r, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    auto inside = [&](int32_t x, int32_t y) { return x >= r.minx && x <= r.maxx && y >= r.miny && y <= r.maxy; };
    if (inside(x1, y1) || inside(x2, y2))
        return true;
    const int64_t c[4][2] = {{r.minx, r.miny}, {r.maxx, r.miny}, {r.maxx, r.maxy}, {r.minx, r.maxy}};
    for (int i = 0; i < 4; ++i)
        if (SegmentsMeet(x1, y1, x2, y2, c[i][0], c[i][1], c[(i + 1) % 4][0], c[(i + 1) % 4][1]))
            return true;
    return false;
}

TEST(CollisionTree, SearchesMatchBruteForceThroughInsertsMovesAndRemovals)
{
    std::mt19937 rng(2101988);
    RTree tree;
    std::vector<RTreeRect> rects;
    std::vector<bool> present;
    for (int round = 0; round < 3000; ++round) {
        int op = static_cast<int>(rng() % 10);
        if (op < 5 || rects.empty()) {
            rects.push_back(RandomRect(rng, 500));
            present.push_back(true);
            tree.Insert(rects.back(), Data(static_cast<intptr_t>(rects.size() - 1)));
        } else {
            size_t k = rng() % rects.size();
            if (!present[k])
                continue;
            ASSERT_TRUE(tree.RemoveData(rects[k], Data(static_cast<intptr_t>(k)), true));
            if (op < 8) {  // a move: out under the old rectangle, in with the new one
                rects[k] = RandomRect(rng, 500);
                tree.Insert(rects[k], Data(static_cast<intptr_t>(k)));
            } else {
                present[k] = false;
            }
        }
        if (round % 100 != 0)
            continue;
        ASSERT_TRUE(tree.Validate()) << "round " << round;
        RTreeRect box = RandomRect(rng, 500);
        box.maxx += 100;
        box.maxy += 100;
        std::set<CInstance*> found, expected;
        int32_t met = tree.QueryBox(box, Collect, &found);
        for (size_t k = 0; k < rects.size(); ++k)
            if (present[k] && RTree::Overlap(box, rects[k]))
                expected.insert(Data(static_cast<intptr_t>(k)));
        EXPECT_EQ(found, expected) << "round " << round;
        EXPECT_EQ(met, static_cast<int32_t>(expected.size()));
        EXPECT_EQ(tree.Count(), static_cast<int32_t>(std::count(present.begin(), present.end(), true)));
    }
}

bool CollectInOrder(CInstance* data, void* context)
{
    static_cast<std::vector<CInstance*>*>(context)->push_back(data);
    return true;
}

// Removal by handle walks up from the entry's leaf instead of searching from
// the root; it must leave exactly the tree the search leaves, so that every
// later search meets entries (and the collision phase pairs) in the same
// order. Two trees get the same crowded random moves, removals and
// unchanged-box updates, one removing by rectangle search, the other by
// handle (and sometimes by search, which must keep the handles right).
TEST(CollisionTree, RemovalByHandleLeavesTheTreeTheSearchLeaves)
{
    std::mt19937 rng(4180);
    RTree bySearch, byHandle;
    std::vector<RTreeRect> rects;
    std::vector<uint32_t> handles;
    std::vector<bool> present;
    const RTreeRect everything{-1000, -1000, 1000, 1000};
    for (int round = 0; round < 4000; ++round) {
        const int op = static_cast<int>(rng() % 10);
        if (op < 4 || rects.empty()) {
            rects.push_back(RandomRect(rng, 120));
            present.push_back(true);
            CInstance* data = Data(static_cast<intptr_t>(rects.size() - 1));
            bySearch.Insert(rects.back(), data);
            handles.push_back(byHandle.Insert(rects.back(), data));
        } else {
            const size_t k = rng() % rects.size();
            if (!present[k])
                continue;
            CInstance* data = Data(static_cast<intptr_t>(k));
            ASSERT_TRUE(bySearch.RemoveData(rects[k], data, true));
            if (op == 4)
                ASSERT_TRUE(byHandle.RemoveData(rects[k], data, true));
            else
                ASSERT_TRUE(byHandle.RemoveEntry(handles[k], data)) << "round " << round;
            // A removed entry's handle no longer removes anything.
            EXPECT_FALSE(byHandle.RemoveEntry(handles[k], data));
            if (op < 9) {  // a move, or a box update that left the box as it was
                if (op < 7)
                    rects[k] = RandomRect(rng, 120);
                bySearch.Insert(rects[k], data);
                handles[k] = byHandle.Insert(rects[k], data);
            } else {
                present[k] = false;
            }
        }
        std::vector<CInstance*> a, b;
        bySearch.QueryBox(everything, CollectInOrder, &a);
        byHandle.QueryBox(everything, CollectInOrder, &b);
        ASSERT_EQ(a, b) << "round " << round;
        if (round % 50 != 0)
            continue;
        ASSERT_TRUE(byHandle.Validate()) << "round " << round;
        ASSERT_EQ(byHandle.Height(), bySearch.Height());
        RTreeRect box = RandomRect(rng, 120);
        a.clear();
        b.clear();
        bySearch.QueryBox(box, CollectInOrder, &a);
        byHandle.QueryBox(box, CollectInOrder, &b);
        EXPECT_EQ(a, b) << "round " << round;
    }
    EXPECT_GE(byHandle.Height(), 3);  // deep enough for removals to reinsert whole nodes
    // A handle of another entry, or one never given, removes nothing.
    for (size_t k = 0; k < rects.size(); ++k)
        if (present[k]) {
            EXPECT_FALSE(byHandle.RemoveEntry(handles[k], Data(100000)));
            EXPECT_FALSE(byHandle.RemoveEntry(UINT32_MAX, Data(static_cast<intptr_t>(k))));
            break;
        }
}

TEST(CollisionTree, SegmentSearchMatchesAnExactSegmentTest)
{
    std::mt19937 rng(7);
    RTree tree;
    std::vector<RTreeRect> rects;
    for (int k = 0; k < 300; ++k) {
        rects.push_back(RandomRect(rng, 300));
        tree.Insert(rects.back(), Data(k));
    }
    for (int q = 0; q < 40; ++q) {
        std::uniform_int_distribution<int32_t> pos(-350, 350);
        int32_t x1 = pos(rng), y1 = pos(rng), x2 = pos(rng), y2 = pos(rng);
        if (q == 0)
            x2 = x1;  // vertical
        if (q == 1)
            y2 = y1;  // horizontal
        std::set<CInstance*> found, expected;
        tree.QuerySegment(x1, y1, x2, y2, Collect, &found);
        for (size_t k = 0; k < rects.size(); ++k)
            if (SegmentMeetsExact(rects[k], x1, y1, x2, y2))
                expected.insert(Data(static_cast<intptr_t>(k)));
        EXPECT_EQ(found, expected) << x1 << "," << y1 << " - " << x2 << "," << y2;
    }
}

TEST(CollisionTree, SplitsAddLevelsAndCollapsedRootsShrinkThem)
{
    RTree tree;
    for (int k = 0; k < 6; ++k)
        tree.Insert({k * 10, 0, k * 10 + 5, 5}, Data(k));
    EXPECT_EQ(tree.Height(), 0);
    tree.Insert({60, 0, 65, 5}, Data(6));  // a full leaf splits: a new root one level up
    EXPECT_EQ(tree.Height(), 1);
    EXPECT_TRUE(tree.Validate());
    EXPECT_EQ(tree.Count(), 7);
    // Removing down to one leaf's worth collapses the root back to a leaf.
    for (int k = 0; k < 5; ++k)
        EXPECT_TRUE(tree.RemoveData({k * 10, 0, k * 10 + 5, 5}, Data(k), true));
    EXPECT_TRUE(tree.Validate());
    EXPECT_EQ(tree.Height(), 0);
    EXPECT_EQ(tree.Count(), 2);
    // An entry not in the tree is not found, under any rectangle.
    EXPECT_FALSE(tree.RemoveData({0, 0, 5, 5}, Data(99), true));
    // A stale rectangle still finds the entry through the retry.
    EXPECT_TRUE(tree.RemoveData({1000, 1000, 1001, 1001}, Data(5), true));
    EXPECT_EQ(tree.Count(), 1);
}

TEST(CollisionTree, VisitorCanEndTheSearch)
{
    RTree tree;
    for (int k = 0; k < 50; ++k)
        tree.Insert({0, 0, 10, 10}, Data(k));
    int seen = 0;
    tree.QueryBox({5, 5, 5, 5}, [](CInstance*, void* c) { return ++*static_cast<int*>(c) < 3; }, &seen);
    EXPECT_EQ(seen, 3);
}

}  // namespace
