// 3D primitives on the recording device: the 1001-vertex buffer is submitted
// at the kind's capacity, strips and fans keep their joining vertices, and
// vertex colours take the draw colour or their own.
#include <algorithm>
#include <cstring>

#include "graphics/d3d/primitive3d.h"
#include "graphics_fixture.h"

namespace {

using D3DPrimitiveTest = RecordingFixture;

// Sends vertices through the begin, vertex and end calls and reads back the draws that reach the
// recording device, mostly with x set to the vertex's index so that a piece shows where it was
// cut. Ending a primitive hands it to a batch, so FlushBatch must run before the draws are looked
// at. The cast here does not check the layout: it holds for draws in the position, normal, colour
// and UV format, and the pointer lasts as long as the draw's bytes. The last two tests call the
// continuation step directly on a buffer of their own.
const VertexPosNormalColourUV* VerticesOf(const RecordedDraw& d)
{
    return reinterpret_cast<const VertexPosNormalColourUV*>(d.bytes.data());
}

// Gives the vertex count of each draw in order, so one comparison checks both how many pieces
// there are and how long each is.
std::vector<int> Counts(const RecordingDevice& device)
{
    std::vector<int> out;
    for (const RecordedDraw& d : device.draws)
        out.push_back(d.count);
    return out;
}

TEST_F(D3DPrimitiveTest, LineStripOf2500IsDrawnInThreeJoinedPieces)
{
    GR_3D_PrimitiveBegin(3, -1);
    for (int i = 0; i < 2500; ++i)
        GR_3D_Vertex(static_cast<float>(i), 0, 0);
    GR_3D_PrimitiveEnd();
    FlushBatch();
    // The two cuts each repeat one vertex: 0 to 999, 999 to 1998, then 1998 to 2499, which makes
    // 502.
    ASSERT_EQ(Counts(device), (std::vector<int>{1000, 1000, 502}));
    // Each piece starts with the last vertex of the one before: no gap.
    EXPECT_EQ(VerticesOf(device.draws[1])[0].x, 999.0f);
    EXPECT_EQ(VerticesOf(device.draws[2])[0].x, 1998.0f);
    EXPECT_EQ(VerticesOf(device.draws[2])[501].x, 2499.0f);
    for (const RecordedDraw& d : device.draws) {
        EXPECT_EQ(d.type, PRIM_LINESTRIP);
        EXPECT_EQ(d.format, VF_POS_NORMAL_COLOUR_UV);
    }
}

TEST_F(D3DPrimitiveTest, TriangleListOf1500IsSubmittedAs999And501)
{
    // The batch joins consecutive list submissions into one draw, so the batch
    // is flushed at the primitive buffer's boundary to see each submission.
    GR_3D_PrimitiveBegin(4, -1);
    // 999 is the last multiple of three within the capacity of 1000, so a full list ends on a
    // whole triangle. The full buffer is held until one more vertex arrives, hence no draw yet.
    for (int i = 0; i < 999; ++i)
        GR_3D_Vertex(static_cast<float>(i), 0, 0);
    FlushBatch();
    EXPECT_TRUE(device.draws.empty());
    GR_3D_Vertex(999, 0, 0);
    FlushBatch();
    ASSERT_EQ(Counts(device), (std::vector<int>{999}));
    // The vertex that forced the submission is the only one in the buffer, as a list carries
    // nothing over.
    EXPECT_EQ(GR_3D_PrimitiveCount(), 1);
    for (int i = 1000; i < 1500; ++i)
        GR_3D_Vertex(static_cast<float>(i), 0, 0);
    GR_3D_PrimitiveEnd();
    FlushBatch();
    ASSERT_EQ(Counts(device), (std::vector<int>{999, 501}));
    int total = 0;
    for (const RecordedDraw& d : device.draws) {
        EXPECT_EQ(d.type, PRIM_TRIANGLELIST);
        for (int i = 0; i < d.count; ++i)
            EXPECT_EQ(VerticesOf(d)[i].x, static_cast<float>(total + i));
        // Advancing by the whole count checks that the pieces neither repeat nor lose a vertex.
        total += d.count;
    }
}

/// Signed doubled area of triangle k of a strip, with the strip's alternating
/// order undone: the same sign for every triangle means one facing.
float Facing(const VertexPosNormalColourUV* v, int k)
{
    // Needs k + 2 to be a valid index. On the zigzag (0,0), (1,1), (2,0), (3,1), triangle 0 has
    // the area -2 and triangle 1 has 2, which is negated to -2. The parity of k counts from the
    // start of the given piece, just as a separately drawn strip starts its winding afresh.
    const VertexPosNormalColourUV &a = v[k], &b = v[k + 1], &c = v[k + 2];
    const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    return k % 2 == 0 ? area : -area;
}

TEST_F(D3DPrimitiveTest, StripOfAnOddLengthKeepsOneFacingAcrossItsPieces)
{
    // A zigzag strip: vertex i at (i, i % 2); every triangle faces one way.
    GR_3D_PrimitiveBegin(5, -1);
    for (int i = 0; i < 1999; ++i)
        GR_3D_Vertex(static_cast<float>(i), static_cast<float>(i % 2), 0);
    GR_3D_PrimitiveEnd();
    FlushBatch();
    // Each later piece repeats two vertices and adds up to 998 new ones: 0 to 999, 998 to 1997,
    // then 1996 to 1998.
    ASSERT_EQ(Counts(device), (std::vector<int>{1000, 1000, 3}));
    // 1000 drawn (even): the next piece starts with the last two.
    EXPECT_EQ(VerticesOf(device.draws[1])[0].x, 998.0f);
    EXPECT_EQ(VerticesOf(device.draws[1])[1].x, 999.0f);
    const float expected = Facing(VerticesOf(device.draws[0]), 0);
    // A zero here would make every product below zero and leave no facing to compare with.
    ASSERT_NE(expected, 0.0f);
    for (const RecordedDraw& d : device.draws)
        for (int k = 0; k + 2 < d.count; ++k) {
            const float f = Facing(VerticesOf(d), k);
            // A triangle without area has no facing, so it is passed over.
            if (f != 0.0f) {
                EXPECT_GT(f * expected, 0.0f) << "triangle " << k;
            }
        }

    // Draws pile up on the device, so the first strip's pieces are cleared before the second is
    // counted.
    device.draws.clear();
    GR_3D_PrimitiveBegin(5, -1);
    for (int i = 0; i < 1003; ++i)
        GR_3D_Vertex(static_cast<float>(i), static_cast<float>(i % 2), 0);
    GR_3D_PrimitiveEnd();
    FlushBatch();
    ASSERT_EQ(Counts(device), (std::vector<int>{1000, 5}));
    // The strip is cut after an even count: B, C continue it.
    EXPECT_EQ(VerticesOf(device.draws[1])[0].x, 998.0f);
}

TEST_F(D3DPrimitiveTest, FanKeepsItsCentre)
{
    GR_3D_PrimitiveBegin(6, -1);
    for (int i = 0; i < 1500; ++i)
        GR_3D_Vertex(static_cast<float>(i), 0, 0);
    GR_3D_PrimitiveEnd();
    FlushBatch();
    // The second piece is the centre, the last rim vertex 999 and the 500 vertices still to come.
    ASSERT_EQ(Counts(device), (std::vector<int>{1000, 502}));
    EXPECT_EQ(VerticesOf(device.draws[1])[0].x, 0.0f);
    EXPECT_EQ(VerticesOf(device.draws[1])[1].x, 999.0f);
}

TEST_F(D3DPrimitiveTest, EndingTwiceSubmitsTwice)
{
    GR_3D_PrimitiveBegin(3, -1);
    for (int i = 0; i < 4; ++i)
        GR_3D_Vertex(static_cast<float>(i), 0, 0);
    GR_3D_PrimitiveEnd();
    GR_3D_PrimitiveEnd();
    FlushBatch();
    // Ending does not empty the buffer, so the second call sends the same four vertices again. A
    // line strip shows this as two draws, where the batch would join two lists into one.
    EXPECT_EQ(Counts(device), (std::vector<int>{4, 4}));
}

TEST_F(D3DPrimitiveTest, KindsOutsideOneToSixDrawNothingAndStayInTheBuffer)
{
    for (int kind : {0, 7, -3, 1 << 30}) {
        GR_3D_PrimitiveBegin(kind, -1);
        // 5000 vertices are far more than the buffer holds. With no valid kind there is no
        // submission to make room, so the count itself must stop at the buffer's size.
        for (int i = 0; i < 5000; ++i)
            GR_3D_Vertex(static_cast<float>(i), 0, 0);
        EXPECT_LE(GR_3D_PrimitiveCount(), kPrimitive3DBufferSize);
        GR_3D_PrimitiveEnd();
    }
    FlushBatch();
    EXPECT_TRUE(device.draws.empty());
}

TEST_F(D3DPrimitiveTest, VertexColoursComeFromTheDrawColourOrTheirOwn)
{
    GR_SetColour(0xFF0000);  // blue, script form 0xBBGGRR
    GR_SetAlpha(1.0f);
    ASSERT_EQ(GR_GetDrawColourDevice(), 0xFF0000FFu);
    GR_3D_PrimitiveBegin(1, -1);
    GR_3D_Vertex(0, 0, 0);
    GR_3D_VertexColour(0, 0, 0, 0, 1.0);
    GR_3D_VertexNormalColour(0, 0, 0, 1, 2, 3, 0x0000FF, 0.5);
    GR_3D_PrimitiveEnd();
    FlushBatch();
    ASSERT_EQ(device.draws.size(), 1u);
    const VertexPosNormalColourUV* v = VerticesOf(device.draws[0]);
    // The draw colour loses its lowest blue bit, FF to FE, while a vertex's own black gains the
    // lowest red bit, as the next line shows.
    EXPECT_EQ(v[0].colour, 0xFF0000FEu);
    EXPECT_EQ(v[1].colour, 0xFF010000u);
    // Alpha 0.5 is 127.5 of 255 and is cut down to 7F. The script's 0x0000FF is red, which sits in
    // the third byte from the right on the device.
    EXPECT_EQ(v[2].colour, 0x7FFF0000u);
    // The normal (1, 2, 3) is passed on as given, without being brought to unit length.
    EXPECT_EQ(v[2].nz, 3.0f);
}

TEST_F(D3DPrimitiveTest, UnknownTextureValuesDrawUntextured)
{
    for (intptr_t value : {intptr_t{5000}, intptr_t{123456789}, intptr_t{-7}}) {
        GR_3D_PrimitiveBegin(4, value);
        for (int i = 0; i < 3; ++i)
            GR_3D_VertexTexture(static_cast<float>(i), 0, 0, 0.5f, 0.25f);
        GR_3D_PrimitiveEnd();
        FlushBatch();
        ASSERT_FALSE(device.draws.empty());
        EXPECT_EQ(device.draws.back().texture, nullptr);
        // The texture coordinates are kept even though no texture is bound.
        EXPECT_EQ(VerticesOf(device.draws.back())[0].u, 0.5f);
    }
}

TEST_F(D3DPrimitiveTest, StripSubmissionsAtCapacityAreAlwaysEven)
{
    // The lengths lie around the cuts. For example 1001 gives 1000 and 3, while 2997 gives three
    // pieces of 1000 and one of 3.
    for (int length : {1000, 1001, 1002, 1999, 2000, 2001, 2997, 3004}) {
        device.draws.clear();
        GR_3D_PrimitiveBegin(5, -1);
        for (int i = 0; i < length; ++i)
            GR_3D_Vertex(static_cast<float>(i), static_cast<float>(i % 2), 0);
        GR_3D_PrimitiveEnd();
        FlushBatch();
        ASSERT_FALSE(device.draws.empty()) << length;
        // The last piece is left out because it may have any length; every earlier one must be
        // full and hand its last two vertices to the next.
        for (size_t k = 0; k + 1 < device.draws.size(); ++k) {
            EXPECT_EQ(device.draws[k].count, 1000) << length;
            EXPECT_EQ(VerticesOf(device.draws[k + 1])[0].x, VerticesOf(device.draws[k])[998].x) << length;
            EXPECT_EQ(VerticesOf(device.draws[k + 1])[1].x, VerticesOf(device.draws[k])[999].x) << length;
        }
    }
}

TEST(D3DPrimitiveContinuation, OddStripPieceContinuesThroughADegenerateTriangle)
{
    // A zigzag strip of 1300 vertices cut after 999: the second piece begins
    // B, B, C and every triangle of both pieces keeps the first one's facing.
    std::vector<VertexPosNormalColourUV> whole(1300);
    for (int i = 0; i < 1300; ++i)
        whole[i] = {static_cast<float>(i), static_cast<float>(i % 2), 0, 0, 0, 0, 0, 0, 0};
    std::vector<VertexPosNormalColourUV> buffer(kPrimitive3DBufferSize);
    std::copy(whole.begin(), whole.begin() + 999, buffer.begin());
    const float expected = Facing(whole.data(), 0);
    ASSERT_NE(expected, 0.0f);
    for (int k = 0; k + 2 < 999; ++k)
        EXPECT_GT(Facing(buffer.data(), k) * expected, 0.0f) << "first piece, triangle " << k;

    // Submissions at capacity are even, so the odd case is reached by calling the function
    // directly. It overwrites the front of the buffer with the vertices to keep and returns how
    // many there are.
    const int kept = Primitive3D_KeepContinuation(5, buffer.data(), 999);
    ASSERT_EQ(kept, 3);
    EXPECT_EQ(buffer[0].x, 997.0f);
    EXPECT_EQ(buffer[1].x, 997.0f);
    EXPECT_EQ(buffer[2].x, 998.0f);
    std::copy(whole.begin() + 999, whole.end(), buffer.begin() + kept);
    // Three kept vertices and the 301 left over make 304.
    const int count = kept + (1300 - 999);
    EXPECT_EQ(Facing(buffer.data(), 0), 0.0f);
    // Triangle 1 here is (997, 998, 999), which was triangle 997 of the whole strip. Both numbers
    // are odd, so the winding agrees; without the doubled vertex it would be triangle 0 and face
    // the other way.
    for (int k = 1; k + 2 < count; ++k)
        EXPECT_GT(Facing(buffer.data(), k) * expected, 0.0f) << "second piece, triangle " << k;
}

TEST(D3DPrimitiveContinuation, KeptVerticesByKind)
{
    // front lists the x values expected at the start of the buffer, which are the indices of the
    // kept vertices.
    struct Case {
        int kind, drawn, kept;
        std::vector<float> front;
    };
    // Kinds 1, 2 and 4 keep nothing, as does the unknown kind 0. A strip of a single vertex has no
    // edge to continue from, so it keeps nothing either.
    const Case cases[] = {
        {1, 1000, 0, {}},           {2, 1000, 0, {}},           {4, 999, 0, {}},
        {3, 1000, 1, {999}},        {5, 1000, 2, {998, 999}},   {5, 999, 3, {997, 997, 998}},
        {6, 1000, 2, {0, 999}},     {0, 1000, 0, {}},           {5, 1, 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<VertexPosNormalColourUV> buffer(kPrimitive3DBufferSize);
        for (int i = 0; i < c.drawn; ++i)
            buffer[i].x = static_cast<float>(i);
        ASSERT_EQ(Primitive3D_KeepContinuation(c.kind, buffer.data(), c.drawn), c.kept) << c.kind << " " << c.drawn;
        for (size_t i = 0; i < c.front.size(); ++i)
            EXPECT_EQ(buffer[i].x, c.front[i]) << c.kind << " " << c.drawn << " vertex " << i;
    }
}

}  // namespace
