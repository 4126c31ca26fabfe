// Name tables: user names, slot names by scope, local-name lists from a
// package image, and by-name lookups that find slot-mode variables.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "script/builtin_variables.h"
#include "script/variable_names.h"

namespace {

struct NamesTest : testing::Test {
    void SetUp() override
    {
        Variable_ResetNames();
        g_SlotVariableMode = false;
        Variable_Init();
    }
    void TearDown() override
    {
        Variable_ResetNames();
        g_SlotVariableMode = false;
        Variable_BuiltIn_Clear();
    }
};

TEST_F(NamesTest, UserNamesAndBuiltinsResolveApart)
{
    int32_t first = Variable_FindOrAddName("score_total");
    EXPECT_EQ(first, 100000);
    EXPECT_EQ(Variable_FindOrAddName("hp"), 100001);
    EXPECT_EQ(Variable_FindOrAddName("score_total"), 100000);
    EXPECT_EQ(Variable_FindName("nope"), -1);
    // a built-in name resolves to the registry through Variable_Lookup only
    EXPECT_EQ(Variable_Lookup("x"), 0);
    EXPECT_EQ(Variable_FindOrAddName("x"), 100002);
    EXPECT_STREQ(Variable_GetName(99999), "<unknown variable>");
    EXPECT_STREQ(Variable_GetName(100003), "<unknown variable>");
    EXPECT_STREQ(Variable_GetName(100001), "hp");
}

TEST_F(NamesTest, SlotNamesDependOnScope)
{
    g_SlotVariableMode = true;
    Variable_InitSlotTables(4, 4, 0);
    EXPECT_EQ(Variable_DefineSlot("g_three", -5, 3), 100003);
    EXPECT_EQ(Variable_DefineSlot("i_three", -1, 3), 100003);
    EXPECT_EQ(Variable_DefineSlot("x", -6, -6), 0);
    EXPECT_EQ(Variable_DefineSlot("not_builtin", -6, -6), -1);

    struct Case { const char* name; int32_t scope; int32_t id; const char* want; };
    const Case cases[] = {
        {"global scope", -5, 100003, "g_three"},
        {"self scope", -1, 100003, "i_three"},
        {"instance from stack", -9, 100003, "i_three"},
        {"instance id", 100005, 100003, "i_three"},
        {"other scope", -2, 100003, "<unknown variable>"},
        {"object index", 3, 100003, "<unknown variable>"},
        {"local without list", -7, 100000, "<unknown variable>"},
        {"built-in id", -1, 0, "x"},
        {"negative slot", -1, 99999, "<unknown built-in variable>"},
        {"undefined global slot", -5, 100001, "<unknown variable>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(Variable_GetNameInScope("code", c.scope, c.id), c.want);
    }
}

TEST_F(NamesTest, ByNameLookupFindsSlotVariables)
{
    g_SlotVariableMode = true;
    Variable_InitSlotTables(2, 2, 0);
    Variable_DefineSlot("lives_left", -5, 1);
    Variable_DefineSlot("hp", -1, 0);
    EXPECT_EQ(Variable_FindInScope("lives_left", -5), 100001);
    EXPECT_EQ(Variable_FindInScope("hp", -1), 100000);
    EXPECT_EQ(Variable_FindInScope("score", -5), 0 + Variable_BuiltIn_Find("score"));
    EXPECT_EQ(Variable_FindInScope("fresh", -5), -1);
    // a new name gets the next slot of its scope and keeps it
    int32_t fresh = Variable_LookupInScope("fresh", -5);
    EXPECT_EQ(fresh, 100002);
    EXPECT_EQ(Variable_LookupInScope("fresh", -5), fresh);
    EXPECT_STREQ(Variable_GetNameInScope(nullptr, -5, fresh), "fresh");
}

// A name held by several slots is found at the first; defining a slot over
// another name moves the search to the next holder of the old name.
TEST_F(NamesTest, SlotSearchGivesTheFirstSlotThroughRedefinitions)
{
    g_SlotVariableMode = true;
    Variable_InitSlotTables(2, 0, 0);
    Variable_DefineSlot("twin", -5, 3);   // past the table: it grows
    Variable_DefineSlot("twin", -5, 1);
    Variable_DefineSlot("other", -5, 0);
    EXPECT_EQ(Variable_FindGlobalSlot("twin"), 1);
    Variable_DefineSlot("renamed", -5, 1);
    EXPECT_EQ(Variable_FindGlobalSlot("twin"), 3);
    EXPECT_EQ(Variable_FindGlobalSlot("renamed"), 1);
    Variable_DefineSlot("twin", -5, 0);
    EXPECT_EQ(Variable_FindGlobalSlot("twin"), 0);
    EXPECT_EQ(Variable_FindGlobalSlot("other"), -1);
    // slot 2 was never defined: the empty name is not found there
    EXPECT_EQ(Variable_FindGlobalSlot(""), -1);
    EXPECT_EQ(Variable_LookupInScope("fresh", -5), 100004);
    // laying the tables out again forgets every name
    Variable_InitSlotTables(2, 0, 0);
    EXPECT_EQ(Variable_FindGlobalSlot("twin"), -1);
}

// Builds a package image: header word, then the local-name table, then texts.
struct Image {
    std::vector<uint8_t> bytes;
    uint32_t Word(uint32_t w)
    {
        uint32_t at = static_cast<uint32_t>(bytes.size());
        bytes.resize(at + 4);
        std::memcpy(&bytes[at], &w, 4);
        return at;
    }
    void Set(uint32_t at, uint32_t w) { std::memcpy(&bytes[at], &w, 4); }
    uint32_t Text(const char* t)
    {
        uint32_t at = static_cast<uint32_t>(bytes.size());
        bytes.insert(bytes.end(), t, t + std::strlen(t) + 1);
        return at;
    }
};

TEST_F(NamesTest, LocalNamesFromPackage)
{
    g_SlotVariableMode = true;
    Image img;
    img.Word(0);                  // something before the table
    uint32_t table = img.Word(1);  // one code entry
    img.Word(2);
    uint32_t codeName = img.Word(0);
    img.Word(0);
    uint32_t n0 = img.Word(0);
    img.Word(0);
    uint32_t n1 = img.Word(0);
    img.Set(codeName, img.Text("cvl_Script_move"));
    img.Set(n0, img.Text("i"));
    img.Set(n1, img.Text("total"));
    ASSERT_TRUE(Variable_LoadLocalNames(img.bytes.data() + table, img.bytes.data(), static_cast<uint32_t>(img.bytes.size())));
    EXPECT_STREQ(Variable_GetSlotName("cvl_Script_move", -7, 100001), "total");
    EXPECT_STREQ(Variable_GetSlotName("cvl_Script_move", -12, 100000), "i");
    EXPECT_STREQ(Variable_GetSlotName("cvl_Script_move", -7, 100002), "<unknown variable>");
    EXPECT_STREQ(Variable_GetSlotName("cvl_Script_other", -7, 100000), "<unknown variable>");
}

TEST_F(NamesTest, MalformedLocalNameTablesAreRefused)
{
    struct Case { const char* name; std::vector<uint32_t> words; };
    const Case cases[] = {
        {"count past the end", {5}},
        {"locals past the end", {1, 1000, 0}},
        {"name offset outside", {1, 1, 0, 0, 0xFFFFFF}},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes(c.words.size() * 4);
        if (!c.words.empty())
            std::memcpy(bytes.data(), c.words.data(), bytes.size());
        EXPECT_FALSE(Variable_LoadLocalNames(bytes.data(), bytes.data(), static_cast<uint32_t>(bytes.size())));
    }
}

}  // namespace
