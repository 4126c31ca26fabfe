// Font records: clearing, glyph lookup and measuring.
#include "resources/fonts/font.h"

#include <cstring>

#include "graphics/texture_table.h"
#include "resources/fonts/glyph_cache.h"

CFontCV::CFontCV() = default;

CFontCV::~CFontCV()
{
    Clear();
}

// Returns the record to its defaults. The destructor calls it too, so it must work on a font that
// is already empty.
void CFontCV::Clear()
{
    cache.reset();  // closes the face and frees the cache texture
    // The id is freed only while its generation is current; after the table was emptied the same
    // number may belong to another owner.
    if (ownTexture >= 0 && ownTextureGeneration == TextureTable_Generation())
        TextureTable_Free(ownTexture);
    ownTexture = -1;
    name.clear();
    fontFile.clear();
    glyphs.clear();
    pageEntry = nullptr;
    ownedEntry = TexturePageEntry{};
    size = 12;
    bold = italic = false;
    charset = 0;
    antialias = 0;
    first = 32;
    last = 128;
    textureWidth = textureHeight = 0;
    lineHeight = 0;
    scaleX = scaleY = 1.0f;
    quadMargin = 0.0f;
    sourceSprite = -1;
}

// Binary search, so glyphs must be sorted by character. A miss is retried once with the
// replacement character; null means that one is missing too.
FontGlyph* CFontCV::FindGlyph(uint32_t c)
{
    for (;;) {
        int lo = 0, hi = static_cast<int>(glyphs.size()) - 1;
        while (lo <= hi) {
            int mid = lo + (hi - lo) / 2;
            FontGlyph& g = glyphs[mid];
            if (g.character == c) {
                // In a font with a cache, x and y of -1 mark a glyph without a place, so it is
                // claimed before it is handed out.
                if (cache != nullptr && g.x == -1 && g.y == -1)
                    cache->Claim(glyphs, mid);
                return &g;
            }
            if (c < g.character)
                hi = mid - 1;
            else
                lo = mid + 1;
        }
        if (c == kFontReplacementChar)
            return nullptr;
        c = kFontReplacementChar;
    }
}

// Only a reference into glyphs itself yields an index; a copy of a glyph is ignored.
void CFontCV::GlyphQueued(const FontGlyph& g)
{
    if (cache != nullptr && !glyphs.empty() && &g >= glyphs.data() && &g < glyphs.data() + glyphs.size())
        cache->Touch(static_cast<int>(&g - glyphs.data()));
}

int CFontCV::TextureId() const
{
    // A texture of an emptied table may now be another owner's.
    if (pageEntry == &ownedEntry || pageEntry == nullptr)
        if (cache != nullptr ? !cache->TextureCurrent() : ownTextureGeneration != TextureTable_Generation())
            return -1;
    if (pageEntry != nullptr) {
        int16_t id;
        // Reads the page as a signed 16-bit number, so the bits 0xFFFF give -1.
        std::memcpy(&id, &pageEntry->texturePage, 2);
        return id;
    }
    return cache != nullptr ? cache->TextureId() : ownTexture;
}

int CFontCV::CharShift(uint32_t c)
{
    const FontGlyph* g = FindGlyph(c);
    return g != nullptr ? g->shift : 0;
}

// Adds up the advances: shifts of 8, 5 and 8 give 21. Unknown characters count with the
// replacement glyph's shift, or 0 without one.
int CFontCV::TextWidth(const uint32_t* text, int n)
{
    int width = 0;
    for (int i = 0; i < n; ++i)
        width += CharShift(text[i]);
    return width;
}
