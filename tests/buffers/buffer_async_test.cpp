// Asynchronous buffer saves and loads: grouping, the bytes taken at the call,
// the result map, checks at the call, and the sandbox of the file names.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../core/file_test_support.h"
#include "core/buffer_registry.h"
#include "core/hook_table.h"
#include "core/ds/ds_engine.h"
#include "core/ds/ds_map.h"
#include "core/ds/ds_registry.h"
#include "buffers/builtins/buffer_async.h"
#include "buffers/builtins/buffer_builtins.h"
#include "script/builtins_test_util.h"

using namespace builtin_test;

namespace {

// Runs asynchronous buffer saves and loads by hand. The built-ins pass their finished jobs to
// Keep, which queues them in g_jobs, and RunNext processes the front one, completes it and reads
// back the result map. A test can therefore change or delete a buffer between the call and the
// run, and see which state the job used. The fixture resets the group, the buffers, the hooks and
// the job numbers around each test, because the expected ids and indices depend on a fresh start.
std::vector<AsyncSaveLoadJob*> g_jobs;
// SetUp puts this back to 100, so the first job of a test is known to answer 100, which can't be
// confused with the -1 of a refused call.
int32_t g_nextId = 100;

// Stands in for the pending list: keeps the jobs until the test runs them.
int32_t Keep(AsyncSaveLoadJob* job)
{
    // The raw pointer is owned by this list until RunNext takes it out or TearDown frees it.
    g_jobs.push_back(job);
    return g_nextId++;
}

class BufferAsyncTest : public FileTree {
protected:
    void SetUp() override
    {
        FileTree::SetUp();
        Function_Clear();
        Buffer_FreeAll();
        AsyncSaveLoad_ResetGroup();
        InitBufferFunctions();
        FatalErrors().clear();
        Hooks_Set(g_BuiltinErrorHooks, &BuiltinErrorHooks::report, CaptureFatal, "script");
        // The copy is taken before headless is changed, so TearDown restores the state as it was.
        m_saved = g_ErrorState;
        g_ErrorState.headless = true;
        Hooks_Set(g_AsyncSaveLoadHooks, &AsyncSaveLoadHooks::submit, Keep, "buffers");
        g_nextId = 100;
        // Names used outside a group land in "default". The folder "slot1" is not made here
        // although a group test reads files from it, so saving has to create a missing group
        // folder.
        ASSERT_TRUE(Directory_Create((save + "default").c_str()));
        ASSERT_TRUE(Directory_Create((save + "g").c_str()));
    }
    void TearDown() override
    {
        // Frees the jobs that a test submitted but never ran.
        for (AsyncSaveLoadJob* job : g_jobs)
            AsyncSaveLoad_Free(job);
        g_jobs.clear();
        Hooks_Reset(g_AsyncSaveLoadHooks);
        AsyncSaveLoad_ResetGroup();
        g_ErrorState = m_saved;
        Hooks_ResetField(g_BuiltinErrorHooks, &BuiltinErrorHooks::report);
        Buffer_FreeAll();
        Function_Clear();
        FileTree::TearDown();
    }

    // Processes the oldest job and gives its map's "id", "status", "error".
    std::vector<double> RunNext()
    {
        EXPECT_FALSE(g_jobs.empty());
        // EXPECT_FALSE lets the function go on, so this return keeps front() from being called on
        // an empty vector.
        if (g_jobs.empty())
            return {};
        AsyncSaveLoadJob* job = g_jobs.front();
        // The job leaves the list before it runs, as it is freed below and TearDown must not free
        // it a second time.
        g_jobs.erase(g_jobs.begin());
        AsyncSaveLoad_Process(job);
        int32_t map = -1;
        // The 7 given here is the id that has to come back under "id" in the map.
        EXPECT_EQ(AsyncSaveLoad_Complete(job, 7, &map), 72);
        std::vector<double> values;
        // The order of the keys fixes the positions in the result: [0] is the id, [1] the status,
        // [2] the error.
        for (const char* key : {"id", "status", "error"}) {
            RValue k = RValue_String(key);
            DsMapEntry* e = DsMap_Get(map)->Find(&k);
            // A missing key becomes -99, which no test expects, so it can't pass for a status of
            // 0.
            values.push_back(e != nullptr ? e->value.val : -99);
            RValue_Clear(&k);
        }
        // The map goes only after its values have been copied out, since e points to an entry
        // found in it.
        DsMap_Destroy(map);
        AsyncSaveLoad_Free(job);
        return values;
    }

    // Makes a fixed buffer of alignment 1 and pokes the text in byte by byte, stopping at its
    // terminator or at size. An empty text leaves the buffer as it was created.
    double NewBuffer(int size, const char* bytes)
    {
        double b = CallReal("buffer_create", {Num(size), Num(eBuffer_Fixed), Num(1)});
        // The cast keeps bytes above 127 from turning negative where char is signed.
        for (int i = 0; bytes[i] != '\0' && i < size; ++i)
            Call("buffer_poke", {Num(b), Num(i), Num(eBuffer_U8), Num(static_cast<unsigned char>(bytes[i]))});
        return b;
    }

    ErrorState m_saved;
};

TEST_F(BufferAsyncTest, SaveOutsideAGroupTakesTheBytesAtTheCall)
{
    double b = NewBuffer(6, "abcdef");
    EXPECT_EQ(CallReal("buffer_save_async", {Num(b), Str("one.bin"), Num(1), Num(3)}), 100);
    // Changes a byte inside the saved range after the call. Bytes read only when the job runs
    // would give "Xcd" instead of "bcd".
    Call("buffer_poke", {Num(b), Num(1), Num(eBuffer_U8), Num('X')});
    EXPECT_EQ(RunNext(), (std::vector<double>{7, 1, 0}));
    EXPECT_EQ(Read(save + "default/one.bin"), "bcd");
}

TEST_F(BufferAsyncTest, AGroupWithOneUnwritableFileReportsStatusZero)
{
    double b = NewBuffer(4, "wxyz");
    Call("buffer_async_group_begin", {Str("slot1")});
    // Inside a group a save answers -1 because nothing is submitted yet; the one id for all three
    // files comes from buffer_async_group_end.
    EXPECT_EQ(CallReal("buffer_save_async", {Num(b), Str("a.bin"), Num(0), Num(4)}), -1);
    // Two steps up from slot1 leave the save folder, so this file is refused. It pulls the status
    // of the whole group to 0, yet the files before and after it are still written.
    Call("buffer_save_async", {Num(b), Str("../../escape.bin"), Num(0), Num(2)});
    Call("buffer_save_async", {Num(b), Str("c.bin"), Num(2), Num(2)});
    EXPECT_EQ(CallReal("buffer_async_group_end", {}), 100);
    EXPECT_EQ(RunNext()[1], 0);
    EXPECT_EQ(Read(save + "slot1/a.bin"), "wxyz");
    EXPECT_EQ(Read(save + "slot1/c.bin"), "yz");
    EXPECT_FALSE(Exists(root + "/escape.bin"));
    EXPECT_FALSE(Exists(save + "escape.bin"));
}

TEST_F(BufferAsyncTest, SaveChecksTheIndexAndRangeAtTheCall)
{
    double b = NewBuffer(4, "wxyz");
    EXPECT_EQ(CallReal("buffer_save_async", {Num(9), Str("a.bin"), Num(0), Num(4)}), -1);
    EXPECT_NE(g_ErrorState.lastError.find("Illegal Buffer Index"), std::string::npos);
    // Offset 2 plus size 4 ends at 6, past the 4 bytes of the buffer.
    EXPECT_EQ(CallReal("buffer_save_async", {Num(b), Str("a.bin"), Num(2), Num(4)}), -1);
    EXPECT_EQ(CallReal("buffer_save_async", {Num(b), Str("a.bin"), Num(-1), Num(2)}), -1);
    EXPECT_EQ(CallReal("buffer_load_async", {Num(b), Str("a.bin"), Num(-1), Num(2)}), -1);
    EXPECT_EQ(CallReal("buffer_load_async", {Num(12), Str("a.bin"), Num(0), Num(-1)}), -1);
    // An empty list shows that the bad calls were refused at once and not left to fail when a job
    // runs.
    EXPECT_TRUE(g_jobs.empty());
}

TEST_F(BufferAsyncTest, LoadGrowsTheBufferWhateverItsType)
{
    Write(save + "default/hundred.bin", std::string(100, 'q'));
    // The buffer is of the fixed type with 10 bytes, yet loading all 100 bytes of the file (size
    // -1) has to grow it to 100.
    double b = NewBuffer(10, "");
    EXPECT_EQ(CallReal("buffer_load_async", {Num(b), Str("hundred.bin"), Num(0), Num(-1)}), 100);
    EXPECT_EQ(RunNext()[1], 1);
    EXPECT_EQ(CallReal("buffer_get_size", {Num(b)}), 100);
    EXPECT_EQ(CallReal("buffer_peek", {Num(b), Num(99), Num(eBuffer_U8)}), 'q');
    // A plain name is found without the group folder, and in the game folder.
    Write(game + "plain.bin", "PQ");
    // Puts one byte at offset 3, so byte 3 becomes 'P' while byte 4 keeps the 'q' of the earlier
    // load.
    Call("buffer_load_async", {Num(b), Str("plain.bin"), Num(3), Num(1)});
    EXPECT_EQ(RunNext()[1], 1);
    EXPECT_EQ(CallReal("buffer_peek", {Num(b), Num(3), Num(eBuffer_U8)}), 'P');
    EXPECT_EQ(CallReal("buffer_peek", {Num(b), Num(4), Num(eBuffer_U8)}), 'q');
}

// The load is dropped whether the index is left empty or given to a new
// buffer, which keeps its size and bytes.
TEST_F(BufferAsyncTest, ABufferDeletedBeforeItsLoadIsSkipped)
{
    Write(save + "default/x.bin", "xx");
    double b = NewBuffer(4, "");
    Call("buffer_load_async", {Num(b), Str("x.bin"), Num(0), Num(-1)});
    Call("buffer_delete", {Num(b)});
    EXPECT_EQ(RunNext()[1], 0);
    EXPECT_EQ(Buffer_Get(static_cast<int32_t>(b)), nullptr);

    b = NewBuffer(4, "");
    Call("buffer_load_async", {Num(b), Str("x.bin"), Num(0), Num(-1)});
    Call("buffer_delete", {Num(b)});
    double reused = NewBuffer(4, "abcd");
    // The rest proves something only if the new buffer took the freed index, so that the index
    // alone can't tell the job its buffer is gone.
    ASSERT_EQ(reused, b);
    EXPECT_EQ(RunNext()[1], 0);
    EXPECT_EQ(CallReal("buffer_get_size", {Num(reused)}), 4);
    EXPECT_EQ(CallReal("buffer_peek", {Num(reused), Num(0), Num(eBuffer_U8)}), 'a');
}

TEST_F(BufferAsyncTest, MissingFilesAndEscapingNamesLoadNothing)
{
    Write(root + "/secret.bin", "secret");
    double b = NewBuffer(4, "");
    // The name ".." holds neither blanks nor slashes, the characters the group name check speaks
    // of, so the sandbox has to stop the load itself.
    Call("buffer_async_group_begin", {Str("..")});
    Call("buffer_load_async", {Num(b), Str("secret.bin"), Num(0), Num(-1)});
    Call("buffer_async_group_end", {});
    EXPECT_EQ(RunNext()[1], 0);
    Call("buffer_load_async", {Num(b), Str("../../secret.bin"), Num(0), Num(-1)});
    EXPECT_EQ(RunNext()[1], 0);
    // The byte is still 0, so neither attempt wrote into the buffer.
    EXPECT_EQ(CallReal("buffer_peek", {Num(b), Num(0), Num(eBuffer_U8)}), 0);
}

TEST_F(BufferAsyncTest, GroupMisuseIsFatal)
{
    double b = NewBuffer(4, "abcd");
    struct Misuse {
        std::vector<std::pair<const char*, std::vector<RValue>>> calls;
        const char* message;
    };
    Call("buffer_async_group_end", {});
    // The refused name opens no group, which is why the next begin with "g" adds no message.
    Call("buffer_async_group_begin", {Str("a b")});
    Call("buffer_async_group_begin", {Str("g")});
    // The second begin is refused and "g" stays open, so the save below still joins it.
    Call("buffer_async_group_begin", {Str("h")});
    Call("buffer_save_async", {Num(b), Str("s.bin"), Num(0), Num(1)});
    Call("buffer_load_async", {Num(b), Str("s.bin"), Num(0), Num(1)});
    // The group still holds its save, so this end is silent; the empty group after it gives the
    // last message.
    Call("buffer_async_group_end", {});
    Call("buffer_async_group_begin", {Str("g")});
    Call("buffer_async_group_end", {});
    const std::vector<std::string> expected = {
        "no matching buffer_group_begin", "Group name should not contain whitespace or slash characters.",
        "only one buffer group at a time", "mixing async save and loads in the same group",
        "no content in group to save"};
    // Comparing the whole list also catches an extra message or a wrong order.
    EXPECT_EQ(FatalErrors(), expected);
}

TEST_F(BufferAsyncTest, LoadsMixingBundleAndSaveFilesAreFatal)
{
    Write(game + "first.bin", "1");
    Write(save + "g/second.bin", "2");
    double b = NewBuffer(4, "");
    Call("buffer_async_group_begin", {Str("g")});
    Call("buffer_load_async", {Num(b), Str("first.bin"), Num(0), Num(-1)});
    // This file is found in the save folder and the first one in the game folder, and a group may
    // draw on only one of them.
    Call("buffer_load_async", {Num(b), Str("second.bin"), Num(0), Num(-1)});
    EXPECT_EQ(CallReal("buffer_async_group_end", {}), -1);
    ASSERT_EQ(FatalErrors().size(), 1u);
    EXPECT_EQ(FatalErrors()[0], "Do not mix buffer loads from bundle and savedata in one group.");
}

TEST_F(BufferAsyncTest, OptionsAndTheTemporaryLocationAllowList)
{
    EXPECT_EQ(CallReal("buffer_async_group_option", {Str("showdialog"), Num(1)}), 1);
    EXPECT_EQ(CallReal("buffer_async_group_option", {Str("subtitle"), Str("t")}), 1);
    // An option that is not taken answers 0, unlike the two above.
    EXPECT_EQ(CallReal("buffer_async_group_option", {Str("savepadindex"), Num(3)}), 0);
    // A folder outside the sandbox must not get onto the write list, while one below the save
    // folder is added and then covers the files in it.
    Call("buffer_async_group_option", {Str("temprloc"), Str(outside.c_str())});
    EXPECT_FALSE(PathWhitelist_ContainsPrefix(WriteWhitelist, (outside + "x.bin").c_str()));
    Call("buffer_async_group_option", {Str("temprloc"), Str((save + "extra").c_str())});
    EXPECT_TRUE(PathWhitelist_ContainsPrefix(WriteWhitelist, (save + "extra/x.bin").c_str()));
}

}  // namespace
