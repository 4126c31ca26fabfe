// FONT chunk reading: a well-formed chunk fills the table; every record,
// list and the character map that leaves the chunk is a load error.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "resources/fonts/font.h"
#include "resources/fonts/font_table.h"

namespace {

// A package image holding one FONT chunk: header at 0, payload at 8.
struct ChunkImage {
    // Starts with the 8 header bytes already in place, so the offsets returned by Put32 and
    // PutText count from the package start, which is the form the chunk's own offsets take.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(8, 0);
    // Returns where the value landed, so an offset not yet known can be written as 0 and patched
    // later with Set32.
    size_t Put32(uint32_t v)
    {
        size_t at = bytes.size();
        bytes.resize(at + 4);
        std::memcpy(&bytes[at], &v, 4);
        return at;
    }
    void Set32(size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); }
    void Put16(uint16_t v)
    {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    // The terminating zero is stored too; the reader depends on it to find the end of a name.
    size_t PutText(const char* t)
    {
        size_t at = bytes.size();
        bytes.insert(bytes.end(), t, t + std::strlen(t) + 1);
        return at;
    }
};

// Byte offsets of the fields that the damage cases overwrite, recorded while the image is built.
struct Layout {
    size_t count, slot0, slot1, entry, glyphList, glyphA, glyphB, mapStart;
};

// Two slots: an empty one and "fntScore" with glyphs 'B' then 'A' (out of
// order) where 'A' carries one kerning pair.
ChunkImage BuildChunk(Layout* at)
{
    ChunkImage c;
    at->count = c.Put32(2);
    at->slot0 = c.Put32(0);
    at->slot1 = c.Put32(0);
    size_t name = c.PutText("fntScore");
    size_t face = c.PutText("Arial");
    // The strings take 9 and 6 bytes after offset 20, so the record starts at 35. It is not
    // aligned to 4, and a reader has to cope with that.
    at->entry = c.bytes.size();
    c.Set32(at->slot1, static_cast<uint32_t>(at->entry));
    c.Put32(static_cast<uint32_t>(name));
    c.Put32(static_cast<uint32_t>(face));
    c.Put32(14);                               // size
    c.Put32(1);                                // bold
    c.Put32(0);                                // italic
    // Three values share one word. The top byte holds antialias plus one, so 4 here is read back
    // as 3.
    c.Put32(32u | (1u << 16) | (4u << 24));    // first 32, charset 1, antialias 3
    c.Put32(127);                              // last
    c.Put32(0);                                // no texture page entry
    float one = 1.0f;
    uint32_t bits;
    std::memcpy(&bits, &one, 4);
    c.Put32(bits);
    c.Put32(bits);
    c.Put32(2);
    // Two list slots, patched once both glyph records have been placed.
    at->glyphList = c.Put32(0);
    c.Put32(0);
    at->glyphA = c.bytes.size();
    // Eight 16-bit values: character, x, y, width, height, shift, offset and the number of kerning
    // pairs that follow the record, here 1.
    for (uint16_t v : {uint16_t('A'), uint16_t(1), uint16_t(2), uint16_t(7), uint16_t(9), uint16_t(8), uint16_t(0), uint16_t(1)})
        c.Put16(v);
    c.Put16('V');
    c.Put16(static_cast<uint16_t>(-1));
    at->glyphB = c.bytes.size();
    for (uint16_t v : {uint16_t('B'), uint16_t(10), uint16_t(2), uint16_t(6), uint16_t(11), uint16_t(7), uint16_t(1), uint16_t(0)})
        c.Put16(v);
    // B goes into the first list slot although A's record comes first in memory, so the loader has
    // to sort.
    c.Set32(at->glyphList, static_cast<uint32_t>(at->glyphB));
    c.Set32(at->glyphList + 4, static_cast<uint32_t>(at->glyphA));
    at->mapStart = c.bytes.size();
    for (int i = 0; i < 256; ++i)
        c.Put16(static_cast<uint16_t>(0x100 + i));
    return c;
}

bool Load(const ChunkImage& c, std::string* error, size_t extra = 0)
{
    ByteView view{c.bytes.data(), c.bytes.size() + extra};
    // The chunk is declared as everything after the header, so a case that resizes the image
    // shortens the chunk with it.
    return Font_Load(view, 8, static_cast<uint32_t>(c.bytes.size() - 8), error);
}

TEST(FontChunk, ReadsRecordsSortedGlyphsAndTheCharacterMap)
{
    Font_Init();
    Layout at;
    ChunkImage c = BuildChunk(&at);
    std::string error;
    ASSERT_TRUE(Load(c, &error)) << error;
    // The count covers slots, not fonts: the empty slot 0 is included, and a font's index is its
    // slot number.
    EXPECT_EQ(Font_Count(), 2);
    EXPECT_FALSE(Font_Exists(0));
    EXPECT_STREQ(Font_GetName(0), "<undefined>");
    ASSERT_TRUE(Font_Exists(1));
    EXPECT_STREQ(Font_GetName(1), "fntScore");
    EXPECT_EQ(Font_Find("fntScore"), 1);
    EXPECT_EQ(Font_Find("fntscore"), -1);
    CFontCV* f = Font_Get(1);
    EXPECT_EQ(f->name, "Arial");
    EXPECT_EQ(f->size, 14);
    EXPECT_TRUE(f->bold);
    EXPECT_EQ(f->first, 32);
    EXPECT_EQ(f->charset, 1);
    EXPECT_EQ(f->antialias, 3);
    // B's height, the larger of the two glyph heights 9 and 11.
    EXPECT_EQ(f->lineHeight, 11);
    ASSERT_EQ(f->glyphs.size(), 2u);
    EXPECT_EQ(f->glyphs[0].character, 'A');  // sorted although stored B, A
    EXPECT_EQ(f->CharShift('B'), 7);
    EXPECT_EQ(f->CharShift('Z'), 0);  // no glyph and no replacement glyph
    EXPECT_EQ(Font_CharMap(3), 0x103u);
    Font_Free();
}

struct HostileCase {
    const char* name;
    std::function<void(ChunkImage&, const Layout&)> damage;
};

TEST(FontChunk, DataOutsideTheChunkIsALoadError)
{
    // Each entry breaks one field of an otherwise valid image. A count of 200 needs 4 + 200 * 4 =
    // 804 bytes, more than the 627 in the payload. The count 0x40000001 times 4 wraps to 4 in 32
    // bits, so a check done in 32-bit arithmetic would let it pass. A glyph record placed 8 bytes
    // before the end has only half of its 16 bytes inside.
    const HostileCase cases[] = {
        {"font count past the character map", [](ChunkImage& c, const Layout& a) { c.Set32(a.count, 200); }},
        {"font count near 2^32", [](ChunkImage& c, const Layout& a) { c.Set32(a.count, 0x40000001u); }},
        {"record outside the chunk", [](ChunkImage& c, const Layout& a) { c.Set32(a.slot1, 0x7FFFFFF0u); }},
        {"record in the chunk header", [](ChunkImage& c, const Layout& a) { c.Set32(a.slot1, 2); }},
        {"glyph count past the chunk", [](ChunkImage& c, const Layout& a) { c.Set32(a.entry + 40, 0x10000000u); }},
        {"glyph record outside the chunk", [](ChunkImage& c, const Layout& a) { c.Set32(a.glyphList, 0xFFFFFFF0u); }},
        {"glyph record across the chunk end",
         [](ChunkImage& c, const Layout& a) { c.Set32(a.glyphList, static_cast<uint32_t>(c.bytes.size() - 8)); }},
        {"kerning pairs past the chunk",
         [](ChunkImage& c, const Layout& a) {
             // Bytes 14 and 15 of a glyph record are its pair count. Together they become 0x7FFF,
             // or 32767 pairs of 4 bytes.
             c.bytes[a.glyphA + 14] = 0xFF;
             c.bytes[a.glyphA + 15] = 0x7F;
         }},
        {"resource name outside the package", [](ChunkImage& c, const Layout& a) { c.Set32(a.entry, 0x7FFFFFFFu); }},
        {"unterminated face name",
         [](ChunkImage& c, const Layout& a) {
             // The name starts on the last byte of the image, and that byte is made non-zero, so
             // no terminator follows before the end.
             c.Set32(a.entry + 4, static_cast<uint32_t>(c.bytes.size() - 1));
             c.bytes.back() = 'x';
         }},
        {"texture page entry outside the package", [](ChunkImage& c, const Layout& a) { c.Set32(a.entry + 28, 0xFFFFFFF0u); }},
        {"chunk shorter than the character map", [](ChunkImage& c, const Layout& a) { c.bytes.resize(a.mapStart + 100); }},
    };
    for (const HostileCase& h : cases) {
        // Starting from an empty table makes the final count meaningful: a load that fails must
        // not leave slots behind.
        Font_Init();
        Layout at;
        ChunkImage c = BuildChunk(&at);
        h.damage(c, at);
        std::string error;
        EXPECT_FALSE(Load(c, &error)) << h.name;
        EXPECT_FALSE(error.empty()) << h.name;
        EXPECT_EQ(Font_Count(), 0) << h.name;
    }
    Font_Free();
}

}  // namespace
