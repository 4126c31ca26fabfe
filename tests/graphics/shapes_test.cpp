// 2D shapes through the recording device: vertex counts, primitive types,
// offsets and colours as the drawing code lays them down.
#include <cmath>

#include "graphics_fixture.h"

namespace {

using ShapesTest = RecordingFixture;

// Bounding box of one draw. The tables fill it by position, so the order minX, minY, maxX, maxY
// must stay.
struct Extent {
    float minX, minY, maxX, maxY;
};

// V has to be the vertex type the shape was recorded with, because the raw bytes are stepped
// through with its size. The rectangles here are read as VertexPosColourUV, the wide line and the
// coloured circle as VertexPosColour.
template <typename V>
Extent ExtentOf(const RecordedDraw& d)
{
    const V* v = reinterpret_cast<const V*>(d.bytes.data());
    // The box starts inside out so that the first vertex replaces all four sides. A draw with no
    // vertices returns it unchanged, with min above max.
    Extent e{1e9f, 1e9f, -1e9f, -1e9f};
    for (int i = 0; i < d.count; ++i) {
        e.minX = std::fmin(e.minX, v[i].x);
        e.minY = std::fmin(e.minY, v[i].y);
        e.maxX = std::fmax(e.maxX, v[i].x);
        e.maxY = std::fmax(e.maxY, v[i].y);
    }
    return e;
}

// One row of the count table. The draw pointer takes a lambda without captures, so the arguments
// of a shape are written into its row. An empty calls list means the shape must draw nothing.
struct DrawShape {
    const char* name;
    void (*draw)();
    std::vector<std::pair<int, int>> calls;  // (type, count) per draw call
};

TEST_F(ShapesTest, VertexCountsAndTypes)
{
    // The counts follow from the geometry. A filled circle of 24 steps is 24 * 3 = 72 list
    // vertices, and its outline is 24 + 1 = 25 because the first point is repeated. The rectangle
    // outline is a closed strip of 5 plus 4 separate points. A plain line of no length still
    // draws, while a wide line or an arrow of no length has no direction and draws nothing.
    const DrawShape cases[] = {
        {"point", [] { GR_Draw_Point(1, 2); }, {{PRIM_POINTLIST, 1}}},
        {"line", [] { GR_Draw_Line(0, 0, 5, 5); }, {{PRIM_LINELIST, 2}}},
        {"zero line", [] { GR_Draw_Line(3, 3, 3, 3); }, {{PRIM_LINELIST, 2}}},
        {"wide line", [] { GR_Draw_LineWidth(0, 0, 10, 0, 4); }, {{PRIM_TRIANGLEFAN, 4}}},
        {"zero wide line", [] { GR_Draw_LineWidth(2, 2, 2, 2, 4); }, {}},
        {"triangle", [] { GR_Draw_Triangle(0, 0, 5, 0, 0, 5, false); }, {{PRIM_TRIANGLELIST, 3}}},
        {"triangle outline", [] { GR_Draw_Triangle(0, 0, 5, 0, 0, 5, true); }, {{PRIM_LINESTRIP, 4}}},
        {"rectangle", [] { GR_Draw_Rectangle(0, 0, 10, 10, false); }, {{PRIM_TRIANGLELIST, 6}}},
        {"rectangle outline", [] { GR_Draw_Rectangle(0, 0, 10, 10, true); }, {{PRIM_LINESTRIP, 5}, {PRIM_POINTLIST, 4}}},
        {"rectangle colour", [] { GR_Draw_RectangleColour(0, 0, 10, 10, 1, 2, 3, 4, false); }, {{PRIM_TRIANGLEFAN, 5}}},
        {"circle", [] { GR_Draw_Circle(50, 50, 10, false); }, {{PRIM_TRIANGLELIST, 72}}},
        {"circle outline", [] { GR_Draw_Circle(50, 50, 10, true); }, {{PRIM_LINESTRIP, 25}}},
        {"roundrect", [] { GR_Draw_RoundRect(0, 0, 40, 30, 10, 10, false); }, {{PRIM_TRIANGLEFAN, 30}}},
        {"roundrect outline", [] { GR_Draw_RoundRect(0, 0, 40, 30, 10, 10, true); }, {{PRIM_LINESTRIP, 30}}},
        {"arrow", [] { GR_Draw_Arrow(0, 0, 20, 0, 5); }, {{PRIM_LINELIST, 2}, {PRIM_TRIANGLELIST, 3}}},
        {"zero arrow", [] { GR_Draw_Arrow(4, 4, 4, 4, 5); }, {}},
        {"button", [] { GR_Draw_Button(0, 0, 20, 20, true); }, {{PRIM_TRIANGLELIST, 12}}},
        {"healthbar empty", [] { GR_Draw_Healthbar(0, 0, 100, 10, 0, 1, 2, 3, 4, 0, true, true); },
         {{PRIM_TRIANGLEFAN, 5}, {PRIM_LINESTRIP, 5}}},
        {"healthbar no back", [] { GR_Draw_Healthbar(0, 0, 100, 10, 50, 1, 2, 3, 4, 0, false, false); },
         {{PRIM_TRIANGLEFAN, 5}}},
    };
    for (const DrawShape& c : cases) {
        // Each row starts with an empty recording, so its own draws are numbered from 0.
        device.draws.clear();
        c.draw();
        FlushBatch();
        // The sizes must agree before the loop below indexes both lists. A mismatch ends the whole
        // test, so later rows are not run.
        ASSERT_EQ(device.draws.size(), c.calls.size()) << c.name;
        for (size_t i = 0; i < c.calls.size(); ++i) {
            EXPECT_EQ(device.draws[i].type, c.calls[i].first) << c.name;
            EXPECT_EQ(device.draws[i].count, c.calls[i].second) << c.name;
        }
    }
}

TEST_F(ShapesTest, FilledRectangleIgnoresArgumentOrder)
{
    // The same box is given first with its corners swapped, then in order. Both land in one draw,
    // so vertices 0 to 5 belong to the first call and 6 to 11 to the second.
    GR_Draw_Rectangle(10, 10, 0, 0, false);
    GR_Draw_Rectangle(0, 0, 10, 10, false);
    FlushBatch();
    ASSERT_EQ(device.draws.size(), 1u);
    const auto* v = device.Vertices<VertexPosColourUV>(0);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(v[i].x, v[i + 6].x);
        EXPECT_EQ(v[i].y, v[i + 6].y);
    }
    Extent e = ExtentOf<VertexPosColourUV>(device.draws[0]);
    EXPECT_EQ(e.minX, 0.0f);
    // The far edge is 10 + 1, so the filled rectangle covers the pixel at its second corner too.
    EXPECT_EQ(e.maxX, 11.0f);
}

TEST_F(ShapesTest, ColourRectangleKeepsOffsetWithSecondArgument)
{
    // The extra 1 goes to the second argument even when that is the smaller one: from (10, 0) the
    // 0 becomes 1 and the 10 ends as 10.01. The 0.01 shows on the larger edge when it is a whole
    // number, so 10 becomes 11.01 but 10.5 becomes 11.5.
    struct Case {
        float x1, y1, x2, y2;
        Extent expect;
    } cases[] = {
        {10, 10, 0, 0, {1.0f, 1.0f, 10.01f, 10.01f}},
        {0, 0, 10, 10, {0.0f, 0.0f, 11.01f, 11.01f}},
        {0, 0, 10.5f, 10.5f, {0.0f, 0.0f, 11.5f, 11.5f}},
    };
    for (const Case& c : cases) {
        device.draws.clear();
        GR_Draw_RectangleColour(c.x1, c.y1, c.x2, c.y2, 0, 0, 0, 0, false);
        FlushBatch();
        Extent e = ExtentOf<VertexPosColourUV>(device.draws[0]);
        EXPECT_FLOAT_EQ(e.minX, c.expect.minX);
        EXPECT_FLOAT_EQ(e.minY, c.expect.minY);
        EXPECT_FLOAT_EQ(e.maxX, c.expect.maxX);
        EXPECT_FLOAT_EQ(e.maxY, c.expect.maxY);
    }
}

TEST_F(ShapesTest, CirclePrecisionSteps)
{
    // The precision is limited to 4..64 and rounded down to a multiple of 4: 30 gives 28, 7 gives
    // 4, 100 gives 64 and -5 gives 4.
    struct Case {
        int asked, steps;
    } cases[] = {{30, 28}, {2, 4}, {100, 64}, {24, 24}, {7, 4}, {-5, 4}};
    for (const Case& c : cases) {
        GR_SetCirclePrecision(c.asked);
        EXPECT_EQ(GR_GetCirclePrecision(), c.steps) << c.asked;
        device.draws.clear();
        GR_Draw_Circle(0, 0, 5, true);
        FlushBatch();
        // The outline strip repeats its first point to close, so 28 steps make 29 vertices.
        EXPECT_EQ(device.draws[0].count, c.steps + 1);
    }
}

TEST_F(ShapesTest, CircleRingClosesAndCentreIsOffset)
{
    // The list holds triangles of centre, ring point, ring point. Vertex 0 is the centre with the
    // first colour and vertex 1 the ring at angle 0 with the second, at x = 100 + 1 + 20 = 121.
    GR_Draw_CircleColour(100, 50, 20, 0x0000FF, 0x00FF00, false);
    FlushBatch();
    const auto* v = device.Vertices<VertexPosColour>(0);
    EXPECT_FLOAT_EQ(v[0].x, 101.0f);
    EXPECT_FLOAT_EQ(v[0].y, 51.0f);
    EXPECT_EQ(v[0].colour, 0xFFFF0000u);
    EXPECT_EQ(v[1].colour, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(v[1].x, 121.0f);
    // Vertex 71 is the last of 72 and must meet vertex 1 again, or the circle would show a gap.
    // The tolerance covers the rounding of the angle after a full turn.
    EXPECT_NEAR(v[71].x, 121.0f, 1e-3);
    EXPECT_NEAR(v[71].y, 51.0f, 1e-3);
}

TEST_F(ShapesTest, RoundRectCornerLargerThanBoxIsLimited)
{
    // Corners of 100 do not fit a 20 x 10 box. Unlimited, their arcs would reach outside it;
    // limited, the shape spans 0 + 1 to 20 + 1.01 across and 0 + 1 to 10 + 1.01 down.
    GR_Draw_RoundRect(0, 0, 20, 10, 100, 100, false);
    FlushBatch();
    Extent e = ExtentOf<VertexPosColourUV>(device.draws[0]);
    EXPECT_NEAR(e.minX, 1.0f, 1e-3);
    EXPECT_NEAR(e.maxX, 21.01f, 1e-3);
    EXPECT_NEAR(e.minY, 1.0f, 1e-3);
    EXPECT_NEAR(e.maxY, 11.01f, 1e-3);
}

TEST_F(ShapesTest, WideLineQuadrilateral)
{
    GR_Draw_LineWidthColour(0, 0, 10, 0, 4, 0xFF, 0xFF00);
    FlushBatch();
    const auto* v = device.Vertices<VertexPosColour>(0);
    // Half the width, 2, is added and subtracted across the line, then both ends move by 1: y = 0
    // + 2 + 1 = 3 and 0 - 2 + 1 = -1. The corners run round the edge, as a fan needs, so 0 and 3
    // lie at the start of the line and take its first colour.
    const float expect[4][2] = {{1, 3}, {11, 3}, {11, -1}, {1, -1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expect[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expect[i][1]) << i;
    }
    EXPECT_EQ(v[0].colour, 0xFFFF0000u);  // script red 0xFF as device ARGB
    EXPECT_EQ(v[1].colour, 0xFF00FF00u);
    EXPECT_EQ(v[3].colour, 0xFFFF0000u);
}

TEST_F(ShapesTest, HealthbarClampsAndPicksDirection)
{
    // An amount of 150 counts as 100 and fills the box. Directions 0 to 3 fix the bar to the left,
    // right, top and bottom edge, and the unknown 9 acts as 0. Amount 50 is exactly the middle
    // colour; 25 lies halfway between red and green, where 127.5 rounds to 0x80 in both channels.
    struct Case {
        float amount;
        int direction;
        Extent bar;
        uint32_t colour;  // device colour of the bar
    } cases[] = {
        {150, 0, {0, 0, 101.01f, 11.01f}, 0xFF0000FFu},
        {50, 0, {0, 0, 51.01f, 11.01f}, 0xFF00FF00u},
        {50, 1, {50, 0, 101.01f, 11.01f}, 0xFF00FF00u},
        {50, 2, {0, 0, 101.01f, 6.01f}, 0xFF00FF00u},
        {50, 3, {0, 5, 101.01f, 11.01f}, 0xFF00FF00u},
        {25, 9, {0, 0, 26.01f, 11.01f}, 0xFF808000u},
    };
    for (const Case& c : cases) {
        device.draws.clear();
        // min red, mid green, max blue (script colours)
        GR_Draw_Healthbar(0, 0, 100, 10, c.amount, 0, 0x0000FF, 0x00FF00, 0xFF0000, c.direction, false, false);
        FlushBatch();
        ASSERT_EQ(device.draws.size(), 1u);
        Extent e = ExtentOf<VertexPosColourUV>(device.draws[0]);
        EXPECT_NEAR(e.minX, c.bar.minX, 1e-3) << c.amount << "/" << c.direction;
        EXPECT_NEAR(e.maxX, c.bar.maxX, 1e-3) << c.amount << "/" << c.direction;
        EXPECT_NEAR(e.minY, c.bar.minY, 1e-3) << c.amount << "/" << c.direction;
        EXPECT_NEAR(e.maxY, c.bar.maxY, 1e-3) << c.amount << "/" << c.direction;
        EXPECT_EQ(device.Vertices<VertexPosColourUV>(0)[0].colour, c.colour);
    }
}

TEST_F(ShapesTest, ShapesTakeTheDepthIn3DMode)
{
    // The point is given no z of its own, so the 250 read back can come only from the depth set
    // here.
    GR_3D_SetEnabled(true);
    GR_3D_SetDepth(250);
    GR_Draw_Point(0, 0);
    FlushBatch();
    EXPECT_EQ(device.Vertices<VertexPosColour>(0)[0].z, 250.0f);
}

TEST_F(ShapesTest, UserPrimitive)
{
    GR_Primitive_Begin(4, -1);
    GR_Primitive_Vertex(0, 0);
    GR_Primitive_VertexColour(10, 0, 0x0000FF, 0.5f);
    GR_Primitive_End();
    FlushBatch();
    EXPECT_TRUE(device.draws.empty());  // two vertices make no triangle

    // No new Begin comes first: the two earlier vertices are still held after End, and this third
    // one completes the triangle. That is why v[1] below is the vertex added before the first End.
    GR_Primitive_Vertex(0, 10);
    GR_Primitive_End();
    FlushBatch();
    ASSERT_EQ(device.draws.size(), 1u);
    const auto* v = device.Vertices<VertexPosColourUV>(0);
    // Alpha 0.5 is 127.5 of 255 and is cut to 0x7F, not rounded up.
    EXPECT_EQ(v[1].colour, 0x7FFF0000u);
    EXPECT_EQ(v[1].x, 10.0f);  // no offset

    GR_Primitive_Begin(1, -1);
    for (int i = 0; i < 1005; ++i)
        GR_Primitive_Vertex(float(i), 0);
    // Vertices past the limit are dropped without an error, and the count stays at 1001.
    EXPECT_EQ(GR_Primitive_Count(), 1001);
    // Kind 9 draws nothing even when it is ended. The 1001 vertices before it never reached an
    // End, so they must not appear either.
    GR_Primitive_Begin(9, -1);
    GR_Primitive_Vertex(0, 0);
    GR_Primitive_End();
    device.draws.clear();
    FlushBatch();
    EXPECT_TRUE(device.draws.empty());
}

TEST(DrawColour, AlphaAndColourConversions)
{
    // This test has no fixture and the draw state is shared, so it resets the state before and
    // after its own changes.
    GR_ResetDrawState();
    GR_SetAlpha(1.5f);
    EXPECT_EQ(GR_GetDrawColourDevice() >> 24, 255u);
    GR_SetAlpha(-1.0f);
    EXPECT_EQ(GR_GetDrawColourDevice() >> 24, 0u);
    GR_SetAlpha(0.5f);
    // The getter answers from the stored byte: 0.5 was cut to 127, so it returns about 0.498.
    EXPECT_FLOAT_EQ(GR_GetAlpha(), 127.0f / 255.0f);
    // Setting a colour keeps the alpha of 0x7F. Script colours hold red in the low byte, so
    // 0x123456 swaps its outer bytes to 0x563412 for the device.
    GR_SetColour(0x123456);
    EXPECT_EQ(GR_GetDrawColourDevice(), 0x7F563412u);
    EXPECT_EQ(GR_GetColour(), 0x7F123456u);
    EXPECT_EQ(GR_AlphaToByte(0.999), 254u);
    // The separate alpha replaces the top byte of the colour, here 0xFF by 0x10.
    EXPECT_EQ(GR_ToDeviceColour(0xFF123456u, 0x10), 0x10563412u);
    // Each channel is cut to 8 bits. Without that, the extra bit of 0x112 would spill into green
    // and turn 0x34 into 0x35.
    EXPECT_EQ(GR_MakeColour(0x112, 0x34, 0x56), 0x563412u);
    GR_ResetDrawState();
}

TEST(DrawColour, MergeRoundsHalvesToEven)
{
    // Per channel round(c2 * t + c1 * (1 - t)) in double, ties to even.
    EXPECT_EQ(GR_MergeColour(0x000000, 0x0000FF, 0.5), 0x000080u);  // 127.5 -> 128
    EXPECT_EQ(GR_MergeColour(0x000000, 0x000003, 0.5), 0x000002u);  // 1.5 -> 2
    // This row tells the rounding modes apart: rounding halves up would give 1.
    EXPECT_EQ(GR_MergeColour(0x000000, 0x000001, 0.5), 0x000000u);  // 0.5 -> 0
    EXPECT_EQ(GR_MergeColour(0x0000FF, 0xFF0000, 1.0), 0xFF0000u);
    // 0x20 * 2 + 0x10 * (1 - 2) is 64 - 16 = 48, or 0x30.
    EXPECT_EQ(GR_MergeColour(0x000010, 0x000020, 2.0), 0x000030u);  // t is not clamped
}

}  // namespace
