// CDS_List: growth steps, positional edits, search, the stable sort against a
// reference insertion sort, shuffle, and clearing of nested containers.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/ds/ds_compare.h"
#include "core/ds/ds_list.h"
#include "core/ds/ds_map.h"
#include "core/random.h"
#include "ds_test_support.h"

namespace {

class DsList : public DsTest {};

// Reads val from every item whatever its kind, so it suits lists of reals, including the zeros
// that Set fills in.
std::vector<double> Reals(const CDS_List& l)
{
    std::vector<double> out;
    for (int32_t i = 0; i < l.Count(); ++i)
        out.push_back(l.GetItem(i)->val);
    return out;
}

TEST_F(DsList, GrowsBySixteenThenByAnEighth)
{
    CDS_List l;
    RValue v = RValue_Real(1);
    std::vector<int32_t> capacities;
    // The eighth is rounded down: 162 / 8 is 20, giving 182, then 182 / 8 is 22, giving 204. The
    // 290th add finds 289 slots full and grows to 325, so 300 adds are enough to see the last
    // step.
    for (int i = 0; i < 300; ++i) {
        int32_t before = l.Capacity();
        l.Add(&v);
        if (l.Capacity() != before)
            capacities.push_back(l.Capacity());
    }
    // 16 steps of 16 up to 128, then 128 + 16 = 144, 144 + 18 = 162, ...
    std::vector<int32_t> want = {16, 32, 48, 64, 80, 96, 112, 128, 144, 162, 182, 204, 229, 257, 289, 325};
    EXPECT_EQ(capacities, want);
}

TEST_F(DsList, InsertSetAndDeleteFollowThePositionRules)
{
    CDS_List l;
    RValue a = RValue_Real(1), b = RValue_Real(2), c = RValue_Real(3);
    l.Insert(0, &a);                // append at count
    l.Insert(2, &b);                // count + 1: nothing
    l.Insert(0, &b);                // front
    EXPECT_EQ(Reals(l), (std::vector<double>{2, 1}));
    // Setting past the end extends the list: with two items, index 5 fills 2 to 4 with real 0 and
    // makes the count 6. A negative index is refused.
    EXPECT_TRUE(l.Set(5, &c, nullptr));
    EXPECT_EQ(Reals(l), (std::vector<double>{2, 1, 0, 0, 0, 3}));
    EXPECT_FALSE(l.Set(-1, &c, nullptr));
    l.Delete(0);
    // Deleting beyond the end is ignored, so only the first call removes an item.
    l.Delete(17);
    EXPECT_EQ(Reals(l), (std::vector<double>{1, 0, 0, 0, 3}));
    l.Replace(4, &a);
    // Five items are left, so index 5 is just past the end. Replace does nothing there, whereas
    // Set would have extended the list.
    l.Replace(5, &a);
    EXPECT_EQ(Reals(l), (std::vector<double>{1, 0, 0, 0, 1}));
}

TEST_F(DsList, SetNearTheIntegerLimitIsRefusedWithoutWriting)
{
    CDS_List l;
    RValue v = RValue_Real(7);
    // An index this high overflows an int32 once it is turned into a count or rounded up to the
    // next growth step. DS_MAX_ELEMENTS itself is refused too, and the count of 0 shows that no
    // filling had begun.
    for (int32_t index : {INT32_MAX, INT32_MAX - 1, INT32_MAX - 16, DS_MAX_ELEMENTS}) {
        RValue old = RValue_Real(0);
        EXPECT_FALSE(l.Set(index, &v, &old)) << index;
        EXPECT_EQ(l.Count(), 0);
    }
}

TEST_F(DsList, FindIndexMatchesAcrossNumericKindsButNotStrings)
{
    CDS_List l;
    RValue i3 = RValue_Int32(3);
    l.Add(&i3);
    RValue r3 = RValue_Real(3);
    RValue s3 = RValue_String("3");
    // The int32 3 equals the real 3 by value, but the text "3" is not converted to a number.
    EXPECT_EQ(l.FindIndex(&r3), 0);
    EXPECT_EQ(l.FindIndex(&s3), -1);
    RValue_Clear(&s3);
}

// The order a plain insertion sort gives, for an independent check.
std::vector<RValue> InsertionSorted(std::vector<RValue> v, bool ascending)
{
    // The vector came in by value, and the swaps move whole records without touching string
    // reference counts, so the caller's values keep their order and ownership.
    for (size_t i = 1; i < v.size(); ++i)
        for (size_t j = i; j >= 1; --j) {
            int32_t c = Ds_CompareValues(&v[j - 1], &v[j], g_DsPrecision);
            // Ascending, a pair is swapped only if the left one is greater, so equal values stay
            // as they were. Descending, the loop stops only if the left one is greater, so equal
            // values are swapped too and end up in reverse order.
            if ((c > 0) != ascending)
                break;
            std::swap(v[j - 1], v[j]);
        }
    return v;
}

// Keys are drawn modulo distinct, so it may not be 0 when count is above 0. With 500 values over 7
// keys nearly every comparison order involves ties; 100000 keys make ties rare.
struct SortCase {
    const char* name;
    bool ascending;
    int count;
    int distinct;
};

class DsListSort : public DsTest, public testing::WithParamInterface<SortCase> {};

TEST_P(DsListSort, MatchesInsertionSortIncludingEqualOrder)
{
    const SortCase& c = GetParam();
    // The fixed seed gives the same list on every run, so a failure can be repeated.
    std::mt19937 rng(1234);
    CDS_List l;
    std::vector<RValue> input;
    for (int i = 0; i < c.count; ++i) {
        // equal keys are told apart by a tag in the flags word
        RValue v = RValue_Real(static_cast<double>(rng() % c.distinct));
        v.flags = i;
        input.push_back(v);
        l.Add(&v);
    }
    // The tags are written onto the stored items as well, so the check does not depend on Add
    // carrying flags over.
    for (int32_t i = 0; i < l.Count(); ++i)
        l.GetItem(i)->flags = input[i].flags;
    l.Sort(c.ascending);
    std::vector<RValue> want = InsertionSorted(input, c.ascending);
    // Stops the test here if the sizes differ, since the loop below indexes want by the list's
    // count.
    ASSERT_EQ(l.Count(), static_cast<int32_t>(want.size()));
    for (int32_t i = 0; i < l.Count(); ++i) {
        EXPECT_EQ(l.GetItem(i)->val, want[i].val) << i;
        EXPECT_EQ(l.GetItem(i)->flags, want[i].flags) << "equal values out of order at " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, DsListSort,
                         testing::Values(SortCase{"ascending_many_equal", true, 500, 7},
                                         SortCase{"descending_many_equal", false, 500, 7},
                                         SortCase{"ascending_distinct", true, 300, 100000},
                                         SortCase{"descending_distinct", false, 300, 100000},
                                         SortCase{"single", true, 1, 1}, SortCase{"empty", false, 0, 1}),
                         [](const testing::TestParamInfo<SortCase>& i) { return std::string(i.param.name); });

TEST_F(DsList, DescendingSortReversesEqualValues)
{
    CDS_List l;
    RValue one = RValue_Real(1), oneB = RValue_Real(1), two = RValue_Real(2);
    oneB.flags = 1;
    l.Add(&one);
    l.Add(&oneB);
    l.Add(&two);
    // Starting from 1 (flag 0), 1 (flag 1), 2, the descending sort must give 2, then flag 1, then
    // flag 0.
    l.GetItem(1)->flags = 1;
    l.Sort(false);
    EXPECT_EQ(l.GetItem(0)->val, 2);
    EXPECT_EQ(l.GetItem(1)->flags, 1);
    EXPECT_EQ(l.GetItem(2)->flags, 0);
}

// A value as text with its kind, so equal values read the same.
std::string Describe(const RValue& v)
{
    // Text also lets NaN match NaN, which a comparison of doubles never would, and the kind prefix
    // keeps real 1 apart from true.
    switch (RValue_Kind(v)) {
    case VALUE_STRING: return "s:" + std::string(v.pRefString->text);
    case VALUE_REAL: return "r:" + std::to_string(v.val);
    case VALUE_BOOL: return "b:" + std::to_string(v.val);
    case VALUE_INT32: return "i:" + std::to_string(v.v32);
    case VALUE_INT64: return "l:" + std::to_string(v.v64);
    case VALUE_UNDEFINED: return "u";
    default: return "?";
    }
}

// The values come from a function, so each run builds its own strings and can clear them
// afterwards without affecting the other direction.
struct MixedSortCase {
    const char* name;
    double precision;
    std::vector<RValue> (*values)();
};

// Lists whose values do not all compare consistently with each other, and
// single-kind lists for contrast: every one must sort exactly as insertion
// sort does, ascending and descending.
const MixedSortCase kMixedSortCases[] = {
    {"every_kind", 1e-08, [] {
         // Undefined against a string gives 1 in both orders, so no single sorted order exists.
         // The result depends on which pairs are compared and when, and the sort has to end where
         // insertion sort ends.
         return std::vector<RValue>{RValue_String("b"), RValue_Real(3), RValue_Int64(7), RValue_Bool(true),
                                    RValue_Undefined(), RValue_String("a"), RValue_Real(-1), RValue_Int64(2),
                                    RValue_Bool(false), RValue_Undefined(), RValue_String("10"), RValue_Real(0.5),
                                    RValue_Int32(5), RValue_Real(7), RValue_String("b")};
     }},
    {"reals_and_strings", 1e-08, [] {
         return std::vector<RValue>{RValue_Real(2), RValue_String("x"), RValue_Real(1), RValue_String("a"),
                                    RValue_Real(3), RValue_Real(1), RValue_String("m")};
     }},
    {"integers_and_undefined", 1e-08, [] {
         return std::vector<RValue>{RValue_Int64(4), RValue_Undefined(), RValue_Int32(9), RValue_Int64(-3),
                                    RValue_Undefined(), RValue_Int32(0)};
     }},
    {"reals_closer_than_the_precision", 0.5, [] {
         // Within 0.5, 0 equals 0.4 and 0.4 equals 0.8, yet 0 and 0.8 differ. Equality does not
         // carry over from pair to pair, so grouping equal values would go wrong.
         return std::vector<RValue>{RValue_Real(1.2), RValue_Real(0), RValue_Real(0.8), RValue_Real(0.4),
                                    RValue_Real(1.0), RValue_Real(0.2), RValue_Real(0.6), RValue_Real(3)};
     }},
    {"nan_and_infinities", 1e-08, [] {
         // NaN answers 1 on either side of a real, so its final place follows from the comparisons
         // made and not from its value.
         return std::vector<RValue>{RValue_Real(2), RValue_Real(NAN), RValue_Real(INFINITY), RValue_Real(1),
                                    RValue_Real(-INFINITY), RValue_Real(INFINITY), RValue_Real(0)};
     }},
    {"strings_only", 1e-08, [] {
         // Strings go by bytes, so "Pear" sorts before "apple": 'P' is 80 and 'a' is 97.
         return std::vector<RValue>{RValue_String("pear"), RValue_String("apple"), RValue_String("Pear"),
                                    RValue_String("apple"), RValue_String("")};
     }},
    {"integers_of_both_widths", 1e-08, [] {
         // 2^40 has no bits in its low 32, so cutting it down to an int32 would make it 0 and
         // place it below 3.
         return std::vector<RValue>{RValue_Int64(5), RValue_Int32(-2), RValue_Int32(5), RValue_Int64(1LL << 40),
                                    RValue_Int32(3)};
     }},
    {"reals_and_bools", 1e-08, [] {
         // True equals real 1, a tie between two kinds, and Describe shows which of them came
         // first.
         return std::vector<RValue>{RValue_Real(0.5), RValue_Bool(true), RValue_Real(1), RValue_Bool(false),
                                    RValue_Real(-4)};
     }},
};

// gtest finds this by argument lookup and prints the case name; otherwise it would dump the bytes
// of the struct.
void PrintTo(const MixedSortCase& c, std::ostream* os) { *os << c.name; }

class DsListMixedSort : public DsTest, public testing::WithParamInterface<std::tuple<MixedSortCase, bool>> {};

TEST_P(DsListMixedSort, SortsExactlyAsInsertionSort)
{
    const auto& [c, ascending] = GetParam();
    const double savedPrecision = g_DsPrecision;
    // Set before either sort runs: the reference reads the global, and Sort takes no precision
    // argument, so both must see the same value.
    Ds_SetPrecision(c.precision);
    std::vector<RValue> values = c.values();
    CDS_List l;
    for (RValue& v : values)
        l.Add(&v);
    // The reference starts from what the list really stores. These are plain copies that share the
    // list's strings, so they are turned into text before the list is sorted.
    std::vector<RValue> input;
    for (int32_t i = 0; i < l.Count(); ++i)
        input.push_back(*l.GetItem(i));
    std::vector<std::string> want;
    for (const RValue& v : InsertionSorted(input, ascending))
        want.push_back(Describe(v));
    l.Sort(ascending);
    std::vector<std::string> got;
    for (int32_t i = 0; i < l.Count(); ++i)
        got.push_back(Describe(*l.GetItem(i)));
    EXPECT_EQ(got, want);
    Ds_SetPrecision(savedPrecision);
    for (RValue& v : values)
        RValue_Clear(&v);
}

// Eight lists in two directions give 16 tests, with names such as every_kind_ascending.
INSTANTIATE_TEST_SUITE_P(Kinds, DsListMixedSort, testing::Combine(testing::ValuesIn(kMixedSortCases), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<MixedSortCase, bool>>& i) {
                             return std::string(std::get<0>(i.param).name) +
                                    (std::get<1>(i.param) ? "_ascending" : "_descending");
                         });

TEST_F(DsList, SortOfMixedKindsStaysInBoundsAndKeepsEveryValue)
{
    CDS_List l;
    for (int i = 0; i < 200; ++i) {
        RValue v = i % 3 == 0 ? RValue_String("s") : (i % 3 == 1 ? RValue_Undefined() : RValue_Real(i));
        l.Add(&v);
        // The test gives up its reference at once, so from here on the list alone keeps the string
        // alive.
        RValue_Clear(&v);
    }
    // The second sort starts from the output of the first, so a value lost or doubled by either
    // would show in the count.
    l.Sort(true);
    l.Sort(false);
    int strings = 0;
    for (int32_t i = 0; i < l.Count(); ++i)
        strings += (l.GetItem(i)->kind == VALUE_STRING);
    // Multiples of 3 from 0 to 198 make 67 strings.
    EXPECT_EQ(strings, 67);
}

TEST_F(DsList, ShuffleDrawsSixteenNumbersPerElement)
{
    CDS_List l;
    for (int i = 0; i < 10; ++i) {
        RValue v = RValue_Real(i);
        l.Add(&v);
    }
    Random_SetSeed(42);
    l.Shuffle();
    uint32_t afterShuffle = Random_Next();
    Random_SetSeed(42);
    // Ten elements at 16 draws each use 160 numbers, so the next one after the shuffle must be the
    // 161st from the same seed. Any other number of draws would shift every random result that
    // follows a shuffle.
    for (int i = 0; i < 160; ++i)
        Random_Next();
    EXPECT_EQ(afterShuffle, Random_Next());
    std::vector<double> sorted = Reals(l);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(DsList, ClearDestroysMarkedMapButDeleteDoesNot)
{
    int32_t kept = g_DsMaps.Add(new CDS_Map());
    int32_t dropped = g_DsMaps.Add(new CDS_Map());
    int32_t listId = g_DsLists.Add(new CDS_List());
    CDS_List* l = g_DsLists.Get(listId);
    for (int32_t id : {kept, dropped}) {
        // A nested container is stored as its id in a real, and the mark in the kind is what tells
        // the list that the number names a map.
        RValue v = RValue_Real(id);
        v.kind |= KIND_MARK_DS_MAP;
        l->Add(&v);
    }
    // Delete drops the item but leaves its map in the registry; only Clear follows the marks that
    // are still in the list.
    l->Delete(0);
    EXPECT_NE(g_DsMaps.Get(kept), nullptr);
    l->Clear();
    EXPECT_EQ(g_DsMaps.Get(dropped), nullptr);
    EXPECT_NE(g_DsMaps.Get(kept), nullptr);
}

TEST_F(DsList, CyclicMarksAreDestroyedOnceWithoutTouchingFreedMemory)
{
    // list 0 names itself and map 0, which names list 0 back
    int32_t listId = g_DsLists.Add(new CDS_List());
    int32_t mapId = g_DsMaps.Add(new CDS_Map());
    RValue self = RValue_Real(listId);
    self.kind |= KIND_MARK_DS_LIST;
    RValue toMap = RValue_Real(mapId);
    toMap.kind |= KIND_MARK_DS_MAP;
    g_DsLists.Get(listId)->Add(&self);
    g_DsLists.Get(listId)->Add(&toMap);
    RValue key = RValue_String("back");
    g_DsMaps.Get(mapId)->Add(&key, &self);
    RValue_Clear(&key);

    // Clearing destroys the map, and the map's entry leads back to this list while it is being
    // cleared. The way back must neither free the list nor go through its items again. The list
    // survives, empty, because Clear does not remove it from the registry.
    g_DsLists.Get(listId)->Clear();
    EXPECT_EQ(g_DsMaps.Get(mapId), nullptr);
    ASSERT_NE(g_DsLists.Get(listId), nullptr);
    EXPECT_EQ(g_DsLists.Get(listId)->Count(), 0);
}

TEST_F(DsList, CopyGivesEachNestedContainerOneOwner)
{
    int32_t inner = g_DsMaps.Add(new CDS_Map());
    RValue k = RValue_String("k"), v = RValue_Real(5);
    g_DsMaps.Get(inner)->Add(&k, &v);
    int32_t src = g_DsLists.Add(new CDS_List());
    int32_t dst = g_DsLists.Add(new CDS_List());
    RValue mark = RValue_Real(inner);
    mark.kind |= KIND_MARK_DS_MAP;
    g_DsLists.Get(src)->Add(&mark);

    // Copying the id alone would leave two lists naming one map, and destroying either would take
    // it from the other. Assign therefore makes a new map with the same entries and stores its id
    // in the copy.
    g_DsLists.Get(dst)->Assign(g_DsLists.Get(src));
    const RValue* copied = g_DsLists.Get(dst)->GetItem(0);
    ASSERT_TRUE(copied->kind & KIND_MARK_DS_MAP);
    int32_t copyId = static_cast<int32_t>(copied->val);
    EXPECT_NE(copyId, inner);
    ASSERT_NE(g_DsMaps.Get(copyId), nullptr);
    EXPECT_TRUE(g_DsMaps.Get(copyId)->Exists(&k));

    // destroying the source leaves the copy's nested map alive
    DsList_DestroyId(src);
    EXPECT_EQ(g_DsMaps.Get(inner), nullptr);
    EXPECT_NE(g_DsMaps.Get(copyId), nullptr);
    RValue_Clear(&k);
}

TEST_F(DsList, CopyOntoItselfChangesNothing)
{
    CDS_List l;
    RValue s = RValue_String("only");
    l.Add(&s);
    // The list now holds the only reference. If Assign emptied its target before copying, it would
    // free the very string it was about to read.
    RValue_Clear(&s);
    l.Assign(&l);
    ASSERT_EQ(l.Count(), 1);
    EXPECT_STREQ(RValue_GetString(l.GetItem(0)), "only");
}

}  // namespace
