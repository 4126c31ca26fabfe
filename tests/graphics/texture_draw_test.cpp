// Corner ids of textured quads: while the flag is on, the quads of page
// entries (and a plain whole-texture draw) carry their slot number in the
// lowest bits of red and blue; the other whole-texture quads keep their
// colours, and nothing is marked while the flag is off.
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

}  // namespace
