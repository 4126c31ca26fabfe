// FONT chunk reader. Glyph records are copied out of the package and sorted
// by character, so a package with glyphs out of order still finds them.
#include "resources/fonts/font_chunk.h"

#include <algorithm>
#include <cstring>

#include "resources/fonts/font.h"

namespace {

// Turns the FONT chunk into a list of font records and a character map, checking each record,
// glyph and list against the chunk's bounds before reading it. FontChunk_Read sizes the list, then
// hands each nonzero offset to ReadEntry, which fills a CFontCV and lets ReadGlyphs append and
// sort its glyphs. They share one ChunkReader, whose Fail sets the message and returns false, so a
// failure passes straight up to the caller. The outputs may then hold part of the data, so only
// the return value tells whether they can be used.
constexpr uint32_t kEntrySize = 44;
constexpr uint32_t kGlyphSize = 16;
constexpr uint32_t kCharMapSize = 512;

struct ChunkReader {
    const ByteView& image;
    uint64_t begin, end;  // the chunk's payload in the image
    std::string* error;

    bool Inside(uint64_t offset, uint64_t size) const
    {
        // Compares the size with the room left instead of adding offset and size, which could
        // wrap. The test against end comes first so that the subtraction cannot go below zero.
        return offset >= begin && offset <= end && size <= end - offset;
    }
    bool Fail(int index, const char* what)
    {
        *error = "font " + std::to_string(index) + ": " + what;
        return false;
    }
};

bool ReadGlyphs(ChunkReader& r, int index, uint64_t entry, CFontCV* font)
{
    uint32_t count = r.image.U32(entry + 40);
    // With 100 bytes from the record to the chunk's end, (100 - 44) / 4 allows 14 glyph offsets.
    // ReadEntry has already shown that the 44 bytes fit, and testing before the reserve keeps a
    // wild count from asking for a huge allocation.
    if (count > (r.end - entry - kEntrySize) / 4)
        return r.Fail(index, "the glyph list runs past the chunk");
    font->glyphs.reserve(count);
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t at = r.image.U32(entry + kEntrySize + 4ull * k);
        if (!r.Inside(at, kGlyphSize))
            return r.Fail(index, "a glyph record lies outside the chunk");
        uint16_t kerning = r.image.U16(at + 14ull);
        // The pairs are not kept; only their extent, four bytes each after the 16-byte record, is
        // checked.
        if (!r.Inside(at + kGlyphSize, 4ull * kerning))
            return r.Fail(index, "a glyph's kerning pairs run past the chunk");
        FontGlyph g;
        g.character = r.image.U16(at);
        g.x = static_cast<int16_t>(r.image.U16(at + 2ull));
        g.y = static_cast<int16_t>(r.image.U16(at + 4ull));
        g.width = static_cast<int16_t>(r.image.U16(at + 6ull));
        g.height = static_cast<int16_t>(r.image.U16(at + 8ull));
        g.shift = static_cast<int16_t>(r.image.U16(at + 10ull));
        g.offset = static_cast<int16_t>(r.image.U16(at + 12ull));
        font->glyphs.push_back(g);
        // The tallest glyph sets the line height: heights 10, 14 and 12 give 14.
        font->lineHeight = std::max<int>(font->lineHeight, g.height);
    }
    std::stable_sort(font->glyphs.begin(), font->glyphs.end(),
                     [](const FontGlyph& a, const FontGlyph& b) { return a.character < b.character; });
    return true;
}

bool ReadEntry(ChunkReader& r, int index, uint64_t entry, PackageFontRecord* out)
{
    if (!r.Inside(entry, kEntrySize))
        return r.Fail(index, "the font record lies outside the chunk");
    const ByteView& v = r.image;
    const char* resourceName = v.Text(v.U32(entry));
    const char* faceName = v.Text(v.U32(entry + 4));
    // The resource name must resolve, but the face name may come back null if TextOk accepts its
    // offset; it then becomes an empty string.
    if (resourceName == nullptr || !v.TextOk(v.U32(entry + 4)))
        return r.Fail(index, "a name lies outside the package");
    auto font = std::make_unique<CFontCV>();
    font->name = faceName != nullptr ? faceName : "";
    font->size = v.I32(entry + 8);
    font->bold = v.U32(entry + 12) != 0;
    font->italic = v.U32(entry + 16) != 0;
    // Three fields share this word: 0x03010020 gives first 32, charset 1 and antialias 2, the top
    // byte being stored one higher. A zero byte leaves its field at the default.
    uint32_t firstWord = v.U32(entry + 20);
    font->first = static_cast<int>(firstWord & 0xFFFF);
    if ((firstWord >> 16) & 0xFF)
        font->charset = static_cast<int>((firstWord >> 16) & 0xFF);
    if (firstWord >> 24)
        font->antialias = static_cast<int>(firstWord >> 24) - 1;
    font->last = v.I32(entry + 24);
    uint32_t page = v.U32(entry + 28);
    if (page != 0) {
        if (!v.Has(page, sizeof(TexturePageEntry)))
            return r.Fail(index, "the texture page entry lies outside the package");
        // The font keeps a pointer into the package image, so the image must outlive it. The
        // fields are read through a copy because the address need not be aligned.
        font->pageEntry = reinterpret_cast<const TexturePageEntry*>(v.data + page);
        TexturePageEntry e;
        std::memcpy(&e, font->pageEntry, sizeof e);
        font->textureWidth = e.sourceWidth;
        font->textureHeight = e.sourceHeight;
    }
    font->scaleX = v.F32(entry + 32);
    font->scaleY = v.F32(entry + 36);
    if (!ReadGlyphs(r, index, entry, font.get()))
        return false;
    out->present = true;
    out->resourceName = resourceName;
    out->font = std::move(font);
    return true;
}

}  // namespace

bool FontChunk_Read(const ByteView& image, uint64_t payload, uint64_t length, std::vector<PackageFontRecord>* fonts,
                    std::vector<uint16_t>* charMap, std::string* error)
{
    fonts->clear();
    charMap->clear();
    if (!image.Has(payload, length) || length < 4 + kCharMapSize) {
        *error = "the font chunk is too short for its character map";
        return false;
    }
    ChunkReader r{image, payload, payload + length, error};
    uint32_t count = image.U32(payload);
    if (count > (length - 4 - kCharMapSize) / 4) {
        *error = "the font list runs into the character map";
        return false;
    }
    fonts->resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        // A zero offset leaves an empty record in place, so the fonts after it keep their indices.
        uint32_t entry = image.U32(payload + 4 + 4ull * i);
        if (entry != 0 && !ReadEntry(r, static_cast<int>(i), entry, &(*fonts)[i]))
            return false;
    }
    uint64_t map = payload + length - kCharMapSize;
    charMap->resize(256);
    for (int i = 0; i < 256; ++i)
        (*charMap)[i] = image.U16(map + 2ull * i);
    return true;
}
