// CDS_Map: key matching (colliding hashes, numeric bridges, bools), iteration
// order with and without the bucket table, nested ownership, and the maps
// that engine code builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/checksum.h"
#include "core/ds/ds_engine.h"
#include "core/ds/ds_list.h"
#include "core/ds/ds_map.h"
#include "core/error_hook.h"
#include "core/hook_table.h"
#include "ds_test_support.h"

namespace {

// Drives CDS_Map directly, with maps on the stack and keys passed by pointer, and through the
// id-based DsMap_, DsList_ and DsQueue_ functions. The fixture sends built-in errors to
// g_builtinErrors while DsTest collects container errors in its own list, so a test can show that
// an operation worked and also reported nothing. Two parameterized suites push tables of keys
// through one test body each, one for lookups across value kinds and one for growth and removal.
// Containers made by id are left to the teardown of DsTest.
std::vector<std::string> g_builtinErrors;
void OnBuiltinError(const char* message) { g_builtinErrors.push_back(message); }

class DsMap : public DsTest {
protected:
    void SetUp() override
    {
        DsTest::SetUp();
        // The list is a global that outlives a test, so it is emptied here; errors left by an
        // earlier test would otherwise fail the empty() checks.
        g_builtinErrors.clear();
        Hooks_Set(g_BuiltinErrorHooks, &BuiltinErrorHooks::report, OnBuiltinError, "script");
    }
    void TearDown() override
    {
        // The base teardown resets the g_DsHooks table only, so this hook has to be put back here
        // or it would stay installed for later tests.
        Hooks_ResetField(g_BuiltinErrorHooks, &BuiltinErrorHooks::report);
        DsTest::TearDown();
    }
};

// Keys in iteration order, as text.
std::vector<std::string> Keys(const CDS_Map& m)
{
    std::vector<std::string> out;
    for (CDS_Map::Node* n = m.First(); n != nullptr; n = m.Next(n))
        out.push_back(DsDescribe(CDS_Map::EntryOf(n)->key));
    return out;
}

// The order the map promises: by (hash AND mask), then by insertion.
std::vector<std::string> ExpectedOrder(const std::vector<std::string>& inserted, int32_t buckets)
{
    std::vector<std::string> out = inserted;
    // The sort is stable, so keys of one bucket keep the order they were inserted in. The mask
    // needs a power of two: with 16 buckets it keeps the low four hash bits, and with 1 bucket it
    // is 0, which makes all keys equal and leaves plain insertion order.
    std::stable_sort(out.begin(), out.end(), [buckets](const std::string& a, const std::string& b) {
        return (CRC32_String(a.c_str()) & (buckets - 1)) < (CRC32_String(b.c_str()) & (buckets - 1));
    });
    // Keys() gets its text from DsDescribe, which puts string keys in quotes, so the expected
    // names need them too.
    for (std::string& s : out)
        s = "\"" + s + "\"";
    return out;
}

TEST_F(DsMap, KeysWithTheSameCrcStayDistinctEntries)
{
    // "k97872" and "k15860000" share the CRC-32 0x60940149 (zlib.crc32 in Python);
    // checked in a small map and in one large enough for its lookup index
    for (int filler : {0, 100}) {
        CDS_Map m;
        for (int i = 0; i < filler; ++i) {
            RValue k = RValue_Int32(i), v = RValue_Real(i);
            m.Add(&k, &v);
        }
        RValue a = RValue_String("k97872"), b = RValue_String("k15860000");
        // Guards the premise: if the two keys stopped sharing a hash, the checks below would pass
        // without testing a collision.
        ASSERT_EQ(DsMap_HashKey(&a), DsMap_HashKey(&b));
        RValue one = RValue_Real(1), two = RValue_Real(2);
        m.Set(&a, &one, nullptr);
        m.Set(&b, &two, nullptr);
        EXPECT_EQ(m.Count(), filler + 2);
        EXPECT_EQ(m.Find(&a)->value.val, 1);
        EXPECT_EQ(m.Find(&b)->value.val, 2);
        m.Delete(&b);
        // Removing one of two colliding keys must not cut the other off from lookup.
        ASSERT_NE(m.Find(&a), nullptr) << filler;
        EXPECT_EQ(m.Find(&a)->value.val, 1);
        EXPECT_EQ(m.Find(&b), nullptr);
        RValue k50 = RValue_Int32(50);
        // The filler keys run from 0 to 99, so key 50 is there in the large map and missing in the
        // small one.
        EXPECT_EQ(m.Find(&k50) != nullptr, filler > 0);
        RValue_Clear(&a);
        RValue_Clear(&b);
    }
}

TEST_F(DsMap, SetReplacesKeyAndValueOrAdds)
{
    CDS_Map m;
    RValue k = RValue_String("k"), v1 = RValue_Real(1), v2 = RValue_String("two");
    RValue old = RValue_Undefined();
    m.Set(&k, &v1, &old);
    EXPECT_EQ(old.val, 1);  // a new key hands back the new value
    m.Set(&k, &v2, &old);
    // Replacing hands back the value that was there before, 1, and not the new string.
    EXPECT_EQ(old.val, 1);
    EXPECT_EQ(m.Count(), 1);
    EXPECT_STREQ(RValue_GetString(&m.Find(&k)->value), "two");
    RValue_Clear(&k);
    RValue_Clear(&v2);
}

// A stored key, the key to look up, and whether the lookup should reach it. gtest takes name as
// the suffix of the test name, so it must be unique and made of letters, digits and underscores.
struct FindCase {
    const char* name;
    RValue stored;
    RValue probe;
    bool found;
};

class DsMapFind : public DsMap, public testing::WithParamInterface<FindCase> {};

TEST_P(DsMapFind, BridgesNumericKinds)
{
    CDS_Map m;
    FindCase c = GetParam();
    RValue v = RValue_Real(7);
    m.Add(&c.stored, &v);
    EXPECT_EQ(m.Find(&c.probe) != nullptr, c.found);
    EXPECT_TRUE(g_builtinErrors.empty());
    RValue_Clear(&c.stored);
    RValue_Clear(&c.probe);
}

// Bridging is not symmetric: an int64 probe of 4 finds the real 4, but an int32 probe of 5 does
// not find the real 5. A real probe is truncated on its way to an integer key, so 2.9 finds 2. The
// huge key is 2 to the 53rd plus 1, which a double cannot hold, so it must be matched as an
// integer and not by way of a real.
INSTANTIATE_TEST_SUITE_P(
    Keys, DsMapFind,
    testing::Values(FindCase{"real_finds_int64", RValue_Int64(2), RValue_Real(2), true},
                    FindCase{"truncated_real_finds_int64", RValue_Int64(2), RValue_Real(2.9), true},
                    FindCase{"real_finds_int32", RValue_Int32(3), RValue_Real(3), true},
                    FindCase{"int64_finds_real", RValue_Real(4), RValue_Int64(4), true},
                    FindCase{"int32_finds_only_int32", RValue_Real(5), RValue_Int32(5), false},
                    FindCase{"string_does_not_find_number", RValue_Int64(2), RValue_String("2"), false},
                    FindCase{"bool_finds_bool", RValue_Bool(true), RValue_Bool(true), true},
                    FindCase{"bool_finds_real_one", RValue_Real(1), RValue_Bool(true), true},
                    FindCase{"huge_int64_finds_itself", RValue_Int64(9007199254740993LL),
                             RValue_Int64(9007199254740993LL), true}),
    [](const testing::TestParamInfo<FindCase>& i) { return std::string(i.param.name); });

// A lookup retries a number in the other numeric kinds only where the map
// holds keys of that kind: keys put by every path (set, copy) count, and a
// cleared map starts over.
TEST_F(DsMap, NumericKindsBridgeAfterSetClearAndCopy)
{
    CDS_Map m;
    RValue big = RValue_Int64(6), small = RValue_Int32(6), real = RValue_Real(6), v = RValue_Real(1);
    m.Set(&big, &v, nullptr);
    EXPECT_NE(m.Find(&real), nullptr);
    m.Clear();
    EXPECT_EQ(m.Find(&real), nullptr);
    m.Set(&small, &v, nullptr);
    EXPECT_NE(m.Find(&real), nullptr);
    // The real 6 already matches the stored int32 6, so Add treats it as a repeated key and
    // refuses it.
    EXPECT_FALSE(m.Add(&real, &v));
    CDS_Map copy;
    copy.Assign(&m);
    EXPECT_NE(copy.Find(&real), nullptr);
    // The copy holds only the int32 key, so this also shows an int64 probe reaching an int32 key.
    EXPECT_NE(copy.Find(&big), nullptr);
    EXPECT_TRUE(g_builtinErrors.empty());
}

// Whole-number real keys keep runs of neighbours together in the lookup
// table; every pattern of keys (runs, strides that land on the same place
// in each run, powers of two, negatives, fractions, integer kinds) must
// stay findable through adds, deletes, re-adds and table growth.
struct KeyPattern {
    const char* name;
    // Builds the key for k. Different k must give keys that do not match each other, since the
    // test asserts that each first Add succeeds. The caller clears the result.
    RValue (*key)(int32_t k);
};

class DsMapPatterns : public DsMap, public testing::WithParamInterface<KeyPattern> {};

TEST_P(DsMapPatterns, EveryKeyIsFoundThroughAddsDeletesAndGrowth)
{
    const KeyPattern pattern = GetParam();
    CDS_Map m;
    constexpr int32_t kKeys = 5000;
    // A plain model of which keys the map should hold; each later check compares the map with it.
    std::vector<bool> present(kKeys, false);
    for (int32_t k = 0; k < kKeys; ++k) {
        RValue key = pattern.key(k), value = RValue_Real(k);
        ASSERT_TRUE(m.Add(&key, &value)) << k;
        RValue_Clear(&key);
        present[static_cast<size_t>(k)] = true;
        if (k % 3 == 2) {  // drop an earlier key now and then: removed slots among the runs
            // Halving k names a key that was added earlier and not yet dropped: k of 2, 5 and 8
            // remove the keys for 1, 2 and 4.
            RValue gone = pattern.key(k / 2);
            m.Delete(&gone);
            RValue_Clear(&gone);
            present[static_cast<size_t>(k / 2)] = false;
        }
    }
    for (int32_t k = 0; k < kKeys; k += 7) {  // some come back
        RValue key = pattern.key(k), value = RValue_Real(k);
        // Add reports whether the key was new. Key 0 was never dropped, so adding it again must
        // fail, while key 7 was dropped when k was 14 and must go in.
        EXPECT_EQ(m.Add(&key, &value), !present[static_cast<size_t>(k)]) << k;
        RValue_Clear(&key);
        present[static_cast<size_t>(k)] = true;
    }
    EXPECT_EQ(m.Count(), static_cast<int32_t>(std::count(present.begin(), present.end(), true)));
    for (int32_t k = 0; k < kKeys; ++k) {
        RValue key = pattern.key(k);
        DsMapEntry* e = m.Find(&key);
        RValue_Clear(&key);
        ASSERT_EQ(e != nullptr, present[static_cast<size_t>(k)]) << pattern.name << " key " << k;
        if (e != nullptr) {
            EXPECT_EQ(e->value.val, k);
        }
    }
    // This key was never added, so the search has to end in a miss even with many removed slots
    // behind it.
    RValue absent = pattern.key(kKeys + 1);
    EXPECT_EQ(m.Find(&absent), nullptr);
    RValue_Clear(&absent);
    int32_t walked = 0;
    for (CDS_Map::Node* n = m.First(); n != nullptr; n = m.Next(n))
        ++walked;
    // The walk must skip removed entries and visit the others once, or the two counts differ.
    EXPECT_EQ(walked, m.Count());
}

// The strides aim at keys that agree in their low bits: multiples of 4294967296 are all 0 once cut
// to 32 bits, and 65536 apart with the odd bit added gives 65537 for k of 1 and 131072 for 2. The
// stride of 8 gives whole numbers, while dividing by 8 gives keys such as 0.125 and 0.25 that
// truncation alone would merge.
INSTANTIATE_TEST_SUITE_P(
    Keys, DsMapPatterns,
    testing::Values(KeyPattern{"counted", [](int32_t k) { return RValue_Real(k); }},
                    KeyPattern{"stride_of_a_run", [](int32_t k) { return RValue_Real(k * 8.0); }},
                    KeyPattern{"stride_4096", [](int32_t k) { return RValue_Real(k * 4096.0); }},
                    KeyPattern{"powers_of_two_apart", [](int32_t k) { return RValue_Real(k * 65536.0 + (k & 1)); }},
                    KeyPattern{"negative", [](int32_t k) { return RValue_Real(-k - 0.0); }},
                    KeyPattern{"fractions", [](int32_t k) { return RValue_Real(k / 8.0); }},
                    KeyPattern{"beyond_32_bits", [](int32_t k) { return RValue_Real(4294967296.0 * k); }},
                    KeyPattern{"int64", [](int32_t k) { return RValue_Int64(k); }},
                    KeyPattern{"int32", [](int32_t k) { return RValue_Int32(k * 16); }},
                    KeyPattern{"strings", [](int32_t k) { return RValue_String(("k" + std::to_string(k)).c_str()); }}),
    [](const testing::TestParamInfo<KeyPattern>& i) { return std::string(i.param.name); });

TEST_F(DsMap, BoolKeysWorkWithEveryOperationWithoutAnError)
{
    CDS_Map m;
    RValue t = RValue_Bool(true), f = RValue_Bool(false), v = RValue_Real(3);
    EXPECT_TRUE(m.Add(&t, &v));
    EXPECT_FALSE(m.Add(&t, &v));
    EXPECT_TRUE(m.Replace(&t, &v));
    m.Set(&f, &v, nullptr);
    EXPECT_TRUE(m.Exists(&f));
    m.Delete(&t);
    EXPECT_FALSE(m.Exists(&t));
    // True and false are separate keys, so removing true takes the count from two to one and
    // leaves false in place.
    EXPECT_EQ(m.Count(), 1);
    EXPECT_TRUE(g_builtinErrors.empty());
}

TEST_F(DsMap, IterationOrderIsByBucketThenInsertionAtEverySize)
{
    // With one bucket the order is pure insertion order; larger tables group the keys by more of
    // the hash bits.
    for (int32_t buckets : {4096, 16, 1}) {
        CDS_Map m(buckets);
        std::vector<std::string> inserted;
        for (int i = 0; i < 60; ++i) {
            std::string key = "key" + std::to_string(i * 7919);
            inserted.push_back(key);
            RValue k = RValue_String(key.c_str()), v = RValue_Real(i);
            m.Add(&k, &v);
            // The map keeps its own hold on the string, so the local one is released right after
            // Add.
            RValue_Clear(&k);
            // checked on both sides of the switch to a bucket table
            if (i == 4 || i == 59) {
                EXPECT_EQ(Keys(m), ExpectedOrder(inserted, buckets)) << buckets << " buckets, " << i + 1 << " keys";
            }
        }
        // removing half keeps the order of the rest
        for (int i = 0; i < 60; i += 2) {
            RValue k = RValue_String(inserted[i].c_str());
            m.Delete(&k);
            RValue_Clear(&k);
        }
        // The odd positions are the survivors, collected in insertion order because ExpectedOrder
        // relies on that order for ties.
        std::vector<std::string> rest;
        for (int i = 1; i < 60; i += 2)
            rest.push_back(inserted[i]);
        EXPECT_EQ(Keys(m), ExpectedOrder(rest, buckets)) << buckets;
    }
}

TEST_F(DsMap, FindNextAndPreviousWalkTheOrder)
{
    CDS_Map m(1);  // one bucket: insertion order
    for (const char* key : {"a", "b", "c"}) {
        RValue k = RValue_String(key), v = RValue_Real(0);
        m.Add(&k, &v);
        RValue_Clear(&k);
    }
    RValue a = RValue_String("a"), c = RValue_String("c"), z = RValue_String("z");
    EXPECT_STREQ(RValue_GetString(&m.FindNext(&a)->key), "b");
    EXPECT_EQ(m.FindNext(&c), nullptr);
    // A missing key and the last key both give null, so a caller cannot tell the end of the walk
    // from an absent key by the result alone.
    EXPECT_EQ(m.FindNext(&z), nullptr);
    EXPECT_EQ(m.FindPrevious(&a), nullptr);
    EXPECT_STREQ(RValue_GetString(&m.FindPrevious(&c)->key), "b");
    EXPECT_STREQ(RValue_GetString(&m.FindLast()->key), "c");
    RValue_Clear(&a);
    RValue_Clear(&c);
    RValue_Clear(&z);
}

TEST_F(DsMap, CreateWithEntriesKeepsTheFirstOfRepeatedKeys)
{
    // Each entry is a key, a double and a string. A null string selects the number, and a non-null
    // one wins, so "b" becomes "x" and not 0. The arguments are variadic, so numbers must be
    // written as doubles and the null needs its cast. The second "a" is dropped, which leaves two
    // entries.
    int32_t id = DsMap_CreateWithEntries(3, "a", 1.0, static_cast<const char*>(nullptr), "b", 0.0, "x", "a", 2.0,
                                         static_cast<const char*>(nullptr));
    CDS_Map* m = DsMap_Get(id);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Count(), 2);
    RValue a = RValue_String("a"), b = RValue_String("b");
    EXPECT_EQ(m->Find(&a)->value.kind, VALUE_REAL);
    EXPECT_EQ(m->Find(&a)->value.val, 1);
    EXPECT_STREQ(RValue_GetString(&m->Find(&b)->value), "x");
    RValue_Clear(&a);
    RValue_Clear(&b);
    // Zero entries still create a valid, empty map.
    EXPECT_EQ(DsMap_Get(DsMap_CreateWithEntries(0))->Count(), 0);
}

TEST_F(DsMap, EngineAddsNeverOverwriteAndExtensionsReportBack)
{
    int32_t id = DsMap_Create();
    DsMap_AddInt(id, "n", 1);
    DsMap_AddReal(id, "n", 2);
    DsMap_AddString(id, "id", "abc");
    DsMap_AddInt64(id, "big", 1LL << 40);
    EXPECT_FALSE(DsMap_AddDoubleExt(id, "n", 5));
    EXPECT_TRUE(DsMap_AddStringExt(id, "s", "t"));
    // The Ext functions answer an unknown id with false and report nothing, which the empty error
    // list below confirms.
    EXPECT_FALSE(DsMap_AddDoubleExt(id + 100, "n", 5));
    EXPECT_FALSE(DsMap_AddDoubleExt(-1, "n", 5));
    RValue n = RValue_String("n"), key = RValue_String("id"), big = RValue_String("big");
    CDS_Map* m = DsMap_Get(id);
    EXPECT_EQ(m->Find(&n)->value.val, 1);
    EXPECT_STREQ(RValue_GetString(&m->Find(&key)->value), "abc");
    EXPECT_EQ(m->Find(&big)->value.kind, VALUE_INT64);
    RValue_Clear(&n);
    RValue_Clear(&key);
    RValue_Clear(&big);
    EXPECT_TRUE(Errors().empty());
    // Unlike the Ext functions, these two report a bad id, one error for each call.
    DsMap_Clear(-3);
    DsMap_AddInt(-3, "x", 1);
    EXPECT_EQ(Errors(), (std::vector<std::string>{DS_MSG_NO_INDEX, DS_MSG_NO_INDEX}));
}

TEST_F(DsMap, NestedListAddIsCheckedAndOwned)
{
    int32_t map = DsMap_Create();
    int32_t list = DsList_Create();
    DsMap_AddList(map, "items", list + 5);
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Invalid list index for value"}));
    DsMap_AddList(map, "items", list);
    RValue k = RValue_String("items");
    // A nested list is stored as a real holding its id, with a mark bit in the kind that tells the
    // map it owns the list.
    EXPECT_EQ(DsMap_Get(map)->Find(&k)->value.kind, VALUE_REAL | KIND_MARK_DS_LIST);
    // deleting the entry leaves the list; clearing the map destroys it
    DsMap_Get(map)->Delete(&k);
    EXPECT_NE(DsList_Get(list), nullptr);
    // The entry was deleted above, so the list has to be added again before Clear can find it and
    // destroy it.
    DsMap_AddList(map, "items", list);
    DsMap_Clear(map);
    EXPECT_EQ(DsList_Get(list), nullptr);
    RValue_Clear(&k);
}

TEST_F(DsMap, ListAddMapMarksTheLastElement)
{
    int32_t list = DsList_Create();
    DsList_AddInt64(list, 9);
    // No map was created in this test, yet the id 4 is stored and marked.
    DsList_AddMap(list, 4);
    const RValue* last = DsList_Get(list)->GetItem(1);
    EXPECT_EQ(last->kind, VALUE_REAL | KIND_MARK_DS_MAP);
    EXPECT_EQ(last->val, 4);
}

TEST_F(DsMap, CopyOfSelfNamingMapIsFiniteAndOwnedOnce)
{
    int32_t a = DsMap_Create();
    RValue k = RValue_String("me"), self = RValue_Real(a);
    // The mark makes the map count as its own nested child, so a copy that simply followed nested
    // ids would never end.
    self.kind |= KIND_MARK_DS_MAP;
    DsMap_Get(a)->Add(&k, &self);
    int32_t b = DsMap_Create();
    DsMap_Get(b)->Assign(DsMap_Get(a));
    int32_t copyId = static_cast<int32_t>(DsMap_Get(b)->Find(&k)->value.val);
    // The copy must name another map than a; if both shared it, destroying b would take a with it.
    EXPECT_NE(copyId, a);
    ASSERT_NE(DsMap_Get(copyId), nullptr);
    DsMap_Destroy(b);
    EXPECT_EQ(DsMap_Get(copyId), nullptr);
    EXPECT_NE(DsMap_Get(a), nullptr);
    // The map names itself, so destroying it has to cope with meeting its own id among its nested
    // containers.
    DsMap_Destroy(a);
    EXPECT_EQ(DsMap_Get(a), nullptr);
    RValue_Clear(&k);
}

TEST_F(DsMap, QueueHelpersBuildStringsRealsAndPointers)
{
    int32_t q = DsQueue_Create();
    int marker = 0;
    // After the count come pairs of a double and a string, and as with map entries a non-null
    // string wins over the number.
    DsQueue_EnqueueValues(q, 2, 1.5, static_cast<const char*>(nullptr), 0.0, "txt");
    DsQueue_EnqueueValuesPtr(q, 1, 0.0, static_cast<void*>(&marker));
    // A count of 0 queues nothing, whatever arguments follow, so the size stays at three.
    DsQueue_EnqueueValues(q, 0, 1.0, static_cast<const char*>(nullptr));
    EXPECT_EQ(DsQueue_Size(q), 3);
    RValue out = RValue_Undefined();
    DsQueue_Dequeue(q, &out);
    EXPECT_EQ(out.val, 1.5);
    DsQueue_Dequeue(q, &out);
    EXPECT_STREQ(RValue_GetString(&out), "txt");
    DsQueue_Dequeue(q, &out);
    EXPECT_EQ(out.kind, VALUE_PTR);
    EXPECT_EQ(out.ptr, &marker);
    EXPECT_EQ(out.flags, 0);
    // Dequeuing from an empty queue overwrites the output with undefined, so the pointer from the
    // call before does not linger.
    DsQueue_Dequeue(q, &out);
    EXPECT_EQ(out.kind, VALUE_UNDEFINED);
    EXPECT_EQ(DsQueue_Size(-1), 0);
    EXPECT_TRUE(Errors().empty());
    // Size answers a bad id with 0 and no report, while Clear reports an error for an id that
    // names no queue.
    DsQueue_Clear(q + 1);
    EXPECT_EQ(Errors().size(), 1u);
}

}  // namespace
