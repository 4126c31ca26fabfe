// Vertex formats through their built-ins: element layout, handles and their
// reuse, the misuse reports, and the byte-order swap.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "graphics/vertex/vertex_format.h"
#include "graphics_fixture.h"
#include "script/error_report.h"
#include "script_call.h"

namespace {

// Builds vertex formats through the script built-ins and inspects the resulting records with
// VertexFormat_Get. A format takes shape between vertex_format_begin and vertex_format_end, which
// returns its handle as a double. The half-built format, the format table and the error state are
// shared by the whole process, so SetUp and TearDown both reset them. The byte-swap test needs
// none of that state and fills a local VertexFormat directly.
class VertexFormatTest : public RecordingFixture {
protected:
    static void SetUpTestSuite()
    {
        // The static flag keeps registration to once per process, even when the suite is set up
        // again in a repeated run.
        static bool registered = false;
        if (!registered)
            VertexFormat_RegisterFunctions();
        registered = true;
    }
    void SetUp() override
    {
        RecordingFixture::SetUp();
        // An emptied table is what lets a test expect its first format in slot zero.
        VertexFormat_FreeAll();
        VertexFormat_ResetBuilder();
        Error_ResetState();
        // Set after Error_ResetState so that the reset cannot overwrite it.
        g_ErrorState.headless = true;
    }
    void TearDown() override
    {
        VertexFormat_ResetBuilder();
        VertexFormat_FreeAll();
        Error_ResetState();
        RecordingFixture::TearDown();
    }
};

TEST_F(VertexFormatTest, ElementsLayOutInOrderAndTheFirstHandleIsSlotZero)
{
    Call("vertex_format_begin", {});
    Call("vertex_format_add_position", {});
    Call("vertex_format_add_colour", {});
    Call("vertex_format_add_textcoord", {});
    const double handle = Call("vertex_format_end", {});
    // 16777216 is 2^24, the handle bit alone, so the slot index added to it is 0.
    EXPECT_EQ(handle, 16777216.0);
    VertexFormat* f = VertexFormat_Get(static_cast<int>(handle));
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->elements.size(), 3u);
    EXPECT_EQ(f->elements[0].offset, 0);
    // Offsets are running sums of the element sizes: the 8-byte position puts the colour at 8, its
    // 4 bytes put the texture coordinate at 12, and 8 more give the stride of 20.
    EXPECT_EQ(f->elements[1].offset, 8);
    EXPECT_EQ(f->elements[2].offset, 12);
    EXPECT_EQ(f->stride, 20);
    // One bit for each element by position: 1 + 2 + 4 = 7.
    EXPECT_EQ(f->mask, 7u);
    EXPECT_NE(f->declaration, nullptr);
    EXPECT_EQ(device.layoutStrides.back(), 20);
    // 5 lacks the handle bit, the next value is one slot past the end of the table, and -1 has the
    // handle bit set along with all the others.
    EXPECT_EQ(VertexFormat_Get(5), nullptr);
    EXPECT_EQ(VertexFormat_Get(kVertexFormatHandleBit + VertexFormat_TableCount()), nullptr);
    EXPECT_EQ(VertexFormat_Get(-1), nullptr);
}

TEST_F(VertexFormatTest, DeletedHandleComesBackForANewRecordWhileHoldersKeepTheOld)
{
    Call("vertex_format_begin", {});
    Call("vertex_format_add_position_3d", {});
    const double first = Call("vertex_format_end", {});
    // This reference keeps the record alive after the delete, so its stride can still be read
    // further down.
    VertexFormatRef held = VertexFormat_GetRef(static_cast<int>(first));
    // Huge and NaN handles name no format.
    for (double bad : {1e300, -1e300, std::nan(""), first + 4294967296.0})
        Call("vertex_format_delete", {bad});
    // The last bad value is the live handle plus 2^32. Cutting it to 32 bits would give the live
    // handle again and delete this record, so the range has to be checked on the double.
    EXPECT_EQ(VertexFormat_Get(static_cast<int>(first)), held.get());
    Call("vertex_format_delete", {first});
    EXPECT_EQ(VertexFormat_Get(static_cast<int>(first)), nullptr);
    Call("vertex_format_begin", {});
    Call("vertex_format_add_normal", {});
    Call("vertex_format_add_textcoord", {});
    Call("vertex_format_add_textcoord", {});
    const double second = Call("vertex_format_end", {});
    // A freed slot is handed out again, so an equal handle does not mean the same format.
    EXPECT_EQ(second, first);
    VertexFormat* f = VertexFormat_Get(static_cast<int>(second));
    // Comparing addresses is meaningful only because held still owns the old record; its memory
    // cannot have been reused.
    ASSERT_NE(f, held.get());
    EXPECT_EQ(held->stride, 12);
    // Two texture coordinates take usage indices 0 and 1.
    EXPECT_EQ(f->elements[1].usageIndex, 0);
    EXPECT_EQ(f->elements[2].usageIndex, 1);
    // Indices count per usage, so the normal starts at 0 and does not push up the texture
    // coordinates after it.
    EXPECT_EQ(f->elements[0].usageIndex, 0);
}

TEST_F(VertexFormatTest, MisuseIsReportedAndChangesNothing)
{
    Call("vertex_format_add_position", {});
    EXPECT_NE(TakeLastError().find("vertex_format_add_position(): haven't started a new format."), std::string::npos);
    Call("vertex_format_end", {});
    EXPECT_NE(TakeLastError().find("vertex_format_end(): Can't end format, you haven't started one yet."), std::string::npos);
    Call("vertex_format_begin", {});
    Call("vertex_format_add_position", {});
    // The refused begin must leave the open format and its position element in place; the element
    // count below builds on that.
    Call("vertex_format_begin", {});
    EXPECT_NE(TakeLastError().find("vertex_format_begin(): Can't start a new format, still creating another one."), std::string::npos);
    // 4294967297 is 2^32 + 1, which would pass as the valid type 1 if it were cut to 32 bits. The
    // last row is one argument short.
    struct Case {
        std::vector<RValue> args;
        const char* message;
    } cases[] = {
        {{RValue_Real(7), RValue_Real(1)}, "vertex_format_add_custom(): illegal types"},
        {{RValue_Real(1), RValue_Real(15)}, "vertex_format_add_custom(): illegal usage"},
        {{RValue_Real(1e300), RValue_Real(1)}, "vertex_format_add_custom(): illegal types"},
        {{RValue_Real(std::nan("")), RValue_Real(1)}, "vertex_format_add_custom(): illegal types"},
        {{RValue_Real(4294967297.0), RValue_Real(1)}, "vertex_format_add_custom(): illegal types"},
        {{RValue_Real(1), RValue_Real(-1e300)}, "vertex_format_add_custom(): illegal usage"},
        {{RValue_Real(1), RValue_Undefined()}, "vertex_format_add_custom(): incorrect formats."},
        {{RValue_Real(1)}, "vertex_format_add_custom(): Illegal argument count"},
    };
    for (const Case& c : cases) {
        CallBuiltin("vertex_format_add_custom", c.args);
        EXPECT_NE(TakeLastError().find(c.message), std::string::npos) << c.message;
    }
    CallBuiltin("vertex_format_add_colour", {RValue_Real(1)});
    EXPECT_NE(TakeLastError().find("vertex_format_add_colour(): Illegal argument count"), std::string::npos);
    // The first format kept its one element; 31 more fit, the 33rd does not.
    for (int i = 0; i < 31; ++i)
        Call("vertex_format_add_custom", {1, 12});
    // Each earlier report was taken by its own check, so an empty string here means that all 31
    // additions succeeded.
    EXPECT_EQ(TakeLastError(), "");
    Call("vertex_format_add_custom", {1, 12});
    EXPECT_NE(TakeLastError().find("vertex_format_add_custom(): Too many elements"), std::string::npos);
    const double handle = Call("vertex_format_end", {});
    VertexFormat* f = VertexFormat_Get(static_cast<int>(handle));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->elements.size(), 32u);
    // 32 elements use up the 32 mask bits, leaving none for a 33rd.
    EXPECT_EQ(f->mask, 0xFFFFFFFFu);
    EXPECT_EQ(f->stride, 8 + 31 * 4);
}

TEST_F(VertexFormatTest, SwapEndianReversesEachComponentAndWrapsAroundTheBlock)
{
    VertexFormat f;
    f.AddElement(2, 1, 1);  // float2
    f.AddElement(5, 2, 2);  // colour
    f.AddElement(6, 5, 4);  // ubyte4
    f.AddElement(1, 12, 8); // float1
    // 8 + 4 + 4 + 4 bytes, the five 4-byte words that the loop below walks for each vertex.
    ASSERT_EQ(f.stride, 20);
    // Three vertices from 10 would end at 70, so the clamped row swaps two. The circular row also
    // swaps two, as 50 bytes hold two whole 20-byte vertices; the second starts at (40 + 20) % 50
    // = 10.
    struct Case {
        const char* what;
        int n, start;
        int64_t size;
        bool wrap;
        std::vector<int> swappedVertexStarts;  // byte offsets of swapped vertices
    } cases[] = {
        {"plain", 2, 0, -1, false, {0, 20}},
        {"clamped to the block", 3, 10, 50, false, {10, 30}},
        {"circular", 3, 40, 50, true, {40, 10}},
        {"no size with wrap does nothing", 2, 0, -1, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> block(64);
        // Each byte holds its own index, so a misplaced byte shows, as does a write past a 50-byte
        // size.
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<uint8_t>(i);
        std::vector<uint8_t> want = block;
        const size_t b = c.size > 0 ? static_cast<size_t>(c.size) : block.size();
        // Reverses each word modulo the block size. In the circular row the word at 48 covers
        // bytes 48, 49, 0 and 1, so byte 48 receives the old byte 1 and byte 0 the old byte 49.
        for (int v : c.swappedVertexStarts)
            for (int word = 0; word < 5; ++word)
                for (int k = 0; k < 4; ++k)
                    want[(v + 4 * word + k) % b] = block[(v + 4 * word + 3 - k) % b];
        f.SwapEndian(block.data(), c.n, c.start, c.size, c.wrap);
        EXPECT_EQ(block, want);
    }
}

}  // namespace
