// TrueType fonts without a device: what font_add accepts and refuses, the
// glyph table built from the face, and the glyph cache's claims.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/file_sandbox.h"
#include "graphics/texture_table.h"
#include "resources/fonts/font.h"
#include "resources/fonts/font_table.h"
#include "resources/fonts/glyph_cache.h"

namespace {

constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu/";

class TrueTypeFont : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One folder per process: tests of this suite run in parallel.
        folder = ::testing::TempDir() + "kinet_ttf_" + std::to_string(getpid()) + "/";
        std::system(("mkdir -p '" + folder + "'").c_str());
        std::ofstream(folder + "broken.ttf") << "not a font at all";
        std::system(("cp " + std::string(kDejaVuFolder) + "DejaVuSans.ttf '" + folder + "'").c_str());
        LoadSave_SetFolders(folder.c_str(), (folder + "save/").c_str(), folder.c_str());
        Font_Init();
    }
    void TearDown() override
    {
        Font_Free();
        TextureTable_FreeAll();
        LoadSave_SetFolders("", "", "");
        std::system(("rm -rf '" + folder + "'").c_str());
    }
    std::string folder;
};

TEST_F(TrueTypeFont, UnusableFilesGiveMinusOneAndNoSlot)
{
    struct Case {
        const char* name;
        const char* file;
        int size;
    } cases[] = {
        {"missing file", "nothere.ttf", 12},
        {"not a font", "broken.ttf", 12},
        {"size 0", "DejaVuSans.ttf", 0},
        {"negative size", "DejaVuSans.ttf", -5},
        {"outside the game folder", "../../etc/passwd", 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Font_Add(c.file, c.size, false, false, 32, 127), -1) << c.name;
        EXPECT_EQ(Font_Count(), 0) << c.name;
    }
    int id = Font_Add("DejaVuSans.ttf", 12, true, false, -4, 900);
    ASSERT_EQ(id, 0);
    EXPECT_STREQ(Font_GetName(id), "__newfont0");
    EXPECT_EQ(Font_Get(id)->first, 0);
    EXPECT_EQ(Font_Get(id)->last, 255);
    // A failed replace keeps the font that was there.
    CFontCV* before = Font_Get(id);
    EXPECT_FALSE(Font_Replace(id, "broken.ttf", 12, false, false, 32, 127));
    EXPECT_EQ(Font_Get(id), before);
    EXPECT_FALSE(Font_Replace(5, "DejaVuSans.ttf", 12, false, false, 32, 127));
    EXPECT_TRUE(Font_Replace(id, "DejaVuSans.ttf", 20, false, false, 32, 127));
    EXPECT_EQ(Font_Get(id)->size, 20);
    EXPECT_TRUE(Font_Delete(id));
    EXPECT_FALSE(Font_Delete(id));
    EXPECT_EQ(Font_Add("DejaVuSans.ttf", 12, false, false, 32, 127), 1);
}

TEST_F(TrueTypeFont, GlyphTableFromTheFace)
{
    int id = Font_Add("DejaVuSans.ttf", 16, false, false, 32, 127);
    ASSERT_GE(id, 0);
    CFontCV* f = Font_Get(id);
    EXPECT_EQ(f->lineHeight, f->cache->CellHeight());
    EXPECT_TRUE(std::is_sorted(f->glyphs.begin(), f->glyphs.end(),
                               [](const FontGlyph& a, const FontGlyph& b) { return a.character < b.character; }));
    // Characters above U+FFFF keep their code points.
    bool supplementary = false;
    for (const FontGlyph& g : f->glyphs)
        supplementary = supplementary || g.character > 0xFFFF;
    EXPECT_TRUE(supplementary);
    // Spaces advance without ever taking a cell.
    int64_t misses = f->cache->Misses();
    EXPECT_GT(f->CharShift(' '), 0);
    EXPECT_EQ(f->cache->Misses(), misses);
    // A character the face lacks falls back to U+25AF with its advance.
    uint32_t unassigned = 0xE0000;
    EXPECT_EQ(f->TextWidth(&unassigned, 1), f->CharShift(0x25AF));
    EXPECT_GT(f->CharShift(0x25AF), 0);
}

TEST_F(TrueTypeFont, EvictedGlyphsAreRenderedAgainIntoAnotherCell)
{
    int id = Font_Add("DejaVuSans.ttf", 16, false, false, 32, 127, 3);
    ASSERT_GE(id, 0);
    CFontCV* f = Font_Get(id);
    ASSERT_EQ(f->cache->CellCount(), 3);
    FontGlyph* a = f->FindGlyph('A');
    int ax = a->x, ay = a->y;
    EXPECT_GE(ax, 0);
    f->FindGlyph('B');
    f->FindGlyph('C');
    EXPECT_EQ(f->cache->Misses(), 3);
    f->FindGlyph('A');  // still cached: no new claim
    EXPECT_EQ(f->cache->Misses(), 3);
    f->FindGlyph('D');  // takes the cell claimed first
    EXPECT_EQ(a->x, -1);
    EXPECT_EQ(a->y, -1);
    f->FindGlyph('A');
    EXPECT_EQ(f->cache->Misses(), 5);
    EXPECT_FALSE(a->x == ax && a->y == ay);
    // Every cell's pixels stay inside the cache texture.
    int side = f->cache->Side();
    EXPECT_EQ(f->cache->Pixels().size(), static_cast<size_t>(side) * side);
}

TEST_F(TrueTypeFont, HugeSizesAreRefusedNotAllocated)
{
    EXPECT_EQ(Font_Add("DejaVuSans.ttf", 100000, false, false, 32, 127), -1);
    // The largest cells still fit the largest cache texture.
    int id = Font_Add("DejaVuSans.ttf", 400, false, false, 32, 127);
    ASSERT_GE(id, 0);
    EXPECT_LE(Font_Get(id)->cache->Side(), FontGlyphCache::kMaxSide);
    EXPECT_GE(Font_Get(id)->cache->CellCount(), 1);
}

}  // namespace

namespace {

// Shutdown empties the texture table before the fonts go; a font must then
// neither draw from nor free an id that a later texture may have taken.
TEST_F(TrueTypeFont, FontsForgetTexturesOfAnEmptiedTable)
{
    int id = Font_Add("DejaVuSans.ttf", 12, false, false, 32, 127);
    ASSERT_GE(id, 0);
    EXPECT_GE(Font_Get(id)->TextureId(), 0);
    TextureTable_FreeAll();
    EXPECT_EQ(Font_Get(id)->TextureId(), -1);
    int later = TextureTable_CreateFromPixels(4, 4, nullptr);
    ASSERT_GE(later, 0);
    EXPECT_TRUE(Font_Delete(id));
    EXPECT_TRUE(TextureTable_Exists(later));
}

}  // namespace
