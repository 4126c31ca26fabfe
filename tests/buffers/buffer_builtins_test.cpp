// The buffer registry and the buffer_* built-ins: registration order, slot
// reuse, argument checks with their messages, and the built-ins over files,
// digests and vertex buffers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/file_test_support.h"
#include "core/buffer_registry.h"
#include "buffers/builtins/buffer_builtins.h"
#include "core/hook_table.h"
#include "script/builtins_test_util.h"

using namespace builtin_test;

namespace {

// Calls the buffer functions by name and checks their results, the reported text and the state of
// the buffer registry. BufferBuiltinTest covers work in memory, and BufferFileBuiltinTest adds
// private folders for saving and loading. Both free all buffers before and after a test, so the
// first buffer created gets index 0, and many tests rely on such indices. A refused call is mostly
// checked twice, by its default result and by its message; taking the message also clears it, so
// the next check sees only newer text.
class BufferBuiltinTest : public BuiltinTest {
protected:
    void SetUp() override
    {
        BuiltinTest::SetUp();
        // Buffers left over from elsewhere would shift the indices that the tests expect.
        Buffer_FreeAll();
        InitBufferFunctions();
    }
    void TearDown() override
    {
        Buffer_FreeAll();
        // Done here and not in the test that sets the hook, so it also happens when an ASSERT ends
        // that test early.
        Hooks_Reset(g_BufferVertexHooks);
        BuiltinTest::TearDown();
    }
    // Takes the pending report while searching it, so a second call for the same message would
    // fail.
    static bool Reported(const char* text) { return TakeReport().find(text) != std::string::npos; }
};

TEST_F(BufferBuiltinTest, AllThirtyFiveAreRegisteredInOrderWithTheirCounts)
{
    const std::pair<const char*, int32_t> expected[] = {
        {"buffer_create", 3}, {"buffer_delete", 1}, {"buffer_write", 3}, {"buffer_read", 2}, {"buffer_poke", 4},
        {"buffer_peek", 3}, {"buffer_seek", 3}, {"buffer_save", 2}, {"buffer_save_ext", 4}, {"buffer_load", 1},
        {"buffer_load_ext", 3}, {"buffer_load_partial", 5}, {"buffer_save_async", 4}, {"buffer_load_async", 4},
        {"buffer_async_group_begin", 1}, {"buffer_async_group_end", 0}, {"buffer_async_group_option", 2},
        {"buffer_copy", 5}, {"buffer_exists", 1}, {"buffer_fill", 5}, {"buffer_get_size", 1}, {"buffer_tell", 1},
        {"buffer_resize", 2}, {"buffer_md5", 3}, {"buffer_sha1", 3}, {"buffer_base64_encode", 3},
        {"buffer_base64_decode", 1}, {"buffer_base64_decode_ext", 3}, {"buffer_sizeof", 1}, {"buffer_get_address", 1},
        {"buffer_get_surface", 5}, {"buffer_set_surface", 5}, {"buffer_create_from_vertex_buffer", 3},
        {"buffer_create_from_vertex_buffer_ext", 5}, {"buffer_copy_from_vertex_buffer", 5},
    };
    // Positions are counted from buffer_create, so functions registered before the family don't
    // matter, but a gap or a swap inside it does.
    int32_t first = -1;
    ASSERT_TRUE(Function_Find("buffer_create", &first));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const BuiltinFunctionEntry* e = Function_GetEntryRecord(first + static_cast<int32_t>(i));
        // Has to stop the test, as the next lines read through the pointer.
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e->name, expected[i].first);
        EXPECT_EQ(e->argCount, expected[i].second) << e->name;
        EXPECT_EQ(e->flag, 0);
    }
}

TEST_F(BufferBuiltinTest, SlotsAreReusedAndTheRegistryGrowsByDoubling)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(CallReal("buffer_create", {Num(8), Num(eBuffer_Fixed), Num(1)}), i);
    Call("buffer_delete", {Num(1)});
    // The slot freed by the delete is used again before a new one: the answer is 1, not 3.
    EXPECT_EQ(CallReal("buffer_create", {Num(8), Num(eBuffer_Grow), Num(1)}), 1);
    EXPECT_EQ(Buffer_RegistryLength(), 32);
    // Adds 30 buffers to the 3 in use. The 33rd no longer fits the 32 slots, so the registry
    // doubles to 64.
    for (int i = 3; i < 33; ++i)
        CallReal("buffer_create", {Num(4), Num(eBuffer_Fixed), Num(1)});
    EXPECT_EQ(Buffer_RegistryLength(), 64);
    RValue exists = Call("buffer_exists", {Num(1)});
    // The kind is checked as well as the value, because the answer must be a boolean and not a
    // plain number, for a buffer that exists and for one that is gone.
    EXPECT_EQ(RValue_Kind(exists), VALUE_BOOL);
    Call("buffer_delete", {Num(1)});
    RValue gone = Call("buffer_exists", {Num(1)});
    EXPECT_EQ(RValue_Kind(gone), VALUE_BOOL);
    EXPECT_EQ(gone.val, 0);
}

TEST_F(BufferBuiltinTest, CreateChecksSizeAlignmentAndType)
{
    struct Bad {
        double size, type, alignment;
        const char* message;
    };
    // Tries sizes at and below zero, then alignments above and below the accepted range, with the
    // other arguments valid so that only one check can fail.
    const Bad cases[] = {{0, eBuffer_Grow, 1, "buffer_create: Illegal size"},
                         {-3, eBuffer_Fixed, 1, "buffer_create: Illegal size"},
                         {16, eBuffer_Fixed, 2048, "buffer_create: Illegal alignment size"},
                         {16, eBuffer_Fixed, 0, "buffer_create: Illegal alignment size"}};
    for (const Bad& c : cases) {
        EXPECT_EQ(CallReal("buffer_create", {Num(c.size), Num(c.type), Num(c.alignment)}), -1);
        EXPECT_TRUE(Reported(c.message)) << c.message;
    }
    // The refused calls took no slot and did not even give the registry its first slots.
    EXPECT_EQ(Buffer_RegistryLength(), 0);
    // An unknown type ends in the fatal error hook, whereas a bad size or alignment gives a report
    // and -1.
    CallReal("buffer_create", {Num(4), Num(7), Num(1)});
    ASSERT_EQ(FatalErrors().size(), 1u);
    EXPECT_NE(FatalErrors()[0].find("Unknown buffer type"), std::string::npos);
    // 1024 is accepted and kept at the largest alignment.
    double b = CallReal("buffer_create", {Num(4), Num(eBuffer_Fixed), Num(1024)});
    EXPECT_EQ(Buffer_Get(static_cast<int32_t>(b))->Alignment(), BUFFER_MAX_ALIGNMENT);
}

TEST_F(BufferBuiltinTest, ReadsPastTheEndReportOnStandardBuffersOnly)
{
    double fixed = CallReal("buffer_create", {Num(2), Num(eBuffer_Fixed), Num(1)});
    double fast = CallReal("buffer_create", {Num(2), Num(eBuffer_Fast), Num(1)});
    // Position 2 is the end of a 2-byte buffer. Seeking there is allowed, and it is the read that
    // goes past the end.
    Call("buffer_seek", {Num(fixed), Num(eBufferSeek_Start), Num(2)});
    EXPECT_EQ(CallReal("buffer_read", {Num(fixed), Num(eBuffer_U8)}), 0);
    EXPECT_TRUE(Reported("Attempting to read from outside the buffer, returning 0"));
    Call("buffer_seek", {Num(fast), Num(eBufferSeek_Start), Num(2)});
    EXPECT_EQ(CallReal("buffer_read", {Num(fast), Num(eBuffer_U8)}), 0);
    // The fast buffer also answers 0, but without a word.
    EXPECT_EQ(TakeReport(), "");
    EXPECT_EQ(CallReal("buffer_read", {Num(9), Num(eBuffer_U8)}), 0);
    EXPECT_TRUE(Reported("Illegal Buffer Index"));
}

TEST_F(BufferBuiltinTest, CheckedIndicesGiveTheDefaultResults)
{
    struct Probe {
        const char* name;
        std::vector<double> args;
        double result;
    };
    // The registry is empty, so index 5 is as illegal as -1. The default differs by function:
    // buffer_peek and buffer_save answer 0, the others -1.
    const Probe probes[] = {{"buffer_write", {5, eBuffer_U8, 1}, -1}, {"buffer_seek", {5, 0, 0}, -1},
                            {"buffer_get_size", {5}, -1},             {"buffer_tell", {5}, -1},
                            {"buffer_peek", {5, 0, eBuffer_U8}, 0},   {"buffer_save", {-1, 0}, 0}};
    for (const Probe& p : probes) {
        std::vector<RValue> args;
        for (double d : p.args)
            args.push_back(Num(d));
        // The table holds only numbers, so the file name that buffer_save needs is put in here.
        if (std::string(p.name) == "buffer_save")
            args[1] = Str("x.bin");
        RValue r = CallWith(p.name, args.data(), static_cast<int>(args.size()));
        EXPECT_EQ(r.val, p.result) << p.name;
        EXPECT_TRUE(Reported("Illegal Buffer Index")) << p.name;
        // The test made these values itself, so it also has to clear them, the text among them.
        for (RValue& v : args)
            RValue_Clear(&v);
    }
}

TEST_F(BufferBuiltinTest, CopyRefusesBadAndIdenticalIndices)
{
    double a = CallReal("buffer_create", {Num(4), Num(eBuffer_Fixed), Num(1)});
    double b = CallReal("buffer_create", {Num(4), Num(eBuffer_Fixed), Num(1)});
    // Stored with the lowest byte first, so the buffer holds 1, 2, 3, 4.
    Call("buffer_poke", {Num(a), Num(0), Num(eBuffer_U32), Num(0x04030201)});
    Call("buffer_copy", {Num(a), Num(0), Num(4), Num(a), Num(1)});
    EXPECT_TRUE(Reported("Source and Destination buffers can't be the same"));
    // Byte 1 is still 2. Had the copy onto itself gone through, it would now hold the 1 from byte
    // 0.
    EXPECT_EQ(CallReal("buffer_peek", {Num(a), Num(1), Num(eBuffer_U8)}), 2);
    Call("buffer_copy", {Num(a), Num(0), Num(4), Num(7), Num(0)});
    EXPECT_TRUE(Reported("Illegal Source Buffer Index"));
    // Copies bytes 1 and 2, holding 2 and 3, to offset 2 of the other buffer, where they read as
    // the 16-bit value 0x0302.
    Call("buffer_copy", {Num(a), Num(1), Num(2), Num(b), Num(2)});
    EXPECT_EQ(CallReal("buffer_peek", {Num(b), Num(2), Num(eBuffer_U16)}), 0x0302);
}

TEST_F(BufferBuiltinTest, DeleteKeepsABufferInUse)
{
    double a = CallReal("buffer_create", {Num(4), Num(eBuffer_Fixed), Num(1)});
    // A use that is still held makes buffer_delete refuse. It must be released before the buffer
    // can go, as the second delete shows.
    Buffer_Get(static_cast<int32_t>(a))->AddUse();
    Call("buffer_delete", {Num(a)});
    EXPECT_TRUE(Reported("Cannot delete buffer, it's in use"));
    // Stops the test here if the buffer is gone, since the next line calls a method on it.
    ASSERT_NE(Buffer_Get(static_cast<int32_t>(a)), nullptr);
    Buffer_Get(static_cast<int32_t>(a))->ReleaseUse();
    Call("buffer_delete", {Num(a)});
    EXPECT_EQ(Buffer_Get(static_cast<int32_t>(a)), nullptr);
    Call("buffer_delete", {Num(40)});  // outside the registry: nothing
    EXPECT_EQ(TakeReport(), "");
}

TEST_F(BufferBuiltinTest, ResizeRefusesNegativeSizesAndEmptiesAtZero)
{
    double a = CallReal("buffer_create", {Num(4), Num(eBuffer_Grow), Num(1)});
    Call("buffer_resize", {Num(a), Num(-1)});
    EXPECT_TRUE(Reported("buffer_resize: Illegal size"));
    EXPECT_EQ(CallReal("buffer_get_size", {Num(a)}), 4);
    // Zero is a legal size for resizing, though not for creating. The emptied buffer stays alive
    // and can grow again, here to 9.
    Call("buffer_resize", {Num(a), Num(0)});
    EXPECT_EQ(TakeReport(), "");
    EXPECT_EQ(CallReal("buffer_get_size", {Num(a)}), 0);
    Call("buffer_resize", {Num(a), Num(9)});
    EXPECT_EQ(CallReal("buffer_get_size", {Num(a)}), 9);
}

TEST_F(BufferBuiltinTest, SizeofAndAddress)
{
    // The position in this table is the type number, so it needs one entry for each of the 15
    // types the loop asks for.
    const int32_t sizes[] = {0, 1, 1, 2, 2, 4, 4, 2, 4, 8, 1, 0, 8, 0, 0};
    for (int32_t type = 0; type < 15; ++type)
        EXPECT_EQ(CallReal("buffer_sizeof", {Num(type)}), sizes[type]) << type;
    double a = CallReal("buffer_create", {Num(4), Num(eBuffer_Fixed), Num(1)});
    RValue p = Call("buffer_get_address", {Num(a)});
    EXPECT_EQ(RValue_Kind(p), VALUE_PTR);
    // The address is that of the buffer's own storage, not of a copy.
    EXPECT_EQ(p.ptr, Buffer_Get(static_cast<int32_t>(a))->GetData());
    Call("buffer_get_address", {Num(3)});
    EXPECT_TRUE(Reported("buffer_get_address: Illegal Buffer Index"));
}

TEST_F(BufferBuiltinTest, Base64DecodeMakesABufferOfTheDecodedBytes)
{
    double a = CallReal("buffer_base64_decode", {Str("aGVsbG8=")});
    ASSERT_GE(a, 0);
    // Eight characters with one padding sign stand for 2 * 3 - 1 = 5 bytes.
    EXPECT_EQ(CallReal("buffer_get_size", {Num(a)}), 5);
    // A size of -1 means everything from the offset to the end, so encoding gives back the text
    // that was decoded.
    EXPECT_EQ(CallText("buffer_base64_encode", {Num(a), Num(0), Num(-1)}), "aGVsbG8=");
    EXPECT_EQ(CallText("buffer_md5", {Num(a), Num(0), Num(-1)}), "5d41402abc4b2a76b9719d911017c592");
    // Digests only the 3 bytes from offset 1 on, unlike the MD5 above, which covers the whole
    // buffer.
    EXPECT_EQ(CallText("buffer_sha1", {Num(a), Num(1), Num(3)}), "d027b4c247e6911ac060b71f7a4979b6e52e773b");
    // Decodes to 2 bytes, which replace bytes 3 and 4. The first three bytes stay, so the encoded
    // text keeps its first four characters.
    Call("buffer_base64_decode_ext", {Num(a), Str("QUI="), Num(3)});
    EXPECT_EQ(CallText("buffer_base64_encode", {Num(a), Num(0), Num(-1)}), "aGVsQUI=");
}

// A user vertex buffer of ten 8-byte vertices.
bool TenVertices(int32_t index, BufferVertexSource* out)
{
    // Static, because the caller reads the bytes through a pointer after this function has
    // returned.
    static uint8_t bytes[80];
    // Each byte holds its own offset, so a value read back tells where it was copied from.
    for (int i = 0; i < 80; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    if (index != 3)
        return false;
    out->vertexCount = 10;
    out->stride = 8;
    out->bytes = bytes;
    return true;
}

TEST_F(BufferBuiltinTest, VertexBufferRangesAreClippedAndChecked)
{
    Hooks_Set(g_BufferVertexHooks, &BufferVertexHooks::source, TenVertices, "world");
    // Asks for 100 vertices from vertex 2 on, but only 8 are left, which makes 8 * 8 = 64 bytes.
    // The first one comes from offset 2 * 8 = 16.
    double a = CallReal("buffer_create_from_vertex_buffer_ext", {Num(3), Num(eBuffer_Fixed), Num(1), Num(2), Num(100)});
    ASSERT_GE(a, 0);
    EXPECT_EQ(CallReal("buffer_get_size", {Num(a)}), 64);
    EXPECT_EQ(CallReal("buffer_peek", {Num(a), Num(0), Num(eBuffer_U8)}), 16);
    EXPECT_EQ(CallReal("buffer_create_from_vertex_buffer", {Num(4), Num(eBuffer_Fixed), Num(1)}), -1);
    EXPECT_TRUE(Reported("buffer_create_from_vertex_buffer: Specified vertex buffer doesn't exist."));
    // The vertices are numbered 0 to 9, so a start of 10 is just out of range and is refused, not
    // clipped to nothing.
    EXPECT_EQ(CallReal("buffer_create_from_vertex_buffer_ext", {Num(3), Num(0), Num(1), Num(10), Num(1)}), -1);
    EXPECT_TRUE(Reported("buffer_create_from_vertex_buffer_ext: Specified start vertex out of range."));
    double b = CallReal("buffer_create", {Num(4), Num(eBuffer_Grow), Num(1)});
    // Of the 5 vertices asked for only the last one exists. Its 8 bytes go to offset 2, so the
    // 4-byte buffer grows to 10, and byte 2 holds 9 * 8 = 72.
    Call("buffer_copy_from_vertex_buffer", {Num(3), Num(9), Num(5), Num(b), Num(2)});
    EXPECT_EQ(CallReal("buffer_get_size", {Num(b)}), 10);
    EXPECT_EQ(CallReal("buffer_peek", {Num(b), Num(2), Num(eBuffer_U8)}), 72);
    Call("buffer_copy_from_vertex_buffer", {Num(3), Num(0), Num(1), Num(30), Num(0)});
    EXPECT_TRUE(Reported("buffer_copy_from_vertex_buffer: Illegal Destination Buffer Index"));
}

TEST_F(BufferBuiltinTest, SurfacesThatDoNotExistAreReported)
{
    double a = CallReal("buffer_create", {Num(64), Num(eBuffer_Fixed), Num(1)});
    Call("buffer_get_surface", {Num(a), Num(0), Num(0), Num(0), Num(0)});
    EXPECT_TRUE(Reported("Error in buffer_get_surface(): surface does not exist"));
    // Surface 0 doesn't exist here either, yet the report names the buffer, so the buffer index is
    // checked first.
    Call("buffer_set_surface", {Num(9), Num(0), Num(0), Num(0), Num(0)});
    EXPECT_TRUE(Reported("Error in buffer_set_surface(): Illegal Buffer Index"));
}

// The buffer family over a private game and save folder.
class BufferFileBuiltinTest : public FileTree {
protected:
    void SetUp() override
    {
        FileTree::SetUp();
        Function_Clear();
        Buffer_FreeAll();
        InitBufferFunctions();
        Hooks_Set(g_BuiltinErrorHooks, &BuiltinErrorHooks::report, CaptureFatal, "script");
        // Kept before headless is set, so that TearDown can put back the caller's state.
        m_saved = g_ErrorState;
        g_ErrorState.headless = true;
    }
    void TearDown() override
    {
        g_ErrorState = m_saved;
        Hooks_ResetField(g_BuiltinErrorHooks, &BuiltinErrorHooks::report);
        Buffer_FreeAll();
        Function_Clear();
        FileTree::TearDown();
    }
    ErrorState m_saved;
};

TEST_F(BufferFileBuiltinTest, SaveWritesTheFileAndAnswersZeroEitherWay)
{
    double a = CallReal("buffer_create", {Num(3), Num(eBuffer_Fixed), Num(1)});
    // The text fills the 3 bytes exactly and leaves no room for a terminator.
    Call("buffer_poke", {Num(a), Num(0), Num(eBuffer_Text), Str("abc")});
    EXPECT_EQ(CallReal("buffer_save", {Num(a), Str("saved.bin")}), 0);
    EXPECT_EQ(Read(save + "saved.bin"), "abc");
    // A path that can't be written also answers 0, so a script can't tell success from failure by
    // the result.
    EXPECT_EQ(CallReal("buffer_save", {Num(a), Str("/proc/nowhere/saved.bin")}), 0);
    // Offset 1 leaves 2 bytes, so the size of 5 is cut to 2 and the file holds "bc".
    Call("buffer_save_ext", {Num(a), Str("part.bin"), Num(1), Num(5)});
    EXPECT_EQ(Read(save + "part.bin"), "bc");
    double b = CallReal("buffer_load", {Str("saved.bin")});
    ASSERT_GE(b, 0);
    EXPECT_EQ(CallReal("buffer_get_size", {Num(b)}), 3);
    // Kept to show that the failed load below leaves the registry as long as it was. Slots 0 and 1
    // are taken, so slot 2 is where a leftover buffer would show.
    int32_t length = Buffer_RegistryLength();
    EXPECT_EQ(CallReal("buffer_load", {Str("missing.bin")}), -1);
    EXPECT_EQ(g_ErrorState.lastError.find("Cannot load buffer file") != std::string::npos, true);
    EXPECT_EQ(Buffer_Get(2), nullptr);
    EXPECT_EQ(Buffer_RegistryLength(), length);
    // Takes 1 byte from offset 2 of the file, the 'c', and puts it at offset 0 of the buffer.
    Call("buffer_load_partial", {Num(a), Str("saved.bin"), Num(2), Num(1), Num(0)});
    EXPECT_EQ(CallReal("buffer_peek", {Num(a), Num(0), Num(eBuffer_U8)}), 'c');
}

}  // namespace
