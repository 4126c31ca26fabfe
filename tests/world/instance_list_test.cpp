// An object's instance list: order kept through removals and packing, first
// occurrence removed, and a walk by slot that neither skips nor repeats.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "world/instance_list.h"

namespace {

// Distinct addresses stand in for instances; the list never looks inside.
std::vector<CInstance*> Fakes(size_t n)
{
    static std::vector<char> storage(100000);
    std::vector<CInstance*> out;
    for (size_t i = 0; i < n; ++i)
        out.push_back(reinterpret_cast<CInstance*>(&storage[i]));
    return out;
}

TEST(InstanceList, RemovalFromTheMiddleKeepsTheOrder)
{
    std::vector<CInstance*> f = Fakes(5);
    CInstanceList list;
    for (CInstance* i : f)
        list.Append(i);
    EXPECT_TRUE(list.Remove(f[2]));
    EXPECT_FALSE(list.Remove(f[2]));  // absence is not an error
    EXPECT_EQ(list.Instances(), (std::vector<CInstance*>{f[0], f[1], f[3], f[4]}));
    EXPECT_EQ(list.size(), 4u);
    list.Append(f[2]);
    EXPECT_EQ(list.Instances(), (std::vector<CInstance*>{f[0], f[1], f[3], f[4], f[2]}));
    list.Clear();
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(list.Instances().empty());
}

TEST(InstanceList, AnInstanceListedTwiceLosesItsFirstOccurrenceFirst)
{
    std::vector<CInstance*> f = Fakes(3);
    CInstanceList list;
    for (CInstance* i : {f[0], f[1], f[0], f[2], f[0]})
        list.Append(i);
    list.Remove(f[0]);
    EXPECT_EQ(list.Instances(), (std::vector<CInstance*>{f[1], f[0], f[2], f[0]}));
    list.Remove(f[0]);
    EXPECT_EQ(list.Instances(), (std::vector<CInstance*>{f[1], f[2], f[0]}));
    list.Remove(f[0]);
    EXPECT_EQ(list.Instances(), (std::vector<CInstance*>{f[1], f[2]}));
    EXPECT_FALSE(list.Remove(f[0]));
}

TEST(InstanceList, PackingKeepsOrderAndPositions)
{
    // Enough removals to pack several times, with duplicates among them.
    std::vector<CInstance*> f = Fakes(3000);
    CInstanceList list;
    std::vector<CInstance*> model;
    for (CInstance* i : f) {
        list.Append(i);
        model.push_back(i);
    }
    for (size_t k = 0; k < 3000; k += 7) {
        list.Append(f[k]);
        model.push_back(f[k]);
    }
    for (size_t k = 0; k < 3000; k += 3) {
        ASSERT_TRUE(list.Remove(f[k]));
        model.erase(std::find(model.begin(), model.end(), f[k]));
    }
    ASSERT_EQ(list.Instances(), model);
    ASSERT_LE(list.SlotCount(), 2 * list.size() + 64);  // the empty slots were packed away
    for (size_t k = 0; k < 3000; k += 7) {
        ASSERT_TRUE(list.Remove(f[k]));
        model.erase(std::find(model.begin(), model.end(), f[k]));
    }
    EXPECT_EQ(list.Instances(), model);
    EXPECT_EQ(list.size(), model.size());
}

TEST(InstanceList, AWalkBySlotSeesEveryInstanceOnceWhileTheCurrentOneLeaves)
{
    std::vector<CInstance*> f = Fakes(6);
    CInstanceList list;
    for (size_t k = 0; k < 4; ++k)
        list.Append(f[k]);
    std::vector<CInstance*> seen;
    for (size_t k = 0; k < list.SlotCount(); ++k) {
        CInstance* at = list.Slot(k);
        if (at == nullptr)
            continue;
        seen.push_back(at);
        list.Remove(at);
        if (k == 1)
            list.Append(f[4]);  // appended during the walk: seen at the end
    }
    EXPECT_EQ(seen, (std::vector<CInstance*>{f[0], f[1], f[2], f[3], f[4]}));
    EXPECT_TRUE(list.empty());
}

}  // namespace
