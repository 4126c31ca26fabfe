// The script table: SCPT reading, lookups, Script_Perform and preparation.
#include "vm_test_util.h"

#include <cstring>

#include "script/module.h"
#include "script/script_module.h"

using namespace vmtest;

namespace {
// A fake package image holding an SCPT chunk with the given slot names
// (null: empty slot) and code indices.
struct ScptImage {
    // Name and entry offsets count from the start of this buffer, not from the start of the chunk.
    std::vector<uint8_t> image;
    uint32_t chunkOffset = 0;
    uint32_t chunkSize = 0;

    // Appends the low byte first, whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            image.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    // Overwrites four bytes in place and checks no bounds, so at + 4 must not pass the end of the
    // image. It copies in the host's byte order, which matches U32 on little-endian hosts.
    void Put(size_t at, uint32_t v) { std::memcpy(image.data() + at, &v, 4); }

    // Lays out the names, padding, entries and then the chunk, so that every offset is known
    // before it is written. For {"scr_a"} the name starts at 8, padding ends at 16, the entry
    // takes 16 to 23, and the chunk starts at 24 with count 1 and offset 16, which makes its size
    // 8.
    explicit ScptImage(const std::vector<const char*>& names)
    {
        image.assign(8, 0);  // offset 0 never names an entry
        std::vector<uint32_t> nameOffsets;
        for (const char* n : names) {
            nameOffsets.push_back(n != nullptr ? static_cast<uint32_t>(image.size()) : 0);
            if (n != nullptr)
                image.insert(image.end(), n, n + std::strlen(n) + 1);
        }
        // Brings the entries, and with them the chunk, to a multiple of four bytes.
        while (image.size() % 4 != 0)
            image.push_back(0);
        std::vector<uint32_t> entryOffsets;
        for (size_t i = 0; i < names.size(); ++i) {
            // The offset is taken before the entry's two words are appended, so it points at the
            // name word. An empty slot keeps 0 and gets no entry.
            entryOffsets.push_back(names[i] != nullptr ? static_cast<uint32_t>(image.size()) : 0);
            if (names[i] != nullptr) {
                U32(nameOffsets[i]);
                U32(static_cast<uint32_t>(i));  // code index
            }
        }
        // The count is the chunk's first word and slot i's offset follows at 4 + 4 * i. The tests
        // use these positions to patch single words.
        chunkOffset = static_cast<uint32_t>(image.size());
        U32(static_cast<uint32_t>(names.size()));
        for (uint32_t e : entryOffsets)
            U32(e);
        chunkSize = static_cast<uint32_t>(image.size()) - chunkOffset;
    }
    // Hands over the whole image along with the chunk's range, because the entries and names lie
    // in front of the chunk. The chunk points into the vector, so the image must not grow while it
    // is in use.
    bool Load(std::string* error = nullptr)
    {
        return Script_Load(PackageChunk{image.data(), image.size(), chunkOffset, chunkSize, nullptr}, error);
    }
};
}  // namespace

// The script table and the recorded errors outlive a single test, so both are cleared before each
// one, and the scripts again after it.
class ScriptTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetErrors();
        RegisterTestBuiltins();
        ClearScripts();
    }
    void TearDown() override { ClearScripts(); }
};

TEST_F(ScriptTableTest, LoadAndLookups)
{
    // Slots 1 and 4 are empty but still count, which is why six is expected. "scr_twin" fills
    // slots 2 and 5.
    ScptImage pkg({"scr_a", nullptr, "scr_twin", "scr_b", nullptr, "scr_twin"});
    ASSERT_TRUE(pkg.Load());
    EXPECT_EQ(Script_Count(), 6);
    struct Case {
        int32_t index;
        bool exists;
        const char* name;
    };
    const Case cases[] = {
        {0, true, "scr_a"}, {1, false, "<undefined>"}, {3, true, "scr_b"},
        {-1, false, "<undefined>"}, {6, false, "<undefined>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Script_Exists(c.index), c.exists) << c.index;
        EXPECT_STREQ(Script_GetName(c.index), c.name) << c.index;
    }
    // With a duplicate name the later slot wins: 5, not 2. The built-in registry does the opposite
    // and returns its first match.
    EXPECT_EQ(Script_Find("scr_twin"), 5);
    EXPECT_EQ(Script_Find("scr_b"), 3);
    EXPECT_EQ(Script_Find("nothing"), -1);
    // The image writes the slot number as the code index, so the two agree here.
    EXPECT_EQ(Script_Get(3)->codeIndex, 3);
    int32_t index = -1;
    // The general lookup reaches the script table too and adds the script base: 100000 + 5.
    EXPECT_TRUE(Function_Find("scr_twin", &index));
    EXPECT_EQ(index, 100005);
}

// The SCPT row the package check runs: entries of at least 8 bytes, each
// with a readable name and existing code (or, with no code chunk, a
// readable text).
TEST_F(ScriptTableTest, TheScriptRowChecksNamesAndCode)
{
    const ChunkRow& row = g_ScriptModule.chunks[0];
    // The row is picked by position, so this stops the test if another chunk ever comes first.
    ASSERT_STREQ(row.tag, "SCPT");
    EXPECT_EQ(row.entrySize, 8);
    ASSERT_NE(row.check, nullptr);
    // The facts say whether there is a code chunk and how many codes it holds. With two codes, 1
    // is the highest valid index. The unpatched third slot names code 2, so the "whole" row has to
    // patch in 1. Without a code chunk the same word is read as the offset of a text: 8 is where
    // "scr_a" begins, and 0xFFFFFFF0, printed as 4294967280, lies outside the image.
    struct Case {
        const char* name;
        uint32_t entryWord;  // 0: the name, 4: the code; patched in the third entry
        uint32_t value;
        PackageFacts facts;
        const char* error;  // "" for a chunk the check takes
    };
    const Case cases[] = {
        {"whole", 4, 1, {15, true, 2}, ""},
        {"code beyond the table", 4, 2, {15, true, 2}, "script 2 names code 2, which does not exist"},
        {"name outside the file", 0, 0xFFFFFFF0u, {15, true, 2}, "script 2 has no readable name"},
        {"no code chunk: a text", 4, 8, {15, false, 0}, ""},
        {"no code chunk: text outside the file", 4, 0xFFFFFFF0u, {15, false, 0}, "script 2 names code 4294967280, which does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScptImage pkg({"scr_a", nullptr, "scr_b"});
        uint32_t entry;
        // Reads the third slot's entry offset: 4 bytes of count plus two slots of 4 bytes each
        // make 12.
        std::memcpy(&entry, pkg.image.data() + pkg.chunkOffset + 12, 4);
        pkg.Put(entry + c.entryWord, c.value);
        PackageChunk chunk{pkg.image.data(), pkg.image.size(), pkg.chunkOffset, pkg.chunkSize, nullptr};
        std::string error;
        // An empty expected text means the check must return true, and the next line then requires
        // that it wrote no message.
        EXPECT_EQ(row.check(chunk, c.facts, &error), *c.error == 0);
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(ScriptTableTest, MalformedChunksFailWithAMessage)
{
    // Offset 0 patches the script count and offset 4 the only entry offset. A count of 1000 would
    // need 4000 bytes of offsets, but this chunk holds 4.
    struct Case {
        const char* name;
        size_t patchAt;  // offset from the chunk start; SIZE_MAX: truncate
        uint32_t value;
        const char* error;
    };
    const Case cases[] = {
        {"count beyond the chunk", 0, 1000, "SCPT script count exceeds the chunk"},
        {"entry offset outside the image", 4, 0x7FFFFFFF, "SCPT entry offset outside the package"},
        {"entry at the image end", 4, 0xFFFFFFF0u, "SCPT entry offset outside the package"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScptImage pkg({"scr_a"});
        pkg.Put(pkg.chunkOffset + c.patchAt, c.value);
        std::string error;
        EXPECT_FALSE(pkg.Load(&error));
        EXPECT_EQ(error, c.error);
        // A failed load must leave no scripts behind, not a half-filled table.
        EXPECT_EQ(Script_Count(), 0);
    }
    // The name word sits in the entry, outside the chunk, so this case first follows slot 0's
    // offset to find it. It also loads without an error string, which covers the null default.
    ScptImage badName({"scr_a"});
    uint32_t entry;
    std::memcpy(&entry, badName.image.data() + badName.chunkOffset + 4, 4);
    badName.Put(entry, 0xFFFFFF00u);
    EXPECT_FALSE(badName.Load());
}

TEST_F(ScriptTableTest, PerformConsumesArgumentsAndRestoresTheBlock)
{
    int32_t inner = AddScript("inner", "call.i vmtest_argc 0\nret.v\n");
    (void)inner;
    // outer performs nothing itself; the test performs outer with 2
    // arguments and reads argument_count inside.
    int32_t outer = AddScript("outer", "call.i vmtest_argc 0\nret.v\n");
    // Script_Perform takes over both values and leaves them undefined, so the test does not free
    // the string itself.
    RValue args[2] = {RValue_String("a"), RValue_Real(2)};
    RValue result = RValue_Real(0);
    ASSERT_TRUE(Script_Perform(outer, nullptr, nullptr, 2, &result, args));
    EXPECT_DOUBLE_EQ(result.val, 2);
    EXPECT_EQ(RValue_Kind(args[0]), VALUE_UNDEFINED);
    EXPECT_EQ(RValue_Kind(args[1]), VALUE_UNDEFINED);
    // The argument block is global state. Outside a script it is null with count 0, and the call
    // has to put that back.
    EXPECT_EQ(g_ScriptArgs, nullptr);
    EXPECT_EQ(g_ScriptArgCount, 0);
    EXPECT_FALSE(Script_Perform(-1, nullptr, nullptr, 0, &result, nullptr));
    EXPECT_FALSE(Script_Perform(99, nullptr, nullptr, 0, &result, nullptr));
}

TEST_F(ScriptTableTest, EmptyCodeSucceedsWithoutRunning)
{
    int32_t s = AddScript("empty", "");
    // The 5 must survive: a script without code counts as a success but writes no result.
    RValue result = RValue_Real(5);
    EXPECT_TRUE(Script_Perform(s, nullptr, nullptr, 0, &result, nullptr));
    EXPECT_DOUBLE_EQ(result.val, 5);
}

TEST_F(ScriptTableTest, FailingRunRewritesTheLastErrorText)
{
    // Divides 1 by 0 inside the script. The return value is ignored on purpose; the test is about
    // the error text, which gets a line naming the script in front of the VM's message.
    int32_t s = AddScript("scr_bad", "push.i 1\npush.i 0\ndiv.i.i\n");
    RValue result = RValue_Real(0);
    Script_Perform(s, nullptr, nullptr, 0, &result, nullptr);
    EXPECT_EQ(g_ErrorState.lastCompileError, "In script scr_bad:\nDoDiv :: Divide by zero");
}

TEST_F(ScriptTableTest, PrepareWithoutCodeChunkFailsWithCompilationMessage)
{
    ScptImage pkg({"scr_a"});
    ASSERT_TRUE(pkg.Load());
    // The flag is global and is set back before the first check, because a failing ASSERT leaves
    // the function at once and would carry the change into later tests.
    g_ScriptHasCodeChunk = false;
    // Preparation reports this text below its own heading, so the expected output ends in "no
    // code".
    g_ErrorState.lastCompileError = "no code";
    bool ok = Script_Prepare();
    g_ScriptHasCodeChunk = true;
    EXPECT_FALSE(ok);
    ASSERT_EQ(Errors().output.size(), 1u);
    EXPECT_EQ(Errors().output[0], "ERROR!!! :: COMPILATION ERROR in Script: scr_a\nno code\n");
}

TEST_F(ScriptTableTest, PrepareInJavaScriptModeRunsTopLevelScriptsOnce)
{
    // Static, because the lambda below must convert to a plain function pointer and so cannot
    // capture a local. The reset that follows keeps the count right when the test is repeated in
    // one process.
    static int runs = 0;
    runs = 0;
    int32_t index;
    // Function_Add accepts duplicates, so the name is registered only if the lookup does not find
    // it.
    if (!Function_Find("vmtest_count_run", &index))
        Function_Add("vmtest_count_run", [](RValue*, CInstance*, CInstance*, int, RValue*) { ++runs; }, 0, 0);
    AddScript("top", "call.i vmtest_count_run 0\npopz.v\n");
    int32_t inner = AddScript("inner", "call.i vmtest_count_run 0\npopz.v\n");
    Script_Get(inner)->code->entryOffset = 4;  // starts inside its block: not run
    // Both scripts would add to the counter if they ran. Only "top" starts at the beginning of its
    // block, so preparing in this mode must leave the count at 1, not 2.
    g_VMJSMode = true;
    EXPECT_TRUE(Script_Prepare());
    g_VMJSMode = false;
    EXPECT_EQ(runs, 1);
}
