// The vector data reader: the records of well-formed blocks of each version,
// and hostile blocks (every truncation, every word made huge or negative,
// indices past the vertices) that must load or fail cleanly.
#include <gtest/gtest.h>

#include <cstring>

#include "resources/sprite.h"
#include "resources/vector/vector_data.h"
#include "resources/vector/vector_fixture.h"

namespace {

// EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
// that returns one. After a failed parse the caller goes on with whatever the data holds, so tests
// should check sizes before indexing.
VectorData ParseFixture(const std::string& name)
{
    std::vector<uint8_t> bytes = VectorFixture_Bytes(name);
    VectorData data;
    EXPECT_TRUE(VectorData_Parse(bytes.data(), bytes.size(), &data)) << name;
    return data;
}

}  // namespace

TEST(VectorParse, VersionsDecideTheEdgeCounts)
{
    struct Case {
        const char* name;
        uint32_t version;
        size_t edges;
    };
    // The same square in three versions. Edges appear from version 5 on: four sides with two
    // indices each make 8, and version 4 has none.
    for (const Case& c : {Case{"solid_v4", 4, 0}, Case{"solid_v5", 5, 8}, Case{"solid_v6", 6, 8}}) {
        VectorData d = ParseFixture(c.name);
        EXPECT_EQ(d.version, c.version) << c.name;
        ASSERT_EQ(d.items.size(), 1u) << c.name;
        const VectorItem& shape = d.items[0];
        EXPECT_EQ(shape.type, VECTOR_ITEM_SHAPE);
        ASSERT_EQ(shape.groups.size(), 1u);
        ASSERT_EQ(shape.groups[0].meshes.size(), 1u);
        const VectorMesh& m = shape.groups[0].meshes[0];
        EXPECT_EQ(m.fillEdges.size(), c.edges) << c.name;
        // One extrusion for each edge, which is half the number of edge indices.
        EXPECT_EQ(m.fillExtrusions.size(), c.edges / 2) << c.name;
        EXPECT_EQ(m.vertices.size(), 4u);
        EXPECT_EQ(m.fillTriangles.size(), 6u);
        ASSERT_NE(shape.groups[0].fills[0], nullptr);
        EXPECT_EQ(shape.groups[0].fills[0]->colour, 0xFF00FF00u);
        EXPECT_EQ(shape.groups[0].lineColours[0], 0xFFFF0000u);
        ASSERT_EQ(d.timeline.frames.size(), 2u);
        EXPECT_FLOAT_EQ(d.timeline.xmax, 40.0f);
        EXPECT_EQ(d.timeline.frames[1].xmin, 20);
        EXPECT_EQ(d.timeline.frames[1].xmax, 40);
        const VectorObject& o0 = d.timeline.frames[0].objects[0];
        EXPECT_EQ(o0.add[0], 1);
        EXPECT_EQ(o0.add[2], 1);
        EXPECT_EQ(std::memcmp(o0.add, o0.fringeAdd, sizeof o0.add), 0);
        // Positions are in twentieths of a pixel: 400 / 20 = 20, which agrees with this frame's
        // xmin.
        EXPECT_FLOAT_EQ(d.timeline.frames[1].objects[0].transform.m[3][0], 400.0f);
        EXPECT_FLOAT_EQ(d.timeline.frames[1].objects[0].transform.m[3][3], 1.0f);
    }
}

TEST(VectorParse, ItemsFillsBitmapsAndMasks)
{
    VectorData d = ParseFixture("everything");
    ASSERT_EQ(d.items.size(), 7u);
    // PNG, palette, RGBA, JPEG with zlib alpha, JPEG joined to the shared tables.
    EXPECT_EQ(d.items[0].width, 2);
    EXPECT_EQ(d.items[0].pixels, (std::vector<uint32_t>{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x80090909u}));
    EXPECT_EQ(d.items[1].pixels, (std::vector<uint32_t>{0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu, 0xFFFF0000u}));
    EXPECT_EQ(d.items[2].pixels, (std::vector<uint32_t>{0x04010203u, 0x08050607u}));
    ASSERT_EQ(d.items[3].pixels.size(), 16u);
    // JPEG carries no alpha of its own, so the 128 must come from the separate zlib stream.
    for (uint32_t p : d.items[3].pixels)
        EXPECT_EQ(p >> 24, 128u);
    ASSERT_EQ(d.items[4].pixels.size(), 16u);
    EXPECT_EQ(d.items[4].pixels[5] >> 24, 255u);
    // JPEG is lossy, so red is only expected within 8 of 200.
    EXPECT_NEAR(static_cast<int>((d.items[4].pixels[5] >> 16) & 255), 200, 8);
    // An entry without content still takes a place in the list; dropping it would shift the shape
    // after it away from index 6.
    EXPECT_EQ(d.items[5].type, VECTOR_ITEM_EMPTY);
    EXPECT_EQ(d.items[5].id, 0);

    const VectorShapeGroup& g = d.items[6].groups[0];
    ASSERT_EQ(g.fills.size(), 5u);
    EXPECT_EQ(g.fills[1]->kind, VECTOR_FILL_GRADIENT);
    EXPECT_EQ(g.fills[1]->stops.size(), 2u);
    EXPECT_EQ(g.fills[2]->gradientType, VECTOR_GRADIENT_RADIAL);
    EXPECT_EQ(g.fills[3]->bitmapIndex, 0);
    EXPECT_FLOAT_EQ(g.fills[3]->transform.m[1][1], 20.0f);
    // A fill can be null while keeping its place, so code that walks the fills must test the
    // pointer.
    EXPECT_EQ(g.fills[4], nullptr);
    const VectorMesh& m = g.meshes[0];
    EXPECT_EQ(m.lineTriangles.size(), 6u);
    EXPECT_EQ(m.lineEdges, (std::vector<uint16_t>{1, 2}));
    EXPECT_EQ(m.pairs, (std::vector<uint16_t>{0, 1}));

    // Runs: 20 solid, 128 solid, 6 clear; the rest of 20 x 20 stays clear.
    ASSERT_EQ(d.masks.size(), 2u);
    ASSERT_EQ(d.masks[0].size(), 400u);
    size_t solid = 0;
    // Mask bytes are 0 or 1, so their sum is the number of solid pixels: 20 + 128 = 148. Pixel 147
    // is then the last solid one and 148 the first clear one.
    for (uint8_t b : d.masks[0])
        solid += b;
    EXPECT_EQ(solid, 148u);
    EXPECT_EQ(d.masks[0][147], 1);
    EXPECT_EQ(d.masks[0][148], 0);
    EXPECT_EQ(d.timeline.frames[0].objects[0].clipDepth, 2);
}

TEST(VectorParse, IndicesPastTheVerticesDropTheirTriangle)
{
    VectorData d = ParseFixture("bad_indices");
    const VectorMesh& m = d.items[0].groups[0].meshes[0];
    // Only the low 16 bits of an index count: 65538 is vertex 2.
    EXPECT_EQ(m.fillTriangles, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    // Edges are dropped as whole pairs, just as triangles go as whole triples; removing a single
    // index would regroup all that follow.
    EXPECT_EQ(m.fillEdges, (std::vector<uint16_t>{0, 1}));
}

TEST(VectorParse, BitmapFillsSeeOnlyEarlierItems)
{
    VectorData d = ParseFixture("late_bitmap");
    // The fill in item 0 names a bitmap that comes only as item 1, so it resolves to -1. The
    // bitmap itself still loads.
    EXPECT_EQ(d.items[0].groups[0].fills[0]->bitmapIndex, -1);
    EXPECT_EQ(d.items[1].pixels.size(), 1u);
}

TEST(VectorParse, EveryTruncationFails)
{
    std::vector<uint8_t> bytes = VectorFixture_Bytes("everything");
    // If the script that writes the fixture fails, the bytes are empty and the loop below would
    // pass without testing anything.
    ASSERT_GT(bytes.size(), 1000u);
    VectorData d;
    EXPECT_FALSE(VectorData_Parse(nullptr, 0, &d));
    for (size_t n = 0; n < bytes.size(); ++n) {
        // A copy of exactly n bytes, so a read past it is caught by the sanitizer.
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(n));
        EXPECT_FALSE(VectorData_Parse(part.data(), part.size(), &d)) << n;
        // A failed parse must hand back nothing, not the items read before the cut.
        EXPECT_TRUE(d.items.empty() && d.timeline.frames.empty());
    }
}

TEST(VectorParse, HostileWordsLoadOrFailCleanly)
{
    std::vector<uint8_t> bytes = VectorFixture_Bytes("everything");
    // As signed numbers: the largest, -1 and the smallest; then the largest 16-bit value, and
    // 65536, whose low 16 bits are zero.
    const uint32_t hostile[] = {0x7FFFFFFFu, 0xFFFFFFFFu, 0x80000000u, 0x0000FFFFu, 0x00010000u};
    int refused = 0;
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
        for (uint32_t v : hostile) {
            // A fresh copy each time, so just one word is wrong and the checks before it still
            // pass.
            std::vector<uint8_t> copy = bytes;
            std::memcpy(copy.data() + at, &v, 4);
            VectorData d;
            // Refusing and loading are both acceptable here, since many words are plain values
            // such as colours; what loads must still keep the index rule below.
            if (!VectorData_Parse(copy.data(), copy.size(), &d)) {
                ++refused;
                continue;
            }
            // Whatever loads holds only indices that name a vertex.
            for (const VectorItem& item : d.items)
                for (const VectorShapeGroup& g : item.groups)
                    for (const VectorMesh& m : g.meshes) {
                        for (uint16_t i : m.fillTriangles)
                            ASSERT_LT(i, m.vertices.size());
                        for (uint16_t i : m.fillEdges)
                            ASSERT_LT(i, m.vertices.size());
                        // Line indices address lineVertices, a separate list from the fill's
                        // vertices, so they need their own limit.
                        for (uint16_t i : m.lineTriangles)
                            ASSERT_LT(i, m.lineVertices.size());
                        for (uint16_t i : m.lineEdges)
                            ASSERT_LT(i, m.lineVertices.size());
                    }
        }
    }
    // Shows that the loop ran and that the reader does refuse some of these blocks.
    EXPECT_GT(refused, 0);
}

TEST(VectorParse, GradientColoursClampOutOfOrderStops)
{
    VectorFill fill;
    fill.kind = VECTOR_FILL_GRADIENT;
    // Without stops there is no colour to take, and the result is transparent black.
    EXPECT_EQ(VectorGradient_ColourAt(fill, 10), 0u);
    fill.stops = {{10, 0xFF000000u}, {20, 0xFFFFFFFFu}};
    struct Case {
        int32_t ratio;
        uint32_t want;
    };
    // Ratio 15 lies halfway, a weight of 128 out of 256. Each end is scaled and truncated by
    // itself: alpha gives 127 + 127 = 254 (FE), while the colour channels get 0 + 127 = 7F. Ratios
    // outside 10..20 take the nearest stop unblended.
    for (const Case& c : {Case{0, 0xFF000000u}, Case{-5, 0xFF000000u}, Case{10, 0xFF000000u},
                          Case{15, 0xFE7F7F7Fu}, Case{20, 0xFFFFFFFFu}, Case{300, 0xFFFFFFFFu}})
        EXPECT_EQ(VectorGradient_ColourAt(fill, c.ratio), c.want) << c.ratio;
    // Stops out of order: the weight stays within 0..256.
    fill.stops = {{200, 0xFF000000u}, {100, 0xFFFFFFFFu}, {250, 0xFF00FF00u}};
    for (int r = 0; r < 256; ++r) {
        uint32_t c = VectorGradient_ColourAt(fill, r);
        // Both stops have alpha 255, so truncating the two products loses at most 1. A weight
        // outside its range would push alpha further off.
        EXPECT_GE(c >> 24, 254u) << r;
    }
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    fill.gradientType = VECTOR_GRADIENT_RADIAL;
    ASSERT_TRUE(VectorGradient_Pixels(fill, &w, &h, &px));
    EXPECT_EQ(w * h, 4096);
    // A gradient type the code does not know is refused instead of drawn as some other kind.
    fill.gradientType = 5;
    EXPECT_FALSE(VectorGradient_Pixels(fill, &w, &h, &px));
}

TEST(VectorParse, PaletteAndRawBitmapsCheckTheirSizes)
{
    VectorItem item;
    const uint8_t palette[4] = {1, 2, 3, 4};
    // Index rows are padded to four bytes: two pixels and two spare bytes per row, 8 bytes for two
    // rows.
    const uint8_t indices[8] = {0, 9, 0, 0, 0, 0, 0, 0};
    // Index 9 lies past the one-entry palette: transparent black.
    ASSERT_TRUE(VectorBitmap_Decode(5, 2, 2, indices, 8, nullptr, 0, palette, 4, nullptr, 0, &item));
    // Palette bytes are in R, G, B, A order and pixels are 0xAARRGGBB, so 1, 2, 3, 4 becomes
    // 0x04010203.
    EXPECT_EQ(item.pixels, (std::vector<uint32_t>{0x04010203u, 0u, 0x04010203u, 0x04010203u}));
    struct Case {
        int32_t kind, width, height;
        uint32_t lengthA;
    };
    const uint8_t many[64] = {};
    // Each case breaks a size or content rule. Three indices padded to 4 need 8 bytes for two
    // rows, not 6; four RGBA pixels need 16, not 12. 0x10000 x 0x10000 is 2^32 pixels, which wraps
    // to 0 in 32 bits and would slip past a check done in that width.
    for (const Case& c : {Case{5, 3, 2, 6}, Case{6, 2, 2, 12}, Case{7, 0x10000, 0x10000, 64}, Case{9, -1, 4, 64},
                          Case{8, 8193, 1, 64}, Case{10, 1, 1, 64}, Case{3, 1, 1, 64}, Case{2, 1, 1, 64}})
        EXPECT_FALSE(VectorBitmap_Decode(c.kind, c.width, c.height, many, c.lengthA, nullptr, 0, nullptr, 0,
                                         nullptr, 0, &item))
            << c.kind << " " << c.width;
}

TEST(VectorParse, SpriteTakesSizeBoxAndFrames)
{
    std::vector<uint8_t> bytes = VectorFixture_Bytes("solid_v6");
    CSprite s;
    ASSERT_TRUE(s.LoadVectorData(bytes.data(), bytes.size(), 3, 4));
    EXPECT_EQ(s.frameCount, 2);
    EXPECT_EQ(s.width, 40);
    EXPECT_EQ(s.height, 20);
    EXPECT_FALSE(s.precise);
    // The right edge equals the width here, whereas the 9-wide sprite in the SPRT tests has its
    // right edge at 8.
    EXPECT_EQ(s.bboxRight, 40);
    EXPECT_EQ(s.bboxBottom, 20);
    EXPECT_EQ(s.xOrigin, 3);
    // sqrt(37 * 37 + 16 * 16) is about 40.3; the SPRT loader rounds the same kind of distance up.
    EXPECT_EQ(s.cullRadius, 40);  // corner (40, 20) from (3, 4), truncated

    std::vector<uint8_t> masked = VectorFixture_Bytes("everything");
    // Loads over the sprite already filled above, so values of the first block must be replaced.
    // This block brings masks, which makes the sprite precise and has them built without a call to
    // UnpackMasks.
    ASSERT_TRUE(s.LoadVectorData(masked.data(), masked.size(), 0, 0));
    EXPECT_TRUE(s.precise);
    EXPECT_TRUE(s.masksBuilt);
    EXPECT_EQ(s.width, 20);
    ASSERT_NE(s.MaskFor(0), nullptr);
    // A malformed block changes nothing.
    EXPECT_FALSE(s.LoadVectorData(masked.data(), 100, 0, 0));
    EXPECT_EQ(s.width, 20);
    s.Clear();
    EXPECT_EQ(s.vector, nullptr);
}

// Bounds far outside the integer range convert saturated (NaN to 0) instead
// of to whatever the processor makes of them.
TEST(VectorParse, HugeAndNanBoundsSaturate)
{
    VectorData d = ParseFixture("huge_bounds");
    ASSERT_EQ(d.timeline.frames.size(), 1u);
    const VectorFrame& f = d.timeline.frames[0];
    EXPECT_EQ(f.xmin, INT32_MAX);
    // The bounds stay inverted, xmin above xmax: they are saturated one by one and not put in
    // order.
    EXPECT_EQ(f.xmax, INT32_MIN);
    EXPECT_EQ(f.ymin, 0);
    // Floats near 1.5 billion are 128 apart, so an exact match cannot be asked for.
    EXPECT_NEAR(f.ymax, 1500000000, 1000);
    ASSERT_EQ(f.objects.size(), 1u);
    // Each object's own bounds go through the same saturation as the frame's.
    const int32_t* b = f.objects[0].bounds;
    EXPECT_EQ(b[0], INT32_MAX);
    EXPECT_EQ(b[1], INT32_MIN);
    EXPECT_EQ(b[2], INT32_MAX);
    EXPECT_EQ(b[3], 0);
}
