// A font: glyph rectangles on a texture (a package texture-page entry, or a
// texture the font owns), sorted by character, with advances and offsets.
// Package, TrueType and built-in fonts are all measured and drawn by the
// same glyph code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/text/text_font.h"
#include "graphics/texture_pages.h"

class FontGlyphCache;

/// One glyph. Characters are full code points; package records hold 16-bit
/// ones. x = y = -1 marks a TrueType glyph without a cache cell.
struct FontGlyph {
    uint32_t character = 0;
    int16_t x = 0, y = 0;
    int16_t width = 0, height = 0;
    int16_t shift = 0;   // pen advance after the glyph
    int16_t offset = 0;  // added to the pen x where the glyph is drawn
};

/// The character drawn for one a font lacks.
constexpr uint32_t kFontReplacementChar = 0x25AF;

class CFontCV : public ITextFont {
public:
    CFontCV();
    ~CFontCV() override;
    CFontCV(const CFontCV&) = delete;
    CFontCV& operator=(const CFontCV&) = delete;

    /// Resets every field; frees what the font owns.
    void Clear();
    /// Binary search, then the replacement glyph; null when neither exists.
    /// A TrueType glyph found here is rendered into the cache first.
    FontGlyph* FindGlyph(uint32_t c);
    /// Marks a glyph's cache cell as sampled by the open batch; called once
    /// its quad is in the batch (writing the quad may have drawn the batch
    /// that was open when the glyph was found).
    void GlyphQueued(const FontGlyph& g);
    /// The texture glyphs are drawn from: the page entry's texture, else
    /// the own texture; -1 when neither exists.
    int TextureId() const;

    // ITextFont
    int CharShift(uint32_t c) override;
    int TextWidth(const uint32_t* text, int n) override;
    int LineHeight() const override { return lineHeight; }
    void DrawText(float x, float y, const uint32_t* text, int n, int colour, float alpha) override;
    void DrawTextTransformed(float x, float y, const uint32_t* text, int n, float xscale, float yscale, float angle,
                             int colour, float alpha) override;
    void DrawTextColour(float x, float y, const uint32_t* text, int n, int c1, int c2, int c3, int c4,
                        float alpha) override;
    void DrawTextTransformedColour(float x, float y, const uint32_t* text, int n, float xscale, float yscale,
                                   float angle, int c1, int c2, int c3, int c4, float alpha) override;

    std::string name;
    int size = 12;
    bool bold = false, italic = false;
    int charset = 0;
    int antialias = 0;
    int first = 32, last = 128;
    int textureWidth = 0, textureHeight = 0;
    int lineHeight = 0;
    int ownTexture = -1;
    uint32_t ownTextureGeneration = 0;  // texture-table generation of ownTexture
    /// Package page entry (inside the package image) or ownedEntry.
    const TexturePageEntry* pageEntry = nullptr;
    TexturePageEntry ownedEntry{};
    std::vector<FontGlyph> glyphs;  // sorted by character
    float scaleX = 1.0f, scaleY = 1.0f;
    float quadMargin = 0.0f;
    /// Sprite fonts: the sprite whose frames are the glyphs, -1 otherwise.
    int sourceSprite = -1;
    /// Glyph j of a sprite font is frame j (kept in the width field) for
    /// characters[j]; a space is added when the characters hold none.
    void CreateFromSprite(int sprite, const std::vector<uint32_t>& characters, bool proportional, int separation);
    /// TrueType fonts: the file bytes and the glyph cache.
    std::vector<uint8_t> fontFile;
    std::unique_ptr<FontGlyphCache> cache;
};

/// Device colour of a script colour and an alpha 0..1 (truncated).
uint32_t Font_DeviceColour(int colour, float alpha);
