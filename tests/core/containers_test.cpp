// Container templates: hash table, growable arrays, lists, string list.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/containers/carray.h"
#include "core/containers/hash.h"
#include "core/containers/list.h"
#include "core/containers/string_list.h"
#include "core/memory_manager.h"

namespace {

// Running total of Tracked destructor calls. Tests set it to zero first and then compare totals,
// so each expected number includes the earlier ones.
int s_destroyed = 0;
struct Tracked {
    explicit Tracked(int v) : value(v) {}
    virtual ~Tracked() { s_destroyed++; }
    int value;
};

// Collects the values in iterator order. The loop stops at the first null pointer, so it suits
// only tables without null elements.
std::vector<int> Walk(const Hash<int>& table)
{
    std::vector<int> seen;
    HashIterator<int> it(&table);
    for (int* p = it.Current(); p != nullptr; p = it.Next())
        seen.push_back(*p);
    return seen;
}

}  // namespace

TEST(ContainersHash, DuplicatesKeepBothAndActOnEarlierFirst)
{
    Hash<int> table(8);
    int first = 1, second = 2;
    table.Insert(42, &first);
    table.Insert(42, &second);
    EXPECT_EQ(table.Count(), 2);
    EXPECT_EQ(table.Find(42), &first);
    // Remove takes one entry per call, the oldest first, so the second element becomes visible and
    // a third call finds nothing.
    EXPECT_TRUE(table.Remove(42));
    EXPECT_EQ(table.Find(42), &second);
    EXPECT_TRUE(table.Remove(42));
    EXPECT_FALSE(table.Remove(42));
    EXPECT_EQ(table.Find(42), nullptr);
    EXPECT_EQ(table.Count(), 0);
}

TEST(ContainersHash, SharedBucketStillTellsHashesApart)
{
    Hash<int> table(4);
    int a = 1, b = 2, c = 3;
    table.Insert(1, &a);
    // With four buckets the hashes 1, 5 and 401 all leave remainder 1 and share a chain. So does
    // 9, which was never inserted, so a lookup has to compare the full hash and not just the
    // bucket.
    table.Insert(1 + 4, &b);
    table.Insert(1 + 400, &c);
    EXPECT_EQ(table.Find(5), &b);
    EXPECT_EQ(table.Find(401), &c);
    EXPECT_EQ(table.Find(9), nullptr);
    // Removing from the middle keeps the chain linked both ways.
    EXPECT_TRUE(table.Remove(5));
    EXPECT_EQ(Walk(table), (std::vector<int>{1, 3}));
    // The walk checks the forward links; this checks that the bucket's tail is still right.
    EXPECT_EQ(table.Bucket(1).last->element, &c);
    // Negative hashes stay in bounds.
    int d = 4;
    // In C++ -7 % 4 is -3, so a plain remainder would index before the first bucket.
    table.Insert(-7, &d);
    EXPECT_EQ(table.Find(-7), &d);
}

TEST(ContainersHash, IterationByBucketThenInsertionOrder)
{
    Hash<int> table(4);
    int values[] = {10, 11, 12, 13, 14};
    table.Insert(3, &values[0]);
    table.Insert(0, &values[1]);
    table.Insert(2, &values[2]);
    table.Insert(4, &values[3]);
    table.Insert(7, &values[4]);
    // Hashes 0 and 4 fall in bucket 0 (11, 13), 2 in bucket 2 (12), and 3 and 7 in bucket 3 (10,
    // 14).
    EXPECT_EQ(Walk(table), (std::vector<int>{11, 13, 12, 10, 14}));

    Hash<int> empty(16);
    HashIterator<int> it(&empty);
    EXPECT_EQ(it.Current(), nullptr);
    // -1 means the iterator stands on no bucket; Next may be called again at the end and keeps
    // returning null.
    EXPECT_EQ(it.BucketIndex(), -1);
    EXPECT_EQ(it.Next(), nullptr);
    EXPECT_EQ(it.Next(), nullptr);

    Hash<int> single(1);
    single.Insert(99, &values[0]);
    single.Insert(-1, &values[1]);
    EXPECT_EQ(Walk(single), (std::vector<int>{10, 11}));
}

TEST(ContainersHash, DisposalKinds)
{
    s_destroyed = 0;
    {
        Hash<Tracked> table(8);
        table.Insert(1, new Tracked(1));
        table.Insert(2, nullptr);
        // The object is built inside a memory manager block, so ending it takes two steps, the
        // destructor and then freeing the block. That is what HASH_DESTROY_FREE is for, where
        // HASH_DELETE would use delete.
        auto* inPlace = static_cast<Tracked*>(MemoryManager_Alloc(sizeof(Tracked), __FILE__, __LINE__, true));
        new (inPlace) Tracked(3);
        table.Insert(3, inPlace);
        Tracked kept(4);
        table.Insert(4, &kept);
        EXPECT_TRUE(table.Remove(3, HASH_DESTROY_FREE));
        EXPECT_EQ(s_destroyed, 1);
        // This element is a local variable, so it has to leave the table before Clear deletes what
        // remains.
        EXPECT_TRUE(table.Remove(4, HASH_KEEP));
        EXPECT_EQ(s_destroyed, 1);
        table.Clear(HASH_DELETE);  // the null element is skipped
        EXPECT_EQ(s_destroyed, 2);
        EXPECT_EQ(table.Count(), 0);
        table.Insert(5, new Tracked(5));
        table.Destroy(HASH_DELETE);
        EXPECT_EQ(s_destroyed, 3);
    }
    EXPECT_EQ(s_destroyed, 4);  // `kept` left its scope

    // Raw bytes have no destructor to run, so HASH_FREE only gives the block back, seen as one
    // live block fewer.
    Hash<char> blocks(2);
    blocks.Insert(1, static_cast<char*>(MemoryManager_Alloc(300, __FILE__, __LINE__, false)));
    MemoryManagerStats before = MemoryManager_GetStats();
    blocks.Clear(HASH_FREE);
    EXPECT_EQ(MemoryManager_GetStats().liveBlocks, before.liveBlocks - 1);
}

TEST(ContainersArray, ClassArrayOwnsItsElements)
{
    s_destroyed = 0;
    cARRAY_CLASS<Tracked> array;
    array.SetLength(3);
    EXPECT_EQ(array.Get(0), nullptr);
    EXPECT_EQ(array.Get(3), nullptr);
    EXPECT_EQ(array.Get(-1), nullptr);
    array.Set(0, new Tracked(0));
    array.Set(2, new Tracked(2));
    // Inserting moves the later slots up by one: the empty slot 1 becomes slot 2, and the element
    // from slot 2 ends up in slot 3.
    array.Insert(1, new Tracked(1));
    ASSERT_EQ(array.Length(), 4);
    EXPECT_EQ(array.Get(1)->value, 1);
    EXPECT_EQ(array.Get(3)->value, 2);
    array.SetLength(4);  // unchanged length: nothing happens
    EXPECT_EQ(s_destroyed, 0);
    // An element destroyed elsewhere is detached first, never touched again.
    delete array.Detach(0);
    EXPECT_EQ(s_destroyed, 1);
    array.SetLength(0);
    // Slot 0 was detached and slot 2 is empty, so shrinking to zero destroys the remaining two: 1
    // + 2 = 3.
    EXPECT_EQ(s_destroyed, 3);
    EXPECT_EQ(array.Length(), 0);
    EXPECT_EQ(array.Items(), nullptr);
    array.SetLength(0);  // empty: nothing to do

    cARRAY_CLASS<Tracked> nulls;
    nulls.SetLength(5);
    nulls.SetLength(0);
    EXPECT_EQ(s_destroyed, 3);
}

TEST(ContainersArray, ShrinkingClearsCutOffSlots)
{
    // This array does not own its elements, so it can hold addresses of local variables.
    cARRAY_CLASS_NO_DELETE<int> array;
    int a = 1, b = 2;
    array.SetLength(2);
    array.Set(0, &a);
    array.Set(1, &b);
    array.SetLength(1);
    array.SetLength(2);
    EXPECT_EQ(array.Get(0), &a);
    // Slot 1 must come back empty; the old address of b must not reappear when the array grows
    // again.
    EXPECT_EQ(array.Get(1), nullptr);
    array.SetLength(0);
    EXPECT_EQ(array.Items(), nullptr);
}

TEST(ContainersArray, AddReusesFirstEmptySlotThenGrowsByStep)
{
    s_destroyed = 0;
    cARRAY_CLASS<Tracked> array(4);
    std::vector<int> slots;
    for (int i = 0; i < 5; i++) slots.push_back(array.Add(new Tracked(i)));
    EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3, 4}));
    // The step is 4: the first Add grows the array from 0 to 4, and the fifth finds it full and
    // grows it to 8.
    EXPECT_EQ(array.Length(), 8);
    delete array.Detach(1);
    // Detaching left slot 1 empty, and the search starts from the front, so it is reused before
    // slot 5.
    EXPECT_EQ(array.Add(new Tracked(9)), 1);
    EXPECT_EQ(array.Add(new Tracked(10)), 5);
    array.SetLength(0);
    EXPECT_EQ(s_destroyed, 7);  // six held plus the one detached
}

TEST(ContainersArray, MemoryArrayFreesOnlyTrackedBlocks)
{
    static char notABlock[4];
    cARRAY_MEMORY array;
    array.SetLength(3);
    array.Set(0, MemoryManager_Alloc(500, __FILE__, __LINE__, false));
    array.Set(1, notABlock);
    void* small = MemoryManager_Alloc(16, __FILE__, __LINE__, false);  // pool block: not tracked
    array.Set(2, small);
    MemoryManagerStats before = MemoryManager_GetStats();
    array.SetLength(0);
    // Of the three pointers only the 500-byte block is released. The static buffer never came from
    // the manager, and the 16-byte block is left alone, so the test frees it itself.
    EXPECT_EQ(MemoryManager_GetStats().liveBlocks, before.liveBlocks - 1);
    MemoryManager_Free(small);
}

TEST(ContainersArray, StructureArrayGrowsZeroFilled)
{
    struct Pair {
        int32_t a, b;
    };
    cARRAY_STRUCTURE<Pair> array;
    array.SetLength(2);
    array[1] = {3, 4};
    array.SetLength(50);
    EXPECT_EQ(array[1].b, 4);
    EXPECT_EQ(array[49].a, 0);
    array.SetLength(1);
    array.SetLength(2);
    // The 3 stored here earlier must not return: a slot that is cut off and grown again reads as
    // zero.
    EXPECT_EQ(array[1].a, 0);
    array.SetLength(0);
    EXPECT_EQ(array.Items(), nullptr);
}

TEST(ContainersList, AddUniqueRefusesDuplicatesAndDoublesWhenFull)
{
    List<int> list;
    EXPECT_EQ(list.Capacity(), 32);
    // Sized up front so that the element addresses, which the list compares, stay fixed and
    // distinct.
    std::vector<int> values(33);
    for (int i = 0; i < 32; i++) EXPECT_EQ(list.AddUnique(&values[i]), i);
    EXPECT_EQ(list.Count(), 32);
    // Full: the capacity doubles even though the pointer is already present.
    EXPECT_EQ(list.AddUnique(&values[5]), 5);
    EXPECT_EQ(list.Capacity(), 64);
    EXPECT_EQ(list.Count(), 32);
    EXPECT_EQ(list.AddUnique(&values[32]), 32);
    list.Reset();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 64);
    // Reset keeps the storage but forgets the entries: values[7] was at index 7 before and is now
    // added afresh at 0.
    EXPECT_EQ(list.AddUnique(&values[7]), 0);
}

TEST(ContainersList, LinkedListRemovesNodeNearestHead)
{
    s_destroyed = 0;
    SLinkedList<Tracked> list;
    auto* shared = new Tracked(1);
    auto* other = new Tracked(2);
    list.Add(shared);
    list.Add(other);
    list.Add(shared);
    // The object is in the list twice, so the first removal must not delete it. The node nearest
    // the head goes, leaving other and then shared; only the last removal passes SLIST_DELETE.
    EXPECT_TRUE(list.Remove(shared));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.First()->value, other);
    EXPECT_EQ(list.Last()->value, shared);
    EXPECT_EQ(list.Last()->prev->value, other);
    EXPECT_TRUE(list.Remove(other, SLIST_DELETE));
    EXPECT_EQ(s_destroyed, 1);
    EXPECT_EQ(list.First(), list.Last());
    EXPECT_FALSE(list.Remove(other));
    EXPECT_TRUE(list.Remove(shared, SLIST_DELETE));
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Last(), nullptr);
    EXPECT_EQ(s_destroyed, 2);
}

TEST(ContainersList, StringListOwnsNodesAndText)
{
    // Taken before the list exists, so the later counts show that both Clear and the destructor
    // return every block counted since.
    MemoryManagerStats before = MemoryManager_GetStats();
    {
        TStringList lines;
        char* text = static_cast<char*>(MemoryManager_Alloc(600, __FILE__, __LINE__, true));
        // Three strings with their terminators take 4 + 4 + 6 = 14 bytes, so they start at offsets
        // 0, 4 and 8.
        std::memcpy(text, "one\0two\0three", 14);
        // Hands the block to the list, which frees it in Clear or in its destructor; the test must
        // not free it as well.
        lines.SetText(text);
        lines.Add(text);
        lines.Add(text + 4);
        lines.Add(text + 8);
        ASSERT_EQ(lines.Count(), 3);
        EXPECT_STREQ(lines.First()->value, "one");
        EXPECT_STREQ(lines.First()->next->next->value, "three");
        EXPECT_EQ(lines.First()->next->next->next, nullptr);
        lines.Clear();
        EXPECT_EQ(lines.Count(), 0);
        EXPECT_EQ(lines.Text(), nullptr);
        EXPECT_EQ(MemoryManager_GetStats().liveBlocks, before.liveBlocks);
        // Left filled: the destructor releases it.
        lines.SetText(static_cast<char*>(MemoryManager_Alloc(700, __FILE__, __LINE__, true)));
        lines.Add(lines.Text());
    }
    EXPECT_EQ(MemoryManager_GetStats().liveBlocks, before.liveBlocks);
}
