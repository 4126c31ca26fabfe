// Primitive counts and the strip and fan rule the batch and the user
// primitive build on.
#include <gtest/gtest.h>

#include "graphics/vertex_kinds.h"

namespace {

// Checks the rules that turn a vertex count into a primitive count and classify primitive types,
// then the index given to each fixed vertex format. Both tests call plain lookups and need no
// device.
TEST(VertexKinds, PrimitivesMadeFromVertices)
{
    struct Case {
        int type, vertices, primitives;
        bool joined, triangles;
    };
    // Leftover vertices are dropped: 7 list vertices give 7 / 3 = 2 triangles. Strips and fans
    // give n - 2, and unknown types give 0.
    const Case cases[] = {
        {PRIM_POINTLIST, 5, 5, false, false},     {PRIM_LINELIST, 5, 2, false, false},
        {PRIM_LINESTRIP, 5, 4, true, false},      {PRIM_TRIANGLELIST, 7, 2, false, true},
        {PRIM_TRIANGLESTRIP, 5, 3, true, true},   {PRIM_TRIANGLEFAN, 5, 3, true, true},
        {PRIM_TRIANGLEFAN, 2, 0, true, true},     {0, 5, 0, false, false},
        {7, 5, 0, false, false},                  {-1, 5, 0, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Primitive_Count(c.type, c.vertices), c.primitives) << c.type;
        EXPECT_EQ(Primitive_IsJoined(c.type), c.joined) << c.type;
        EXPECT_EQ(Primitive_IsTriangles(c.type), c.triangles) << c.type;
    }
}

TEST(VertexKinds, OnlyTheThreeFixedFormatsHaveAnIndex)
{
    EXPECT_EQ(VertexFormat_FixedIndex(VF_POS_COLOUR), 0);
    EXPECT_EQ(VertexFormat_FixedIndex(VF_POS_COLOUR_UV), 1);
    EXPECT_EQ(VertexFormat_FixedIndex(VF_POS_NORMAL_COLOUR_UV), 2);
    for (int other : {0, 1, 20, 32, 1000})
        EXPECT_EQ(VertexFormat_FixedIndex(other), -1) << other;
    // Each format constant doubles as the vertex size in bytes, so changing a struct's layout
    // breaks this match.
    EXPECT_EQ(sizeof(VertexPosColour), size_t{VF_POS_COLOUR});
    EXPECT_EQ(sizeof(VertexPosColourUV), size_t{VF_POS_COLOUR_UV});
    EXPECT_EQ(sizeof(VertexPosNormalColourUV), size_t{VF_POS_NORMAL_COLOUR_UV});
}

}  // namespace
