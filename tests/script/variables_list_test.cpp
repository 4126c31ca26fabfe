// CVariableList: buckets and walk order, unset reads, names, node recycling,
// shared arrays, the save-game form and the dump text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "script/variable_list.h"
#include "variables_support.h"

namespace {

// Variable names and the two mode flags are global. Resetting the names makes ids predictable: the
// first name added gets 100000, the next 100001.
struct ListFixture : testing::Test {
    void SetUp() override
    {
        Variable_ResetNames();
        g_SlotVariableMode = false;
        g_ReadUnsetAsError = false;
    }
    void TearDown() override
    {
        Variable_ResetNames();
        g_ReadUnsetAsError = false;
    }
};

using VariableListTest = ListFixture;

TEST_F(VariableListTest, IdsSharingABucketStayDistinctNewestFirst)
{
    CVariableList list;
    // All three fall into bucket 5, because the bucket is the id modulo 64: 69 = 64 + 5 and 133 =
    // 128 + 5. Nodes made by SetValue store this bucket number as their hash.
    for (int32_t id : {5, 69, 133}) {
        RValue v = RValue_Real(id * 2);
        list.SetValue(id, ARRAY_NO_INDEX, &v);
    }
    EXPECT_EQ(list.count, 3);
    std::vector<int32_t> order;
    for (VariableIterator it = VariableIterator::Begin(list); it.current != nullptr; VariableIterator_Next(&it)) {
        order.push_back(it.current->key.v32);
        EXPECT_EQ(it.current->hash, 5);
    }
    // A new node goes to the front of its bucket, so the walk meets the ids in the reverse of
    // their insertion order.
    EXPECT_EQ(order, (std::vector<int32_t>{133, 69, 5}));
    for (int32_t id : {5, 69, 133}) {
        RValue out = RValue_Undefined();
        EXPECT_TRUE(list.GetValue(id, ARRAY_NO_INDEX, &out));
        EXPECT_EQ(out.val, id * 2);
    }
}

TEST_F(VariableListTest, UnsetReadsFollowTheOption)
{
    // An unset read writes a real in both modes. What changes is the value, 0 or the marker, and
    // whether the call returns true.
    struct Case { const char* name; bool asError; double value; bool ok; };
    const Case cases[] = {
        {"zero and true by default", false, 0.0, true},
        {"marker and false as an error", true, 12345678.9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_ReadUnsetAsError = c.asError;
        CVariableList list;
        RValue out = RValue_Undefined();
        EXPECT_EQ(list.GetValue(100007, ARRAY_NO_INDEX, &out), c.ok);
        EXPECT_EQ(RValue_Kind(out), VALUE_REAL);
        EXPECT_EQ(out.val, c.value);
    }
}

TEST_F(VariableListTest, NamesAreCaseSensitive)
{
    CVariableList list;
    list.Link(CVariableList::NewNameNode("Speed"))->value = RValue_Real(1);
    // Differs from the first name by case alone, so it must become a second node and not find the
    // existing one.
    list.Link(CVariableList::NewNameNode("speed"))->value = RValue_Real(2);
    ASSERT_NE(list.FindName("Speed"), nullptr);
    EXPECT_EQ(list.FindName("Speed")->value.val, 1);
    EXPECT_EQ(list.FindName("speed")->value.val, 2);
    EXPECT_EQ(list.FindName("SPEED"), nullptr);
    EXPECT_EQ(list.count, 2);
}

TEST_F(VariableListTest, RemovedNodeIsReusedAndCountsMatchSavedPairs)
{
    Variable_FindOrAddName("a");
    Variable_FindOrAddName("b");
    CVariableList list;
    RValue v = RValue_Real(1);
    list.SetValue(100000, ARRAY_NO_INDEX, &v);
    list.SetValue(100001, ARRAY_NO_INDEX, &v);
    // Kept for comparing addresses only; RemoveNode gives the node back for reuse.
    VariableNode* removed = list.FindId(100000);
    list.RemoveNode(removed);
    EXPECT_EQ(list.count, 1);
    // The next node requested is the one just removed. It is never linked into a list, so the test
    // has to release it itself.
    EXPECT_EQ(CVariableList::NewIdNode(7), removed);
    VariableNode_Release(removed);

    vartest::ByteBuffer buffer;
    list.Serialise(&buffer);
    int32_t written;
    std::memcpy(&written, buffer.bytes.data(), 4);
    // The written count must equal the number of pairs that follow. The removed variable must
    // appear in neither.
    EXPECT_EQ(written, 1);
    // count, "b\0", kind 0, 1.0
    EXPECT_EQ(buffer.bytes.size(), 4u + 2u + 4u + 8u);
}

TEST_F(VariableListTest, SaveFormRoundTripsAndSkipsUnknownNames)
{
    Variable_FindOrAddName("hp");
    Variable_FindOrAddName("gone");
    Variable_FindOrAddName("name");
    CVariableList list;
    RValue hp = RValue_Real(42.5);
    RValue gone = RValue_Real(3);
    RValue name = RValue_String("kinet");
    list.SetValue(100000, ARRAY_NO_INDEX, &hp);
    list.SetValue(100001, ARRAY_NO_INDEX, &gone);
    list.SetValue(100002, ARRAY_NO_INDEX, &name);
    // The list holds its own reference to the string, which must outlive this one.
    RValue_Free(&name);
    vartest::ByteBuffer buffer;
    list.Serialise(&buffer);

    // a later package without "gone": the entry is skipped, the others load
    Variable_ResetNames();
    // The names come back in another order: "name" is now 100000 and "hp" 100001, where "hp" was
    // 100000 when saved. The stream stores names, so loading has to translate them to the current
    // ids.
    Variable_FindOrAddName("name");
    Variable_FindOrAddName("hp");
    CVariableList loaded;
    loaded.Deserialise(&buffer);
    EXPECT_EQ(loaded.count, 2);
    RValue out = RValue_Undefined();
    ASSERT_TRUE(loaded.GetValue(100001, ARRAY_NO_INDEX, &out));
    EXPECT_EQ(out.val, 42.5);
    ASSERT_TRUE(loaded.GetValue(100000, ARRAY_NO_INDEX, &out));
    EXPECT_STREQ(RValue_GetString(&out), "kinet");
    RValue_Free(&out);
    // A loaded node keeps the full id as its hash, unlike one made by SetValue, which keeps the
    // bucket number. Lookup must find both kinds.
    EXPECT_EQ(loaded.FindId(100001)->hash, 100001);
}

TEST_F(VariableListTest, EmptyAndTruncatedStreams)
{
    CVariableList empty;
    vartest::ByteBuffer buffer;
    empty.Serialise(&buffer);
    EXPECT_EQ(buffer.bytes.size(), 4u);
    CVariableList loaded;
    RValue v = RValue_Real(1);
    // Loading replaces what the list held: even an empty stream has to remove this variable.
    loaded.SetValue(100000, ARRAY_NO_INDEX, &v);
    loaded.Deserialise(&buffer);
    EXPECT_EQ(loaded.count, 0);

    // a count that promises more than the stream holds stops cleanly
    vartest::ByteBuffer truncated;
    // A million entries are promised and no byte follows the count.
    int32_t big = 1000000;
    truncated.bytes.resize(4);
    std::memcpy(truncated.bytes.data(), &big, 4);
    loaded.Deserialise(&truncated);
    EXPECT_EQ(loaded.count, 0);
}

TEST_F(VariableListTest, AssignSharesArraysWithCopyOnWrite)
{
    CVariableList a;
    RValue one = RValue_Real(1);
    // Index 0, in place of ARRAY_NO_INDEX, makes the variable an array with one element.
    a.SetValue(100000, 0, &one);
    CVariableList b;
    b.Assign(a);
    RefArray* shared = a.FindId(100000)->value.pRefArray;
    EXPECT_EQ(b.FindId(100000)->value.pRefArray, shared);
    // Assign copies the pointer and counts one more holder; the elements are copied only when a
    // list that is not the owner writes.
    EXPECT_EQ(shared->refCount, 2);
    RValue nine = RValue_Real(9);
    b.SetValue(100000, 0, &nine);  // b is not the owner: it takes a copy
    RValue out = RValue_Undefined();
    a.GetValue(100000, 0, &out);
    EXPECT_EQ(out.val, 1);
    b.GetValue(100000, 0, &out);
    EXPECT_EQ(out.val, 9);
}

std::string s_dump;
// The dump may arrive in several pieces, so they are appended, and each use has to clear the
// string first.
void Collect(const char* text) { s_dump += text; }

TEST_F(VariableListTest, DumpTexts)
{
    // Reals without a fraction print as integers, others with six decimals, and strings get
    // quotes. The string row is a plain copy of str and shares its text, so it is freed once,
    // after the loop.
    struct Case { const char* name; RValue value; const char* text; };
    RValue str = RValue_String("hi");
    const Case cases[] = {
        {"integral real", RValue_Real(3), "3"},
        {"fraction", RValue_Real(2.5), "2.500000"},
        {"string", str, "\"hi\""},
        {"undefined", RValue_Undefined(), "undefined"},
        {"int64", RValue_Int64(-5), "-5"},
        {"bool", RValue_Bool(true), "true"},
        {"unset", RValue_Unset(), "unset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_dump.clear();
        RValue_DumpText(Collect, &c.value);
        EXPECT_EQ(s_dump, c.text);
    }
    RValue_Free(&str);
}

TEST_F(VariableListTest, DumpOfLargeArrayIsCut)
{
    RValue array = RValue_Undefined();
    RValue zero = RValue_Real(0);
    // Writing column 39 makes a row 40 wide, and 40 rows exceed the printed limit too, so both
    // directions are cut. Columns never written print as 0 as well.
    for (int32_t r = 0; r < 40; ++r)
        RValue_Set(&array, &zero, r * 32000 + 39);
    s_dump.clear();
    RValue_DumpText(Collect, &array);
    std::string row = "{ ";
    // Thirty elements are printed for each row, then an ellipsis. The outer loop below applies the
    // same limit to the rows.
    for (int c = 0; c < 30; ++c)
        row += c == 0 ? "0" : " ,0";
    row += " ... },  ";
    std::string want = "{ ";
    for (int r = 0; r < 30; ++r)
        want += row;
    want += " ...  }";
    EXPECT_EQ(s_dump, want);
    RValue_Free(&array);
}

// A table goes from one chain to its buckets past a few variables and back on
// Clear: the walk stays bucket order, newest first within a bucket, and every
// variable stays findable, through inserts, removals and the switch.
TEST_F(VariableListTest, WalkOrderAndLookupAcrossTheBucketSwitch)
{
    // A plain model of the table: seq records the insertion order, which the list does not expose.
    struct Entry { int32_t id; int32_t seq; };
    auto walk = [](const CVariableList& list) {
        std::vector<int32_t> order;
        for (VariableIterator it = VariableIterator::Begin(list); it.current != nullptr; VariableIterator_Next(&it))
            order.push_back(it.current->key.v32);
        return order;
    };
    // Sorts the model the way the list must walk: by bucket (id & 63), then latest insertion
    // first. Ids 0 and 64 share bucket 0, so 64 comes first; 200 goes to bucket 8 and 300 to
    // bucket 44.
    auto expected = [](std::vector<Entry> model) {
        std::stable_sort(model.begin(), model.end(), [](const Entry& a, const Entry& b) {
            return (a.id & 63) != (b.id & 63) ? (a.id & 63) < (b.id & 63) : a.seq > b.seq;
        });
        std::vector<int32_t> order;
        for (const Entry& e : model)
            order.push_back(e.id);
        return order;
    };
    // Buckets out of order, collisions (5, 69, 133; 63, 127) and a bucket 0.
    const int32_t ids[] = {40, 5, 63, 69, 0, 12, 133, 127, 64, 7, 200, 33, 1, 101, 6, 70, 2, 300};
    CVariableList list;
    std::vector<Entry> model;
    // The second round repeats everything on the cleared list, so the change back to a single
    // chain and a second switch are covered too.
    for (int round = 0; round < 2; ++round) {
        int32_t seq = 0;
        for (int32_t id : ids) {
            RValue v = RValue_Real(id + 0.5);
            list.SetValue(id, ARRAY_NO_INDEX, &v);
            model.push_back({id, seq++});
            ASSERT_EQ(walk(list), expected(model)) << "after inserting " << id;
            for (const Entry& e : model)
                ASSERT_NE(list.FindId(e.id), nullptr) << e.id;
            // The largest id inserted is 300, so id + 1000 is never present and the lookup must
            // end without a match.
            EXPECT_EQ(list.FindId(id + 1000), nullptr);
        }
        // Remove from the middle, a bucket head and the last node.
        for (int32_t id : {133, 40, 300, 5, 63}) {
            list.RemoveNode(list.FindId(id));
            model.erase(std::find_if(model.begin(), model.end(), [id](const Entry& e) { return e.id == id; }));
            ASSERT_EQ(walk(list), expected(model)) << "after removing " << id;
            EXPECT_EQ(list.FindId(id), nullptr);
        }
        EXPECT_EQ(list.count, static_cast<int32_t>(model.size()));
        list.Clear();
        model.clear();
        EXPECT_TRUE(walk(list).empty());
    }
    // Names: lookups find each of many names after the switch.
    for (int i = 0; i < 40; ++i)
        list.Link(CVariableList::NewNameNode(("n" + std::to_string(i)).c_str()))->value = RValue_Real(i);
    for (int i = 0; i < 40; ++i) {
        VariableNode* node = list.FindName(("n" + std::to_string(i)).c_str());
        ASSERT_NE(node, nullptr) << i;
        EXPECT_EQ(node->value.val, i);
    }
}

// A large table looks nodes up through its hash index with the answers of
// the bucket walk: the newest of two nodes with one key, nothing after a
// removal, every name of thousands, and the walk order unchanged.
TEST_F(VariableListTest, LargeTablesFindWhatTheWalkFinds)
{
    // Three times the threshold, so the list crosses it during the inserts and stays well above it
    // after the removals.
    constexpr int kNames = 3 * CVariableList::kIndexedMin;
    auto nameOf = [](int i) { return "k" + std::to_string(i); };
    auto walk = [](const CVariableList& list) {
        std::vector<VariableNode*> order;
        for (VariableIterator it = VariableIterator::Begin(list); it.current != nullptr; VariableIterator_Next(&it))
            order.push_back(it.current);
        return order;
    };
    CVariableList list;
    for (int i = 0; i < kNames; ++i)
        list.Link(CVariableList::NewNameNode(nameOf(i).c_str()))->value = RValue_Real(i);
    // a second node for one key, linked later, is the one found
    RValue key = RValue_String(nameOf(7).c_str());
    // A node built from a string value has the same key as the name node "k7", so the table holds
    // two nodes that answer to one name.
    VariableNode* newer = list.Link(CVariableList::NewValueNode(&key));
    newer->value = RValue_Real(-7);
    // A snapshot from before the removals, used first as the reference for lookups and later for
    // the walk order.
    std::vector<VariableNode*> order = walk(list);
    for (int i = 0; i < kNames; ++i) {
        VariableNode* node = list.FindName(nameOf(i).c_str());
        ASSERT_NE(node, nullptr) << i;
        // the first node of that key along the walk
        VariableNode* walked = *std::find_if(order.begin(), order.end(), [&](VariableNode* n) {
            return RValue_Kind(n->key) == VALUE_STRING && nameOf(i) == RValue_GetString(&n->key);
        });
        EXPECT_EQ(node, walked) << i;
        // Only "k7" gives a value other than its number, because its newer node hides the older
        // one.
        EXPECT_EQ(node->value.val, i == 7 ? -7 : i);
    }
    EXPECT_EQ(list.FindValue(&key), newer);
    EXPECT_EQ(list.FindName("absent"), nullptr);
    // removals: the older node of the key shows again; a removed name is gone
    list.RemoveNode(newer);
    EXPECT_EQ(list.FindName(nameOf(7).c_str())->value.val, 7);
    VariableNode* removed = list.FindName(nameOf(100).c_str());
    list.RemoveNode(removed);
    EXPECT_EQ(list.FindName(nameOf(100).c_str()), nullptr);
    // One node more than kNames was linked and two were removed.
    EXPECT_EQ(list.count, kNames - 1);
    // The two pointers are compared but not followed, since their nodes have already left the
    // list.
    for (VariableNode* gone : {newer, removed})
        order.erase(std::find(order.begin(), order.end(), gone));
    EXPECT_EQ(walk(list), order);
    // a copy indexes its own nodes
    CVariableList copy;
    copy.Assign(list);
    // 100 is missing from these samples because it was removed; 7 must show the older node's
    // value, as in the source list.
    for (int i : {0, 7, 99, kNames - 1})
        EXPECT_EQ(copy.FindName(nameOf(i).c_str())->value.val, i) << i;
    // Clearing has to empty the hash index together with the nodes, otherwise this lookup would
    // reach a released node.
    list.Clear();
    EXPECT_EQ(list.FindName(nameOf(1).c_str()), nullptr);
    RValue_Free(&key);
}

}  // namespace
