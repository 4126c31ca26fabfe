// Draw batching through the recording device: which primitives share a draw
// call and which states each call is drawn with.
#include "graphics_fixture.h"

namespace {

using BatchTest = RecordingFixture;

// Each filled rectangle goes in as two separate triangles of 3 vertices, so two rectangles give 2
// x 6 = 12. A triangle list links nothing between primitives, which is why they can share a call.
TEST_F(BatchTest, TwoRectanglesOfOneStateMakeOneDrawCall)
{
    GR_Draw_Rectangle(0, 0, 10, 10, false);
    GR_Draw_Rectangle(20, 20, 30, 30, false);
    FlushBatch();
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].type, PRIM_TRIANGLELIST);
    EXPECT_EQ(device.draws[0].count, 12);
}

// Colour travels in each vertex rather than in a device state, so changing it need not end the
// batch. Vertex 6 is the first one of the second rectangle.
TEST_F(BatchTest, ColourChangeAloneKeepsTheBatch)
{
    GR_Draw_Rectangle(0, 0, 10, 10, false);
    GR_SetColour(0x00FF00);
    GR_Draw_Rectangle(20, 20, 30, 30, false);
    FlushBatch();
    ASSERT_EQ(device.draws.size(), 1u);
    const auto* v = device.Vertices<VertexPosColourUV>(0);
    EXPECT_EQ(v[0].colour, 0xFF000000u);
    EXPECT_EQ(v[6].colour, 0xFF00FF00u);
}

// The blend change must wait until the first rectangle has been drawn: call 0 still has the old
// destination blend and only call 1 has the new one.
TEST_F(BatchTest, StateChangeSplitsAndFirstCallKeepsOldState)
{
    FlushBatch();  // defaults applied
    GR_Draw_Rectangle(0, 0, 10, 10, false);
    GR_State_SetBlendMode(1);
    GR_Draw_Rectangle(20, 20, 30, 30, false);
    FlushBatch();
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[0].states[RS_DESTBLEND], BLEND_INVSRCALPHA);
    EXPECT_EQ(device.draws[1].states[RS_DESTBLEND], BLEND_ONE);
}

TEST_F(BatchTest, StateSetBackBeforeDrawingKeepsTheBatch)
{
    FlushBatch();
    GR_Draw_Rectangle(0, 0, 10, 10, false);
    GR_State_SetBlendMode(1);
    GR_State_SetBlendMode(0);
    // Going back to the value already applied must clear the dirty bit, or the next rectangle
    // would split the batch for nothing.
    EXPECT_EQ(RenderStateCache::DirtyMask(), 0u);
    GR_Draw_Rectangle(20, 20, 30, 30, false);
    FlushBatch();
    EXPECT_EQ(device.draws.size(), 1u);
}

// Appending one strip or fan to another would join them with unwanted primitives, so three
// requests of the same type and state must stay three draws.
TEST_F(BatchTest, StripsAndFansNeverMerge)
{
    struct Case {
        const char* name;
        int type;
    } cases[] = {{"line strip", PRIM_LINESTRIP}, {"triangle strip", PRIM_TRIANGLESTRIP}, {"triangle fan", PRIM_TRIANGLEFAN}};
    for (const Case& c : cases) {
        device.draws.clear();
        for (int k = 0; k < 3; ++k) {
            auto* v = static_cast<VertexPosColour*>(AllocBatchVertices(c.type, nullptr, VF_POS_COLOUR, 4));
            for (int i = 0; i < 4; ++i)
                v[i] = {float(i), float(k), 0, 0xFFFFFFFF};
        }
        FlushBatch();
        EXPECT_EQ(device.draws.size(), 3u) << c.name;
    }
}

// Requests 1 to 4 each differ from the one before in type, texture or format; the fifth matches
// the fourth and joins it, 2 + 2 = 4 vertices. The texture is a made-up address, for comparing
// only.
TEST_F(BatchTest, TypeTextureOrFormatChangeSplits)
{
    auto* tex = reinterpret_cast<DeviceTexture*>(uintptr_t{0x1000});
    AllocBatchVertices(PRIM_TRIANGLELIST, nullptr, VF_POS_COLOUR, 3);
    AllocBatchVertices(PRIM_LINELIST, nullptr, VF_POS_COLOUR, 2);
    AllocBatchVertices(PRIM_LINELIST, tex, VF_POS_COLOUR, 2);
    AllocBatchVertices(PRIM_LINELIST, tex, VF_POS_COLOUR_UV, 2);
    AllocBatchVertices(PRIM_LINELIST, tex, VF_POS_COLOUR_UV, 2);
    FlushBatch();
    ASSERT_EQ(device.draws.size(), 4u);
    EXPECT_EQ(device.draws[2].texture, tex);
    EXPECT_EQ(device.draws[3].count, 4);
}

TEST_F(BatchTest, TrimLeavesOnlyTheUsedVertices)
{
    AllocBatchVertices(PRIM_TRIANGLELIST, nullptr, VF_POS_COLOUR, GetMaxBatchVertices());
    // The argument is the number of vertices to give back, not to keep: max - (max - 9) leaves 9.
    TrimBatchVertices(GetMaxBatchVertices() - 9);
    FlushBatch();
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].count, 9);
}

// Two vertices make no whole triangle, so the flush must not issue a draw of zero primitives.
TEST_F(BatchTest, EmptyPrimitiveCountDrawsNothing)
{
    AllocBatchVertices(PRIM_TRIANGLELIST, nullptr, VF_POS_COLOUR, 2);
    FlushBatch();
    EXPECT_TRUE(device.draws.empty());
}

TEST_F(BatchTest, LargeRunsSplitAtCapacityWithoutLosingVertices)
{
    // 20,000 rectangles of 6 vertices of 24 bytes overflow the initial array.
    for (int i = 0; i < 20000; ++i)
        GR_Draw_Rectangle(float(i % 100), float(i / 100), float(i % 100 + 1), float(i / 100 + 1), false);
    FlushBatch();
    int total = 0;
    for (const RecordedDraw& d : device.draws)
        total += d.count;
    // 20,000 x 6 vertices: a smaller sum means some were lost at a split, a larger one that some
    // were drawn twice.
    EXPECT_EQ(total, 120000);
    EXPECT_GT(device.draws.size(), 1u);
}

TEST_F(BatchTest, FlushAppliesPendingStatesWithoutABatch)
{
    FlushBatch();
    // Clearing the log drops the defaults sent by the first flush, so the single entry expected
    // below can only be the alpha test change.
    device.stateLog.clear();
    GR_State_SetAlphaTest(true);
    FlushBatch();
    ASSERT_EQ(device.stateLog.size(), 1u);
    EXPECT_EQ(device.stateLog[0], std::make_pair(int(RS_ALPHATESTENABLE), 1u));
}

}  // namespace
