// Vertex buffers through their built-ins on the recording device: sizes,
// the checked writers' element matching and fatal reports, the fast writers
// of release mode, submits (pieces, short data, frozen) and creation from
// binary buffers.
#include <gtest/gtest.h>

#include <cstring>

#include "command_output.h"
#include "core/buffer_registry.h"
#include "core/hook_table.h"
#include "core/ibuffer.h"
#include "graphics/vertex/vertex_buffer.h"
#include "graphics_fixture.h"
#include "script/error_report.h"
#include "script_call.h"

namespace {


// Drives the vertex built-ins by name. Each test starts with the checked writers, no formats of
// earlier tests and one format of stride 20 (8 bytes position, 4 colour, 8 texture coordinate);
// the byte counts in the tests rest on that stride.
class VertexBufferTest : public RecordingFixture {
protected:
    static void SetUpTestSuite()
    {
        // The suite's set-up can run more than once in a process, for instance when tests are
        // repeated, but the built-ins are registered just once.
        static bool registered = false;
        Error_InstallBuiltinHandler();
        // With a hook that does nothing, a fatal report returns to the test, which can then look
        // at lastError.
        Hooks_Set(g_FatalExitHooks, &FatalExitHooks::endProcess, [](int) {}, "script");
        if (!registered) {
            VertexFormat_RegisterFunctions();
            VertexBuffer_RegisterFunctions();
        }
        registered = true;
    }
    void SetUp() override
    {
        RecordingFixture::SetUp();
        VertexBuffer_SelectWriters(true);
        VertexFormat_FreeAll();
        VertexFormat_ResetBuilder();
        Error_ResetState();
        // This is set after the reset, here and in Reported, so that the reset cannot undo it.
        g_ErrorState.headless = true;
        // Position, colour, texture coordinate: stride 20.
        Call("vertex_format_begin", {});
        Call("vertex_format_add_position", {});
        Call("vertex_format_add_colour", {});
        Call("vertex_format_add_textcoord", {});
        format = Call("vertex_format_end", {});
    }
    void TearDown() override
    {
        // Some tests switch to the fast writers, so the checked ones are restored before the
        // tables are emptied.
        VertexBuffer_SelectWriters(true);
        VertexBuffer_FreeAll();
        VertexFormat_FreeAll();
        Error_ResetState();
        Buffer_FreeAll();
        RecordingFixture::TearDown();
    }
    bool Reported(const char* text)
    {
        // A part of the message is enough to match. The state is then cleared so that a later
        // check cannot be met by this old report.
        bool found = g_ErrorState.lastError.find(text) != std::string::npos;
        EXPECT_TRUE(found) << "wanted: " << text << "\ngot: " << g_ErrorState.lastError;
        Error_ResetState();
        g_ErrorState.headless = true;
        return found;
    }
    double NewBuffer()
    {
        // The buffer is returned already begun, so a test must call vertex_end before it submits
        // or freezes it.
        double vb = Call("vertex_create_buffer", {});
        Call("vertex_begin", {vb, format});
        return vb;
    }
    /// One vertex in format order.
    void Vertex(double vb, double x, double y, double colour, double alpha, double u, double v)
    {
        Call("vertex_position", {vb, x, y});
        Call("vertex_colour", {vb, colour, alpha});
        Call("vertex_texcoord", {vb, u, v});
    }
    std::vector<uint8_t> Bytes(double vb)
    {
        // Only the bytes up to writePos have been written; the storage beyond them is spare
        // capacity. The index must name an existing buffer.
        VertexBuffer* b = VertexBuffer_Get(static_cast<int>(vb));
        return std::vector<uint8_t>(b->data.begin(), b->data.begin() + static_cast<ptrdiff_t>(b->writePos));
    }
    double format = 0;
};

TEST_F(VertexBufferTest, SizesAndTheTableGrowth)
{
    // A request for 10 bytes is raised to the smallest size, 256; without a size the buffer gets
    // 32768.
    const double small = Call("vertex_create_buffer_ext", {10});
    EXPECT_EQ(Call("vertex_get_buffer_size", {small}), 256);
    EXPECT_EQ(Call("vertex_get_buffer_size", {Call("vertex_create_buffer", {})}), 32768);
    // Indices 0 and 1 are taken above, so this fills the table's 32 places. The next buffer gets
    // index 32 and the table doubles to 64, which still leaves 99 out of range.
    for (int i = 2; i < 32; ++i)
        Call("vertex_create_buffer", {});
    EXPECT_EQ(VertexBuffer_TableSize(), 32);
    EXPECT_EQ(Call("vertex_create_buffer", {}), 32);
    EXPECT_EQ(VertexBuffer_TableSize(), 64);
    EXPECT_EQ(Call("vertex_get_buffer_size", {99}), -1);
    Reported("Vertex Buffer index is out of range");
}

TEST_F(VertexBufferTest, ElementsMayComeInAnyOrderAndMatchPythonStructPacking)
{
    const double a = NewBuffer();
    Vertex(a, 1.5, -2, 0x3366CC, 0.5, 0.25, 1);
    const double b = NewBuffer();
    // The checked writers put each element at its place in the format, whatever the order of the
    // calls, so both buffers must hold the same bytes.
    Call("vertex_texcoord", {b, 0.25, 1});
    Call("vertex_colour", {b, 0x3366CC, 0.5});
    Call("vertex_position", {b, 1.5, -2});
    EXPECT_EQ(Bytes(a), Bytes(b));
    EXPECT_EQ(Call("vertex_get_number", {b}), 1);
    std::string hex;
    char pair[3];
    // Two digits per byte match Python's hex(). The format '<ffIff' is little-endian without
    // padding, 20 bytes in all, and print accounts for the newline added in the comparison.
    for (uint8_t byte : Bytes(a)) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    // Colour 0xBBGGRR with alpha 0.5 (127) as the word 0xAARRGGBB.
    const std::string python = CommandOutput("python3 -c \"import struct; print(struct.pack('<ffIff', 1.5, -2, 0x7FCC6633, 0.25, 1).hex())\"");
    EXPECT_EQ(hex + "\n", python);
}

TEST_F(VertexBufferTest, CheckedWritersReportMisuseFatally)
{
    // The format has a single position, so a second one before the colour and texture coordinate
    // has no place to go.
    const double vb = NewBuffer();
    Call("vertex_position", {vb, 0, 0});
    Call("vertex_position", {vb, 1, 1});
    Reported("VERTEX BUILDER: element already written, must write the whole vertex first\n\n");
    // The refused end leaves the buffer open with its vertex unfinished, which the submit and
    // freeze cases below depend on.
    Call("vertex_end", {vb});
    Reported("vertex_end: Must finish writing vertex before end.");
    struct Case {
        const char* name;
        std::initializer_list<double> args;
        const char* message;
    } cases[] = {
        {"vertex_normal", {vb, 0, 0, 1}, "VERTEX BUILDER: Vertex format does not contain selected type.\n\n"},
        {"vertex_float4", {vb, 0, 0, 0, 0}, "VERTEX BUILDER: Vertex format does not contain selected type.\n\n"},
        {"vertex_position", {vb, 0}, "VERTEX BUILDER: Illegal argument count"},
        {"vertex_position", {99, 0, 0}, "VERTEX BUILDER: Illegal vertex buffer specified."},
        {"vertex_position", {Call("vertex_create_buffer", {}), 0, 0}, "VERTEX BUILDER: Must use vertex_begin() before writing to buffer"},
        {"vertex_begin", {vb, 5}, "vertex_begin: Illegal vertex format specified."},
        {"vertex_submit", {vb, 6, -1}, "vertex_submit: Must finish with vertex_end() before submitting."},
        {"vertex_freeze", {vb}, "vertex_freeze: must end the vertex builder first"},
        {"vertex_delete_buffer", {99}, "vertex_delete_buffer: Invalid vertex buffer specified"},
        {"vertex_get_number", {99}, "vertex_get_number: specified vertex buffer doesn't exists"},
    };
    for (const Case& c : cases)
        Call(c.name, c.args), Reported(c.message);
    // The missing elements complete the vertex begun at the top, so vertex_end now succeeds. The
    // submit that was refused for an open buffer gets further and fails on its primitive type
    // instead.
    Call("vertex_colour", {vb, 0, 1});
    Call("vertex_texcoord", {vb, 0, 0});
    Call("vertex_end", {vb});
    Call("vertex_submit", {vb, 6, -1});
    Reported("vertex_submit: Primitive type error.");
}

TEST_F(VertexBufferTest, FastWritersAppendInCallOrderByteForByteAsChecked)
{
    // The vertices are written in format order because the fast writers do not sort: only then can
    // their bytes equal those of the checked writers.
    const double checked = NewBuffer();
    Vertex(checked, 3, 4, 0x0000FF, 1, 0.5, 0.75);
    Vertex(checked, -1, 2, 0x00FF00, 0.25, 0, 1);
    Error_ResetState();
    g_ErrorState.headless = true;
    VertexBuffer_SelectWriters(false);
    const double fast = NewBuffer();
    Vertex(fast, 3, 4, 0x0000FF, 1, 0.5, 0.75);
    Vertex(fast, -1, 2, 0x00FF00, 0.25, 0, 1);
    EXPECT_EQ(Bytes(fast), Bytes(checked));
    EXPECT_EQ(Call("vertex_get_number", {fast}), 2);
    // Any order in release mode: the bytes follow the calls.
    const VertexBuffer* b = VertexBuffer_Get(static_cast<int>(fast));
    // Two vertices of 20 bytes are stored, so this is 40.
    const uint64_t before = b->writePos;
    // The format has no such element, yet the fast writer appends its four bytes. Of 0x1FF only
    // the low byte 0xFF is kept.
    Call("vertex_ubyte4", {fast, 1, 2, 3, 0x1FF});
    EXPECT_EQ(b->writePos, before + 4);
    EXPECT_EQ(std::memcmp(b->data.data() + before, "\x01\x02\x03\xFF", 4), 0);
    // Four floats add 16 bytes to the 4 above.
    Call("vertex_float4", {fast, 1, 2, 3, 4});
    EXPECT_EQ(b->writePos, before + 20);
    // Writes to a buffer that is not being built are dropped.
    Call("vertex_position", {99, 1, 1});
    Call("vertex_end", {fast});
    Call("vertex_position", {fast, 1, 1});
    EXPECT_EQ(b->writePos, before + 20);
}

TEST_F(VertexBufferTest, SubmitCopiesWholeWrittenVerticesAndSplitsLargeOnes)
{
    // The stray float below is not in the format, and the checked writers would refuse it.
    VertexBuffer_SelectWriters(false);
    const double vb = NewBuffer();
    // Out of order: position and colour of vertex 1, then only a texcoord:
    // two elements counted as written but only 20 bytes stored... the count
    // says 1 vertex, 20 bytes: one whole vertex.
    Vertex(vb, 0, 0, 0xFFFFFF, 1, 0, 0);
    Call("vertex_float1", {vb, 5});  // 4 bytes, not a whole vertex
    Call("vertex_end", {vb});
    VertexBuffer* b = VertexBuffer_Get(static_cast<int>(vb));
    // The buffer holds 24 bytes. The count claims three vertices, but 24 / 20 gives one whole
    // vertex, and the submit must not read past what is stored.
    b->vertexCount = 3;  // as after element counts ran ahead of the bytes
    Call("vertex_submit", {vb, 1, -1});
    FlushBatch();
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].count, 1);
    EXPECT_EQ(device.draws[0].format, -20);

    device.draws.clear();
    const double big = NewBuffer();
    // At 20 bytes each these come to 1,400,000 bytes, so the buffer has to grow well past its
    // initial 32768, and the count exceeds the 65536 vertices of one piece.
    for (int i = 0; i < 70000; ++i)
        Vertex(big, i % 97, i % 89, 0xFFFFFF, 1, 0, 0);
    Call("vertex_end", {big});
    // A list goes in whole triangles (the batch may join the pieces again).
    device.draws.clear();
    Call("vertex_submit", {big, 4, -1});
    FlushBatch();
    // Joined together, the pieces must give the buffer's bytes exactly, with no vertex lost or
    // repeated at a cut. That includes the last one, left over since 70000 = 3 * 23333 + 1.
    std::vector<uint8_t> drawn;
    for (const RecordedDraw& d : device.draws)
        drawn.insert(drawn.end(), d.bytes.begin(), d.bytes.end());
    const std::vector<uint8_t> all = Bytes(big);
    EXPECT_EQ(drawn, all);
    // A strip's pieces repeat the two vertices that join them.
    device.draws.clear();
    // The second piece starts at vertex 65534, two before the cut, and so has 70000 - 65534 = 4466
    // vertices. Starting at an even vertex also keeps the strip's alternating winding.
    Call("vertex_submit", {big, 5, -1});
    FlushBatch();
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[0].count, 65536);
    EXPECT_EQ(device.draws[1].count, 70000 - 65536 + 2);
    EXPECT_EQ(std::memcmp(device.draws[1].bytes.data(), all.data() + 20 * 65534, 40), 0);
}

TEST_F(VertexBufferTest, FrozenBuffersDrawTheirDeviceCopyAndRefuseBuilding)
{
    const double vb = NewBuffer();
    for (int i = 0; i < 3; ++i)
        Vertex(vb, i, i * 2, 0x102030, 1, 0, 0);
    Call("vertex_end", {vb});
    // The bytes are taken before freezing, to compare both the batched and the frozen draw with
    // them.
    const std::vector<uint8_t> bytes = Bytes(vb);
    Call("vertex_submit", {vb, 4, -1});
    FlushBatch();
    Call("vertex_freeze", {vb});
    // No flush follows: a frozen buffer is drawn at once from its device copy instead of passing
    // through the batch.
    Call("vertex_submit", {vb, 4, -1});
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[0].bytes, bytes);
    EXPECT_EQ(device.draws[1].format, 1001);
    EXPECT_EQ(device.draws[1].bytes, bytes);
    // The vertex count survives the freeze, but the buffer can no longer be begun.
    EXPECT_EQ(Call("vertex_get_number", {vb}), 3);
    Call("vertex_begin", {vb, format});
    Reported("vertex_begin: Illegal vertex buffer specified.");
    // With its device buffer gone the contents cannot come back: nothing is drawn.
    VertexBuffer_ReleaseAllDevice();
    device.draws.clear();
    Call("vertex_submit", {vb, 4, -1});
    FlushBatch();
    EXPECT_TRUE(device.draws.empty());
}

TEST_F(VertexBufferTest, DeletedFormatStaysUsableForItsBuffers)
{
    const double vb = NewBuffer();
    Vertex(vb, 1, 2, 0, 1, 0, 0);
    Call("vertex_end", {vb});
    // The new format below takes over the freed index with a different layout. The submit must
    // still use stride 20, so the buffer cannot be looking its format up by index at that point.
    Call("vertex_format_delete", {format});
    Call("vertex_format_begin", {});
    Call("vertex_format_add_position_3d", {});
    EXPECT_EQ(Call("vertex_format_end", {}), format);
    Call("vertex_submit", {vb, 1, -1});
    FlushBatch();
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].format, -20);
}

TEST_F(VertexBufferTest, CreationFromBinaryBuffers)
{
    const double source = Buffer_Create(64, eBuffer_Grow, 1);
    IBuffer& grow = *Buffer_Get(static_cast<int32_t>(source));
    // Each byte holds its own offset, so a value found in a vertex buffer tells where it was read.
    for (int i = 0; i < 64; ++i)
        grow.GetData()[i] = static_cast<uint8_t>(i);
    // Without an explicit range only the used bytes are taken: 50 bytes hold two whole vertices of
    // 20, and the 10 left over are kept as well. The capacity is still the smallest, 256.
    grow.SetUsedSize(50);
    const double vb = Call("vertex_create_buffer_from_buffer", {source, format});
    VertexBuffer* b = VertexBuffer_Get(static_cast<int>(vb));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->capacity, 256u);
    EXPECT_EQ(b->writePos, 50u);
    EXPECT_EQ(b->vertexCount, 2);
    EXPECT_EQ(b->data[49], 49);

    // Three vertices from offset 4 are 60 bytes, up to the end at 64 and so past the used size of
    // 50. Here the capacity is exactly what is needed, not raised to 256.
    const double ext = Call("vertex_create_buffer_from_buffer_ext", {source, format, 4, 3});
    b = VertexBuffer_Get(static_cast<int>(ext));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->capacity, 60u);
    EXPECT_EQ(b->data[0], 4);
    EXPECT_EQ(b->vertexCount, 3);

    struct Refused {
        std::initializer_list<double> args;
        const char* message;
    } refused[] = {
        {{source, format, 0, -1}, "vertex_create_buffer_from_buffer_ext: could not create vertex buffer"},
        {{-1, format, 0, 1}, "vertex_create_buffer_from_buffer_ext: specified buffer doesn't exists"},
        {{source, 3, 0, 1}, "vertex_create_buffer_from_buffer_ext: specified vertex format doesn't exist"},
    };
    // Each refusal returns -1 as well as reporting.
    for (const Refused& r : refused) {
        EXPECT_EQ(Call("vertex_create_buffer_from_buffer_ext", r.args), -1);
        Reported(r.message);
    }
    // A range past the end of a buffer that does not wrap gives the bytes it
    // has and zeros; a negative offset reads from the start.
    b = VertexBuffer_Get(static_cast<int>(Call("vertex_create_buffer_from_buffer_ext", {source, format, 10, 3})));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->vertexCount, 3);
    EXPECT_EQ(b->data[53], 63);
    EXPECT_EQ(b->data[54], 0);
    b = VertexBuffer_Get(static_cast<int>(Call("vertex_create_buffer_from_buffer_ext", {source, format, -4, 1})));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->data[0], 0);
    EXPECT_EQ(b->data[19], 19);
    // A wrapping buffer is read around its end.
    const double wrapping = Buffer_Create(64, eBuffer_Wrap, 1);
    IBuffer& wrap = *Buffer_Get(static_cast<int32_t>(wrapping));
    for (int i = 0; i < 64; ++i)
        wrap.GetData()[i] = static_cast<uint8_t>(i);
    // From offset 50 there are 14 bytes left, so data[13] is byte 63 and data[14] is byte 0 again.
    b = VertexBuffer_Get(static_cast<int>(Call("vertex_create_buffer_from_buffer_ext", {wrapping, format, 50, 1})));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->data[13], 63);
    EXPECT_EQ(b->data[14], 0);
}

}  // namespace
