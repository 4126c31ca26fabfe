// Builds the built-in font from the debug font's image and glyph table.
#include "resources/fonts/default_font.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/text/debug_font.h"
#include "graphics/texture_table.h"
#include "resources/fonts/font.h"

namespace {

// Never destroyed at exit (see the font table); DefaultFont_Free frees it.
std::unique_ptr<CFontCV>& s_font = *new std::unique_ptr<CFontCV>();

// The pixels live only until this function returns. A negative result means that no texture was
// made.
int MakeTexture()
{
    std::vector<uint32_t> pixels = DebugFont_Pixels();
    return TextureTable_CreateFromPixels(kDebugFontTextureWidth, kDebugFontTextureHeight, pixels.data());
}

}  // namespace

// The font stays owned by s_font. Callers should fetch it again rather than keep the pointer,
// because DefaultFont_Free or a new table generation destroys the object.
CFontCV* DefaultFont_Get()
{
    // Made again when the texture table was emptied under it.
    if (s_font != nullptr && s_font->ownTextureGeneration != TextureTable_Generation())
        s_font.reset();
    if (s_font != nullptr)
        return s_font.get();
    int texture = MakeTexture();
    // Nothing has been stored yet, so the next call tries again.
    if (texture < 0)
        return nullptr;
    auto font = std::make_unique<CFontCV>();
    font->name = "debug";
    font->size = 10;
    font->antialias = 3;
    font->first = kDebugFontFirst;
    font->last = kDebugFontLast;
    font->textureWidth = kDebugFontTextureWidth;
    font->textureHeight = kDebugFontTextureHeight;
    font->ownTexture = texture;
    font->ownTextureGeneration = TextureTable_Generation();
    TexturePageEntry& e = font->ownedEntry;
    e.sourceWidth = e.targetWidth = e.frameWidth = kDebugFontTextureWidth;
    e.sourceHeight = e.targetHeight = e.frameHeight = kDebugFontTextureHeight;
    // The entry keeps a 16-bit id, so the texture id must not exceed 32767.
    e.texturePage = static_cast<int16_t>(texture);
    font->pageEntry = &font->ownedEntry;
    // Going upwards keeps the glyphs sorted by character, which the binary search in FindGlyph
    // needs.
    for (uint32_t c = kDebugFontFirst; c <= kDebugFontLast; ++c) {
        const DebugFontGlyph* d = DebugFont_Glyph(c);
        FontGlyph g;
        g.character = c;
        g.x = d->u;
        g.y = d->v;
        g.width = d->width;
        g.height = d->height;
        // The advance equals the glyph's width, so no extra space is added between characters.
        g.shift = d->width;
        font->glyphs.push_back(g);
    }
    // Character 64 is '@'; its height stands for the whole font's line height.
    font->lineHeight = DebugFont_Glyph(64)->height;
    font->quadMargin = 0.5f;
    s_font = std::move(font);
    return s_font.get();
}

void DefaultFont_Free()
{
    // Destroying the font runs CFontCV::Clear, which also frees the texture if its table
    // generation is still current.
    s_font.reset();
}
