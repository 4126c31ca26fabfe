// The built-in registry: indices, growth, lookups across scripts, extension
// functions and script_execute, and argument counts over the index space.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/hook_table.h"
#include "script/function_registry.h"

namespace {

// No test calls FnA or FnB, so their bodies stay empty; the registry entries are told apart by
// these two addresses.
void FnA(RValue*, CInstance*, CInstance*, int, RValue*) {}
void FnB(RValue*, CInstance*, CInstance*, int, RValue*) {}

// Answers a script slot, not a registry index. The registry adds 100000 to it, so 7 comes back
// from Function_Find as 100007, and -1 lets the search go on to the next source.
int32_t FakeScriptFind(const char* name) { return std::strcmp(name, "shared_name") == 0 ? 7 : -1; }
// Knows "shared_name" as well as the script fake does, so a lookup of that name shows which source
// is asked first. Id 3 comes back from Function_Find as 500003.
int32_t FakeExtensionFind(const char* name)
{
    if (std::strcmp(name, "ext_fn") == 0 || std::strcmp(name, "shared_name") == 0)
        return 3;
    return -1;
}
// Receives the id with the 500000 base already taken off: index 500003 arrives here as 3. The -100
// is the same answer the registry gives for an index nobody owns.
int32_t FakeExtensionArgCount(int32_t id) { return id == 3 ? 2 : -100; }
// File-level state, because the precompiled hook is a plain function that takes no context.
// TearDown puts it back to false so that the next test starts in the normal mode.
bool s_precompiled = false;
bool FakePrecompiled() { return s_precompiled; }

// The registry and both hook tables are process-wide, so each test starts from an empty registry
// and leaves the hooks at their defaults for whatever test runs next.
class Registry : public ::testing::Test {
protected:
    void SetUp() override { Function_Clear(); }
    void TearDown() override
    {
        Function_Clear();
        Hooks_Reset(g_ScriptFunctionHooks);
        Hooks_Reset(g_ExtensionFunctionHooks);
        s_precompiled = false;
    }
};

}  // namespace

TEST_F(Registry, AddReturnsCountAndEntryKeepsFields)
{
    // Function_Add returns the count after the insertion, so the new entry's index is the returned
    // value minus one: "beta" returns 2 and sits at index 1.
    EXPECT_EQ(Function_Add("alpha", FnA, 2, 0), 1);
    EXPECT_EQ(Function_Add("beta", FnB, -1, 1), 2);

    // The starting values differ from what "beta" was registered with, so an output that is not
    // written fails the checks below.
    const char* name = nullptr;
    TBuiltinFunction fn = nullptr;
    int32_t argc = 0;
    uint8_t flag = 0;
    Function_GetEntry(1, &name, &fn, &argc, &flag);
    EXPECT_STREQ(name, "beta");
    EXPECT_EQ(fn, &FnB);
    EXPECT_EQ(argc, -1);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(Function_GetEntryRecord(0)->last, -1);
}

TEST_F(Registry, OutOfRangeEntryLeavesOutputsUntouched)
{
    Function_Add("alpha", FnA, 2, 0);
    // With one entry registered, 1 is the first index past the end; the other two lie below zero
    // and far beyond the table.
    for (int32_t bad : {-1, 1, 99999}) {
        const char* name = "keep";
        TBuiltinFunction fn = FnB;
        int32_t argc = 42;
        uint8_t flag = 9;
        Function_GetEntry(bad, &name, &fn, &argc, &flag);
        EXPECT_STREQ(name, "keep") << bad;
        EXPECT_EQ(fn, &FnB) << bad;
        EXPECT_EQ(argc, 42) << bad;
        EXPECT_EQ(flag, 9) << bad;
    }
}

TEST_F(Registry, GrowsFiveHundredAtATime)
{
    // One more than a growth step: the first 500 entries fit into the first block, and the add
    // with i = 500 forces the second, which gives the capacity of 1000.
    for (int i = 0; i < 501; ++i) {
        std::string name = "f";
        name += std::to_string(i);
        Function_Add(name.c_str(), FnA, 0, 0);
    }
    EXPECT_EQ(Function_GetCount(), 501);
    EXPECT_EQ(Function_GetCapacity(), 1000);
    int32_t index = -5;
    // An entry from the second block must be found under its insertion index, so growing keeps the
    // entries in their order.
    EXPECT_TRUE(Function_Find("f500", &index));
    EXPECT_EQ(index, 500);
    // Clearing gives up the storage as well as the entries; the capacity returns to 0, not to 500.
    Function_Clear();
    EXPECT_EQ(Function_GetCount(), 0);
    EXPECT_EQ(Function_GetCapacity(), 0);
}

TEST_F(Registry, LongNamesAreCutToSixtyThreeBytes)
{
    std::string longName(100, 'x');
    Function_Add(longName.c_str(), FnA, 0, 0);
    // A length of exactly 63 also shows that the cut name is still terminated.
    EXPECT_EQ(std::strlen(Function_GetEntryRecord(0)->name), 63u);
}

TEST_F(Registry, ReplaceChangesFirstMatchOnly)
{
    // The registry accepts duplicate names. Lookup and replacement both settle on the lowest
    // index, so the second "dup" can be reached only by its index.
    Function_Add("dup", FnA, 1, 0);
    Function_Add("dup", FnA, 1, 0);
    Function_Replace("dup", FnB);
    // Replacing a name that is not registered must leave both entries as they are.
    Function_Replace("missing", FnB);
    EXPECT_EQ(Function_GetEntryRecord(0)->function, &FnB);
    EXPECT_EQ(Function_GetEntryRecord(1)->function, &FnA);
    int32_t index = -5;
    EXPECT_TRUE(Function_Find("dup", &index));
    EXPECT_EQ(index, 0);
}

TEST_F(Registry, FindOrderScriptsThenExtensionsThenScriptExecuteThenBuiltins)
{
    // The order of these four adds fixes the built-in indices the cases expect: "shared_name" is 1
    // and "script_execute" is 2. "other" keeps the expected matches away from index 0.
    Function_Add("other", FnA, 1, 0);
    Function_Add("shared_name", FnA, 1, 0);
    Function_Add("script_execute", FnA, -1, 0);
    Function_Add("ext_fn", FnA, 1, 0);

    // Each row switches the sources on or off and gives the expected index. Scripts start at
    // 100000 and extensions at 500000; "script_execute" gets 499999, the last index before the
    // extensions, unless the precompiled hook answers true. Then the name falls through to the
    // built-in at index 2.
    struct Case {
        const char* label;
        bool scripts, extensions, precompiled;
        const char* name;
        bool found;
        int32_t index;
    } cases[] = {
        {"builtin without hooks", false, false, false, "shared_name", true, 1},
        {"script shadows builtin", true, true, false, "shared_name", true, 100007},
        {"extension shadows builtin", false, true, false, "ext_fn", true, 500003},
        {"extension before builtin same name", false, true, false, "shared_name", true, 500003},
        {"script_execute pseudo index", true, true, false, "script_execute", true, 499999},
        {"script_execute in precompiled mode", true, true, true, "script_execute", true, 2},
        {"unknown", true, true, false, "nope", false, -1},
        {"empty", true, true, false, "", false, -1},
        {"null", true, true, false, nullptr, false, -1},
    };
    for (const Case& c : cases) {
        // Fresh hook sets for each row, since an install has to replace what the row before left.
        // If the script lookup of the second row survived, the fourth would yield 100007 where
        // 500003 is expected.
        ScriptFunctionHooks scripts;
        if (c.scripts)
            scripts.find = FakeScriptFind;
        scripts.precompiled = FakePrecompiled;
        Hooks_Install(g_ScriptFunctionHooks, scripts, "script");
        ExtensionFunctionHooks extensions;
        if (c.extensions)
            extensions.find = FakeExtensionFind;
        extensions.argCount = FakeExtensionArgCount;
        Hooks_Install(g_ExtensionFunctionHooks, extensions, "host services");
        s_precompiled = c.precompiled;
        // A failed lookup must write -1 over this value. That differs from Function_GetEntry,
        // which leaves its outputs alone on a bad index.
        int32_t index = 12345;
        EXPECT_EQ(Function_Find(c.name, &index), c.found) << c.label;
        EXPECT_EQ(index, c.index) << c.label;
    }
}

TEST_F(Registry, ArgCountAcrossIndexSpace)
{
    Function_Add("one", FnA, 1, 0);
    Function_Add("any", FnA, -1, 0);
    ExtensionFunctionHooks extensions;
    extensions.find = FakeExtensionFind;
    extensions.argCount = FakeExtensionArgCount;
    Hooks_Install(g_ExtensionFunctionHooks, extensions, "host services");
    // The rows walk the ranges from low to high. Indices 0 and 1 are registered, while 2, -1 and
    // 99999 name no built-in and give -100. From 100000 to 499999 the answer is -1, with no script
    // hook installed. Index 500003 asks the extension hook about id 3, and 500004 passes on its
    // refusal of id 4.
    struct Case {
        int32_t index;
        int32_t expected;
    } cases[] = {
        {0, 1}, {1, -1}, {2, -100}, {-1, -100}, {99999, -100},
        {100000, -1}, {499998, -1}, {499999, -1},
        {500003, 2}, {500004, -100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Function_GetArgCount(c.index), c.expected) << c.index;

    // Without the hook the same index that just gave 2 counts as unknown.
    Hooks_Reset(g_ExtensionFunctionHooks);
    EXPECT_EQ(Function_GetArgCount(500003), -100);
}

TEST_F(Registry, TableRowsRegisterInOrder)
{
    const BuiltinRegistration rows[] = {
        {"first", FnA, 1, 0},
        {"second", FnB, -1, 1},
        {"third", FnA, 3, 0},
    };
    // An entry ahead of the table shows that the rows are appended: row i must land at index i +
    // 1.
    Function_Add("before", FnA, 0, 0);
    Function_AddTable(rows);
    for (int32_t i = 0; i < 3; ++i) {
        const BuiltinFunctionEntry* e = Function_GetEntryRecord(i + 1);
        // Stops the test here, because the checks below read through the pointer.
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e->name, rows[i].name);
        EXPECT_EQ(e->function, rows[i].function);
        EXPECT_EQ(e->argCount, rows[i].argCount);
        EXPECT_EQ(e->flag, rows[i].flag);
    }
}
