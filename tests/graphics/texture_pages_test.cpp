// TPAG and TXTR readers over a small package image built here.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/hook_table.h"
#include "graphics/texture_pages.h"

namespace {

// A zeroed 4096-byte package. Offsets are plain indices into it, and values go in and out through
// memcpy, so an entry may start at an odd address.
struct Image {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(4096, 0);
    void U32(size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); }
    void Entry(size_t at, int16_t page)
    {
        // Eleven 16-bit fields make 22 bytes. The page number is the last, at byte 20, where
        // PageOf reads it back.
        int16_t fields[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, page};
        std::memcpy(&bytes[at], fields, sizeof fields);
    }
    int16_t PageOf(size_t at) const
    {
        int16_t v;
        std::memcpy(&v, &bytes[at + 20], 2);
        return v;
    }
};

int CreateFromPage(const uint8_t* image, uint32_t, int, uint32_t flags)
{
    // The id shows which arguments arrived: first image byte 7 with flags 0 gives 507, and 9 with
    // flags 1 gives 1509.
    return 500 + image[0] + static_cast<int>(flags) * 1000;
}

TEST(TexturePages, EntriesNameTheirPageTextures)
{
    Image img;
    // TPAG payload at 100: four entries, one outside the image.
    img.U32(100, 4);
    img.U32(104, 200);
    img.U32(108, 240);
    img.U32(112, 280);
    // 4090 + 22 passes 4096, so this entry does not fit.
    img.U32(116, 4090);
    img.Entry(200, 0);
    img.Entry(240, 1);
    img.Entry(280, 2);  // no such page: left as it is
    // TXTR payload at 400: two pages.
    img.U32(400, 2);
    // Each page record is a flags word followed by the offset of its image.
    img.U32(404, 500);
    img.U32(408, 520);
    img.U32(500, 0);
    img.U32(504, 600);
    img.U32(520, 1);
    img.U32(524, 700);
    img.bytes[600] = 7;
    img.bytes[700] = 9;

    TextureTableHooks hooks;
    hooks.createFromPage = CreateFromPage;
    Hooks_Install(GR_TextureTableHooks(), hooks, "graphics");
    // Entries must be loaded before the pages, because loading the pages replaces each entry's
    // page number with a texture id. The length 20 is the count word and four offsets.
    ASSERT_TRUE(Texture_LoadEntries(&img.bytes[100], 20, img.bytes.data(), img.bytes.size()));
    ASSERT_TRUE(Texture_LoadPages(&img.bytes[400], 12, img.bytes.data(), img.bytes.size()));
    EXPECT_EQ(Texture_PageCount(), 2);
    EXPECT_EQ(Texture_PageTexture(0), 507);
    EXPECT_EQ(Texture_PageTexture(1), 1509);
    EXPECT_EQ(Texture_PageTexture(2), -1);
    EXPECT_EQ(img.PageOf(200), 507);
    EXPECT_EQ(img.PageOf(240), static_cast<int16_t>(1509));
    EXPECT_EQ(img.PageOf(280), 2);
    EXPECT_TRUE(Texture_IsPageEntry(&img.bytes[240]));
    // Only the exact start of an accepted entry counts, not an address inside one.
    EXPECT_FALSE(Texture_IsPageEntry(&img.bytes[241]));
    EXPECT_FALSE(Texture_IsPageEntry(&img.bytes[4090]));
    Texture_ClearPages();
    EXPECT_FALSE(Texture_IsPageEntry(&img.bytes[240]));
    // The hook table outlives the test, and the last test here needs it without createFromPage.
    Hooks_Reset(GR_TextureTableHooks());
}

TEST(TexturePages, MalformedListsAreRefused)
{
    Image img;
    struct Case {
        const char* name;
        uint32_t count;
        // Ten offsets need 44 bytes, not 12, and 2 bytes cannot hold the count word. For
        // 0xFFFFFFFF, count * 4 + 4 wraps to 0 in 32 bits, so a size check done that way would let
        // it through.
        uint32_t length;
    } cases[] = {{"shorter than the count", 10, 12}, {"no count", 0, 2}, {"huge count", 0xFFFFFFFFu, 64}};
    for (const Case& c : cases) {
        img.U32(100, c.count);
        EXPECT_FALSE(Texture_LoadEntries(&img.bytes[100], c.length, img.bytes.data(), img.bytes.size())) << c.name;
        EXPECT_FALSE(Texture_LoadPages(&img.bytes[100], c.length, img.bytes.data(), img.bytes.size())) << c.name;
    }
}

TEST(TexturePages, PagesWithoutTextureTableCreateNothing)
{
    Image img;
    img.U32(400, 1);
    img.U32(404, 500);
    img.U32(504, 600);
    ASSERT_TRUE(Texture_LoadPages(&img.bytes[400], 8, img.bytes.data(), img.bytes.size()));
    EXPECT_EQ(Texture_PageTexture(0), -1);
    EXPECT_FALSE(GR_Texture_Exists(0));
    Texture_ClearPages();
}

}  // namespace
