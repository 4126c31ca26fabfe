// Allocation log: record layout, name ids, context stack, threads, events.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/alloc_log.h"
#include "core/error_hook.h"
#include "core/hook_table.h"
#include "core/memory_manager.h"
#include "core/rvalue.h"
#include "core/vm_state.h"

namespace {

// Reads the binary allocation log back and compares it with the memory calls that produced it. A
// test allocates, frees or pushes contexts while the log is open; Finish then closes it, and
// ReadLog splits the file into records of tag, length and payload. The log must be closed before
// it is read, since records may still wait in the write buffer. A name is written once, in a NAME
// record, and later records refer to it by its id, counted from 0, with -1 for none.
struct Record {
    std::string tag;
    std::vector<uint8_t> payload;

    int32_t Int32(size_t at) const
    {
        int32_t v;
        // Copied, not read through a cast pointer, because the offset in the byte vector need not
        // be aligned for an int32_t.
        std::memcpy(&v, &payload[at], 4);
        return v;
    }
    uint64_t Pointer(size_t at) const
    {
        // The high half of an address comes first in the file. The casts to uint32_t keep a low
        // half with its top bit set from filling the high half with ones.
        return (static_cast<uint64_t>(static_cast<uint32_t>(Int32(at))) << 32) | static_cast<uint32_t>(Int32(at + 4));
    }
    std::string Text() const { return std::string(payload.begin(), payload.end()); }
};

std::vector<Record> ReadLog(const std::string& path)
{
    std::vector<Record> records;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return records;
    for (;;) {
        char tag[4];
        uint32_t length;
        // The header is a 4-byte tag and a 4-byte length. A short read here is the normal end of
        // the file.
        if (std::fread(tag, 1, 4, f) != 4 || std::fread(&length, 1, 4, f) != 4) break;
        Record r{std::string(tag, 4), std::vector<uint8_t>(length)};
        // A length of 0 is a valid record with no payload. A record cut off in the middle is
        // dropped and ends the reading.
        if (length > 0 && std::fread(r.payload.data(), 1, length, f) != length) break;
        records.push_back(r);
    }
    std::fclose(f);
    return records;
}

/// Opens a fresh log in the temporary folder for one test and closes it after;
/// every test runs with the 1 MB write buffer and unbuffered.
class AllocLogTest : public testing::TestWithParam<int32_t> {
protected:
    void SetUp() override
    {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name) {
            if (c == '/') c = '_';  // parameterised names carry "/<index>"
        }
        path_ = testing::TempDir() + "alloc_log_" + name;
        // A name left here would be logged as the context of the allocations.
        g_VMState.builtinName = "";
        // Contexts are recorded for the marked thread only, so the mark is set before a test
        // pushes any.
        MemLog_SetMainThreadMark(true);
        ASSERT_TRUE(MemLog_Open(path_.c_str(), GetParam()));
    }
    void TearDown() override
    {
        // Closes the log again after Finish, and for the first time when an ASSERT ended the test
        // early. The file is removed only after that.
        MemLog_Close();
        MemLog_SetMainThreadMark(false);
        Hooks_Reset(g_MemLogHooks);
        std::remove(path_.c_str());
    }
    std::vector<Record> Finish()
    {
        MemLog_Close();
        return ReadLog(path_);
    }
    std::string path_;
};

void CheckStringCopyRecords(const std::vector<Record>& records, const void* first, const void* second)
{
    // NAME "string copy" (id 0), ALLC first; ALLC second with no new NAME.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].tag, "NAME");
    EXPECT_EQ(records[0].Text(), "string copy");
    ASSERT_EQ(records[1].tag, "ALLC");
    // 8 bytes of address, 8 of size, 4 of context id and 4 for the number of stack frames.
    EXPECT_EQ(records[1].payload.size(), 24u);
    EXPECT_EQ(records[1].Pointer(0), reinterpret_cast<uintptr_t>(first));
    // Five letters and the terminator.
    EXPECT_EQ(records[1].Int32(8), 6);  // size as int64, low half
    EXPECT_EQ(records[1].Int32(12), 0);
    EXPECT_EQ(records[1].Int32(16), 0);  // context id
    EXPECT_EQ(records[1].Int32(20), 0);  // N
    EXPECT_EQ(records[2].tag, "ALLC");
    EXPECT_EQ(records[2].Pointer(0), reinterpret_cast<uintptr_t>(second));
    // The second copy refers to the same id 0, which is why no second NAME is needed.
    EXPECT_EQ(records[2].Int32(16), 0);
}

}  // namespace

TEST_P(AllocLogTest, StringCopyContextWritesNameOnce)
{
    char* a = VM_StrDup("hello");
    char* b = VM_StrDup("world");
    std::vector<Record> records = Finish();
    CheckStringCopyRecords(records, a, b);
    // Freed only after the log is closed, so no FREE records join the three expected ones.
    VM_Free(a);
    VM_Free(b);
}

TEST_P(AllocLogTest, FreeAndReallocRecords)
{
    void* p = MemoryManager_Alloc(200, __FILE__, __LINE__, false);
    void* q = MemoryManager_Realloc(p, 400, __FILE__, __LINE__);
    MemoryManager_Free(q);
    std::vector<Record> records = Finish();
    // ALLC p, then realloc as ALLC q + FREE p, then FREE q; no REAL record.
    std::vector<std::string> tags;
    for (const Record& r : records) tags.push_back(r.tag);
    EXPECT_EQ(tags, (std::vector<std::string>{"ALLC", "ALLC", "FREE", "FREE"}));
    EXPECT_EQ(records[0].Int32(16), -1);  // no context
    EXPECT_EQ(records[2].payload.size(), 8u);
    // The block is long gone; only its address is compared.
    EXPECT_EQ(records[2].Pointer(0), reinterpret_cast<uintptr_t>(p));
    EXPECT_EQ(records[3].Pointer(0), reinterpret_cast<uintptr_t>(q));
}

TEST_P(AllocLogTest, WorkerThreadCarriesNoContext)
{
    // Starts at -1 so that the 0 expected below must have come from the worker's push.
    int32_t depth = -1;
    void* block = nullptr;
    MemoryManager_PushContext("main only");
    std::thread worker([&] {
        depth = MemoryManager_PushContext("worker");
        block = MemoryManager_Alloc(16, __FILE__, __LINE__, false);
        MemoryManager_PopContext();
    });
    // Joining first makes the worker's writes to depth and block visible here.
    worker.join();
    MemoryManager_PopContext();
    MemoryManager_Free(block);
    std::vector<Record> records = Finish();
    EXPECT_EQ(depth, 0);
    ASSERT_EQ(records.size(), 2u);
    // The first record is no NAME, so neither the worker's context nor the one open on the main
    // thread reached the log.
    EXPECT_EQ(records[0].tag, "ALLC");
    EXPECT_EQ(records[0].payload.size(), 24u);
    EXPECT_EQ(records[0].Int32(16), -1);
    EXPECT_EQ(records[0].Int32(20), 0);
    EXPECT_EQ(records[1].tag, "FREE");
}

TEST_P(AllocLogTest, ContextStackCountsPastItsSlots)
{
    int32_t base = MemoryManager_PushContext("outer");
    for (int i = 0; i < 40; i++)
        MemoryManager_PushContext("deep");
    // One "outer", 40 "deep" and this one: the depth is counted on even where no slot is left to
    // keep the name. The 41 pops below must match it exactly.
    EXPECT_EQ(MemoryManager_PushContext("deeper"), base + 41);
    for (int i = 0; i < 41; i++)
        MemoryManager_PopContext();
    // Back at "outer": its slot was never overwritten.
    void* p = MemoryManager_Alloc(300, __FILE__, __LINE__, false);
    MemoryManager_PopContext();
    MemoryManager_Free(p);
    std::vector<Record> records = Finish();
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records[0].tag, "NAME");
    EXPECT_EQ(records[0].Text(), "outer");
    EXPECT_EQ(records[1].Int32(16), 0);
}

TEST_P(AllocLogTest, BuiltinNameAndCallStackAreRecorded)
{
    // Stands in for the script call stack with two frames, innermost first, each a name and a
    // line.
    Hooks_Set(g_MemLogHooks, &MemLogHooks::callStack, [](MemLogFrame* frames, int32_t max) -> int32_t {
        EXPECT_GE(max, 2);
        frames[0] = {"cvl_Script_inner", 12};
        frames[1] = {"cvl_Object_player_Step_0", 40};
        return 2;
    }, "script");
    g_VMState.builtinName = "string_repeat";
    void* p = MemoryManager_Alloc(64, __FILE__, __LINE__, false);
    // Cleared before the free, so the name applies to the one allocation only.
    g_VMState.builtinName = "";
    MemoryManager_Free(p);
    std::vector<Record> records = Finish();
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].Text(), "string_repeat");
    EXPECT_EQ(records[1].Text(), "cvl_Script_inner");
    EXPECT_EQ(records[2].Text(), "cvl_Object_player_Step_0");
    const Record& allc = records[3];
    // Two frames add 2 * 8 bytes to the 24, each a name id and a line. The built-in took id 0, so
    // the frames have 1 and 2.
    ASSERT_EQ(allc.payload.size(), 24u + 16u);
    EXPECT_EQ(allc.Int32(16), 0);
    EXPECT_EQ(allc.Int32(20), 2);
    EXPECT_EQ(allc.Int32(24), 1);
    EXPECT_EQ(allc.Int32(28), 12);
    EXPECT_EQ(allc.Int32(32), 2);
    EXPECT_EQ(allc.Int32(36), 40);
}

TEST_P(AllocLogTest, EventsAndNameIds)
{
    MemLog_Event("SwitchRoom to %s", "room_start");
    std::string longText(900, 'e');
    MemLog_Event("%s", longText.c_str());
    // Looking up an unknown name doesn't register it: the first name added below still gets id 0.
    EXPECT_EQ(MemLog_NameId("never seen"), -1);
    std::vector<std::string> names;
    for (int i = 0; i < 40; i++) names.push_back("name" + std::to_string(i));
    for (int i = 0; i < 40; i++) EXPECT_EQ(MemLog_Name(names[i].c_str()), i);
    // Looks up all 40 again once they are in, so ids must survive the growth of the table.
    for (int i = 0; i < 40; i++) EXPECT_EQ(MemLog_NameId(names[i].c_str()), i);
    std::vector<Record> records = Finish();
    ASSERT_EQ(records.size(), 42u);
    EXPECT_EQ(records[0].tag, "EVNT");
    EXPECT_EQ(records[0].Text(), "SwitchRoom to room_start");
    // An event text is cut to 511 characters, here from 900.
    EXPECT_EQ(records[1].payload.size(), 511u);
    EXPECT_EQ(records[41].Text(), "name39");
}

// The parameter is the size of the write buffer: 1 << 20 bytes, or 0 for none.
INSTANTIATE_TEST_SUITE_P(BufferedAndUnbuffered, AllocLogTest, testing::Values(1 << 20, 0));

TEST(AllocLogClosed, NothingIsWrittenOrRegistered)
{
    MemLog_Close();
    EXPECT_FALSE(MemLog_IsOpen());
    EXPECT_EQ(MemLog_Name("anything"), -1);
    MemLog_Event("ignored %d", 1);
    // Allocation itself has to work without a log.
    void* p = MemoryManager_Alloc(10, __FILE__, __LINE__, false);
    MemoryManager_Free(p);
    EXPECT_FALSE(MemLog_Open("", 0));
    EXPECT_FALSE(MemLog_Open("/nonexistent-folder/x/log", 0));
}

TEST_P(AllocLogTest, OversizedNameIsDroppedFromItsRecord)
{
    std::string huge(20000, 'n');
    testing::internal::CaptureStdout();
    int32_t id = MemLog_Name(huge.c_str());
    testing::internal::GetCapturedStdout();
    // The name is too long to be written, but it still uses up an id and leaves an empty NAME
    // record, so ids go on matching the order of the records.
    EXPECT_EQ(id, 0);
    MemLog_Name("after");
    std::vector<Record> records = Finish();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].tag, "NAME");
    EXPECT_TRUE(records[0].payload.empty());
    EXPECT_EQ(records[1].Text(), "after");
}

TEST(AllocLogCommandLine, FileNameFollowsOptionUpToBlank)
{
    struct Case {
        const char* line;
        std::string name;
    };
    // The name starts right after the single blank behind the option and ends at the next one, so
    // two blanks give an empty name. Quotes are kept, and -memlogx is a different option.
    const Case cases[] = {
        {"game -memlog mem.bin -headless", "mem.bin"},
        {"game -memlog \"a.bin\"", "\"a.bin\""},
        {"game -memlog", ""},
        {"game -memlogx y", ""},
        {"game", ""},
        {"-memlog  twoblanks", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(MemLog_FileNameFromCommandLine(c.line), c.name);
    }
    std::string longName(3000, 'f');
    // A name of 3000 characters is cut to 2047.
    EXPECT_EQ(MemLog_FileNameFromCommandLine("x -memlog " + longName).size(), 2047u);
}
