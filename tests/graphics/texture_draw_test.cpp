// Corner ids of textured quads: while the flag is on, the quads of page
// entries (and a plain whole-texture draw) carry their slot number in the
// lowest bits of red and blue; the other whole-texture quads keep their
// colours, and nothing is marked while the flag is off.
#include <algorithm>
#include <string>
#include <vector>

#include "graphics_fixture.h"
#include "graphics/surfaces.h"
#include "graphics/texture_draw.h"
#include "graphics/texture_pages.h"
#include "graphics/texture_table.h"

namespace {

class TextureCornerIds : public RecordingFixture {
protected:
    void SetUp() override
    {
        RecordingFixture::SetUp();
        texture = TextureTable_CreateFromPixels(8, 8, nullptr);
        ASSERT_GE(texture, 0);
        entry = TexturePageEntry{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, static_cast<int16_t>(texture)};
        GR_SetViewRect(0, 0, 16, 16, 0);
    }
    void TearDown() override
    {
        GR_Surface_SetCornerId(false);
        TextureTable_FreeAll();
        RecordingFixture::TearDown();
    }
    // Colour words of every vertex drawn since the last call.
    std::vector<uint32_t> Colours()
    {
        FlushBatch();
        std::vector<uint32_t> out;
        for (size_t d = 0; d < device.draws.size(); ++d) {
            const auto* v = device.Vertices<VertexPosColourUV>(d);
            for (int i = 0; i < device.draws[d].count; ++i)
                out.push_back(v[i].colour);
        }
        device.draws.clear();
        return out;
    }
    int texture = -1;
    TexturePageEntry entry{};
};

// White, opaque, with slots 0 and 5 unmarked, 1 blue, 2 and 3 red, 4 both.
const std::vector<uint32_t> kMarkedQuad = {0xFFFEFFFEu, 0xFFFEFFFFu, 0xFFFFFFFEu, 0xFFFFFFFEu, 0xFFFFFFFFu, 0xFFFEFFFEu};
const std::vector<uint32_t> kWhiteQuad(6, 0xFFFFFFFFu);

TEST_F(TextureCornerIds, MarkedOperationsCarryTheSlotInRedAndBlue)
{
    GR_Surface_SetCornerId(true);
    struct Case {
        const char* name;
        bool (*draw)(int texture, TexturePageEntry* e);
    } cases[] = {
        {"draw", [](int t, TexturePageEntry*) { return GR_Texture_Draw(t, 0, 0); }},
        {"entry", [](int, TexturePageEntry* e) { return GR_Texture_DrawEntry(e, 0, 0); }},
        {"entry pos", [](int, TexturePageEntry* e) { return GR_Texture_DrawEntryPos(e, 0, 0, 8, 0, 8, 8, 0, 8, 0xFFFFFF, 1); }},
        {"entry ext", [](int, TexturePageEntry* e) { return GR_Texture_DrawEntryExt(e, 0, 0, 0, 0, 1, 1, 0.5f, 0xFFFFFF, 1); }},
        {"entry part", [](int, TexturePageEntry* e) { return GR_Texture_DrawEntryPart(e, 1, 1, 4, 4, 0, 0, 1, 1, 0, 0xFFFFFF, 1); }},
        {"entry general", [](int, TexturePageEntry* e) {
             return GR_Texture_DrawEntryGeneral(e, 0, 0, 8, 8, 0, 0, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1);
         }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.draw(texture, &entry)) << c.name;
        EXPECT_EQ(Colours(), kMarkedQuad) << c.name;
    }
    // A tiled entry marks each of its tiles' six slots.
    ASSERT_TRUE(GR_Texture_DrawEntryTiled(&entry, 0, 0, 0, 0, 1, 1, true, false, 0, 0, 0, 0, 0xFFFFFF, 1));
    std::vector<uint32_t> tiles = Colours();
    ASSERT_FALSE(tiles.empty());
    ASSERT_EQ(tiles.size() % 6, 0u);
    for (size_t i = 0; i < tiles.size(); ++i)
        EXPECT_EQ(tiles[i], kMarkedQuad[i % 6]) << i;
}

TEST_F(TextureCornerIds, WholeTextureQuadsKeepTheirColoursAndTheFlagOffMarksNothing)
{
    GR_Surface_SetCornerId(true);
    ASSERT_TRUE(GR_Texture_DrawExt(texture, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    EXPECT_EQ(Colours(), kWhiteQuad);
    ASSERT_TRUE(GR_Texture_DrawPart(texture, 0, 0, 4, 4, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    EXPECT_EQ(Colours(), kWhiteQuad);
    ASSERT_TRUE(GR_Texture_DrawGeneral(texture, 0, 0, 4, 4, 0, 0, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1));
    EXPECT_EQ(Colours(), kWhiteQuad);
    GR_Surface_SetCornerId(false);
    ASSERT_TRUE(GR_Texture_DrawEntry(&entry, 0, 0));
    EXPECT_EQ(Colours(), kWhiteQuad);
    // Bits other than the two marks are kept: a black quad gets only marks.
    GR_Surface_SetCornerId(true);
    ASSERT_TRUE(GR_Texture_DrawEntryExt(&entry, 0, 0, 0, 0, 1, 1, 0, 0x000000, 1));
    EXPECT_EQ(Colours(), (std::vector<uint32_t>{0xFF000000u, 0xFF000001u, 0xFF010000u, 0xFF010000u, 0xFF010001u, 0xFF000000u}));
}

// Parts of a trimmed entry reaching past the stored rectangle are clipped to
// it on every side: their texture coordinates never leave the stored
// rectangle (past it the page holds other images), and a part lying wholly
// outside draws nothing.
TEST_F(TextureCornerIds, EntryPartsStayInsideTheStoredRectangle)
{
    // 4 x 4 stored at (2, 2) of the 8 x 8 page, placed at (1, 1) of 6 x 6.
    TexturePageEntry e{2, 2, 4, 4, 1, 1, 4, 4, 6, 6, static_cast<int16_t>(texture)};
    struct Case {
        const char* name;
        float left, top, width, height;
        float u0, v0, u1, v1;  // in page pixels; u0 < 0 for nothing drawn
        float w, h;            // drawn size
    } cases[] = {
        {"inside", 2, 2, 2, 2, 3, 3, 5, 5, 2, 2},
        {"past right and bottom", 2, 3, 10, 10, 3, 4, 6, 6, 3, 2},
        {"before left, past right", 0, 1, 9, 2, 2, 2, 6, 4, 4, 2},
        {"wholly right of it", 6, 1, 3, 3, -1, 0, 0, 0, 0, 0},
        {"wholly below it", 1, 5, 3, 3, -1, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        for (bool general : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (general ? " (general)" : " (part)"));
            bool drawn = general ? GR_Texture_DrawEntryGeneral(&e, c.left, c.top, c.width, c.height, 10, 10, 1, 1, 0,
                                                               0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1)
                                 : GR_Texture_DrawEntryPart(&e, c.left, c.top, c.width, c.height, 10, 10, 1, 1, 0,
                                                            0xFFFFFF, 1);
            EXPECT_TRUE(drawn);
            FlushBatch();
            if (c.u0 < 0) {
                EXPECT_TRUE(device.draws.empty());
                device.draws.clear();
                continue;
            }
            ASSERT_EQ(device.draws.size(), 1u);
            const auto* v = device.Vertices<VertexPosColourUV>(0);
            float umin = 1e9f, umax = -1e9f, vmin = 1e9f, vmax = -1e9f, xmin = 1e9f, xmax = -1e9f, ymin = 1e9f,
                  ymax = -1e9f;
            for (int i = 0; i < device.draws[0].count; ++i) {
                umin = std::min(umin, v[i].u * 8);
                umax = std::max(umax, v[i].u * 8);
                vmin = std::min(vmin, v[i].v * 8);
                vmax = std::max(vmax, v[i].v * 8);
                xmin = std::min(xmin, v[i].x);
                xmax = std::max(xmax, v[i].x);
                ymin = std::min(ymin, v[i].y);
                ymax = std::max(ymax, v[i].y);
            }
            EXPECT_FLOAT_EQ(umin, c.u0);
            EXPECT_FLOAT_EQ(vmin, c.v0);
            EXPECT_FLOAT_EQ(umax, c.u1);
            EXPECT_FLOAT_EQ(vmax, c.v1);
            EXPECT_FLOAT_EQ(xmax - xmin, c.w);
            EXPECT_FLOAT_EQ(ymax - ymin, c.h);
            device.draws.clear();
        }
    }
}

}  // namespace
