// Builds the built-in font: its texture from the glyph rows and its glyph
// table, one 16 x 16 cell per character.
#include "resources/fonts/default_font.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/texture_table.h"
#include "resources/fonts/font.h"

namespace {

constexpr int kFirst = 32, kLast = 136;
constexpr int kTextureWidth = 256, kTextureHeight = 128;
constexpr int kCell = 16, kColumns = kTextureWidth / kCell;
constexpr int kGlyphWidth = 6, kGlyphHeight = 11;  // 5 x 9 drawn, 1 pixel of space
constexpr int kRows = 9;

const uint8_t kGlyphRows[kLast - kFirst + 1][kRows] = {
#include "resources/fonts/default_font_glyphs.inc"
};

// Never destroyed at exit (see the font table); DefaultFont_Free frees it.
std::unique_ptr<CFontCV>& s_font = *new std::unique_ptr<CFontCV>();

int MakeTexture()
{
    std::vector<uint32_t> pixels(static_cast<size_t>(kTextureWidth) * kTextureHeight, 0x00FFFFFFu);
    for (int k = 0; k <= kLast - kFirst; ++k) {
        int cx = (k % kColumns) * kCell, cy = (k / kColumns) * kCell + 1;
        for (int row = 0; row < kRows; ++row)
            for (int col = 0; col < 5; ++col)
                if ((kGlyphRows[k][row] >> (4 - col)) & 1)
                    pixels[static_cast<size_t>(cy + row) * kTextureWidth + cx + col] = 0xFFFFFFFFu;
    }
    return TextureTable_CreateFromPixels(kTextureWidth, kTextureHeight, pixels.data());
}

}  // namespace

CFontCV* DefaultFont_Get()
{
    // Made again when the texture table was emptied under it.
    if (s_font != nullptr && s_font->ownTextureGeneration != TextureTable_Generation())
        s_font.reset();
    if (s_font != nullptr)
        return s_font.get();
    int texture = MakeTexture();
    if (texture < 0)
        return nullptr;
    auto font = std::make_unique<CFontCV>();
    font->name = "debug";
    font->size = 10;
    font->antialias = 3;
    font->first = kFirst;
    font->last = kLast;
    font->textureWidth = kTextureWidth;
    font->textureHeight = kTextureHeight;
    font->ownTexture = texture;
    font->ownTextureGeneration = TextureTable_Generation();
    TexturePageEntry& e = font->ownedEntry;
    e.sourceWidth = e.targetWidth = e.frameWidth = kTextureWidth;
    e.sourceHeight = e.targetHeight = e.frameHeight = kTextureHeight;
    e.texturePage = static_cast<int16_t>(texture);
    font->pageEntry = &font->ownedEntry;
    for (int k = 0; k <= kLast - kFirst; ++k) {
        FontGlyph g;
        g.character = static_cast<uint32_t>(kFirst + k);
        g.x = static_cast<int16_t>((k % kColumns) * kCell);
        g.y = static_cast<int16_t>((k / kColumns) * kCell);
        g.width = kGlyphWidth;
        g.height = kGlyphHeight;
        g.shift = kGlyphWidth;
        font->glyphs.push_back(g);
    }
    font->lineHeight = kGlyphHeight;
    font->quadMargin = 0.5f;
    s_font = std::move(font);
    return s_font.get();
}

void DefaultFont_Free()
{
    s_font.reset();
}
