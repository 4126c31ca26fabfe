// The glyph cache of a TrueType font: one square texture cut into cells of
// the face's largest advance by its line height. A glyph gets a cell and
// its pixels on first lookup; when every cell is taken the cell claimed
// longest ago is reused, after drawing what may still sample it.
#pragma once

#include <cstdint>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

struct FontGlyph;

class FontGlyphCache {
public:
    /// Side of a square texture with room for at least 20 cells by area.
    static int TextureSide(int cellWidth, int cellHeight);
    /// Largest cache side; fonts whose cells need more get fewer cells.
    static constexpr int kMaxSide = 4096;

    FontGlyphCache() = default;
    ~FontGlyphCache();
    FontGlyphCache(const FontGlyphCache&) = delete;
    FontGlyphCache& operator=(const FontGlyphCache&) = delete;

    /// Takes the face (closed with the cache) and makes the texture and its
    /// cells; maxCells > 0 caps the cell count. False when the texture or
    /// a single cell cannot be made.
    bool Prepare(FT_Face face, int glyphCount, int cellWidth, int cellHeight, int ascender, int maxCells = 0);

    /// Gives glyph `index` a cell (evicting the oldest claim) and renders it.
    void Claim(std::vector<FontGlyph>& glyphs, int index);
    /// Marks the glyph's cell as used by the open batch.
    void Touch(int index);
    int TextureId() const { return m_texture; }
    /// False once the texture table was emptied after the cache was made.
    bool TextureCurrent() const;
    int CellCount() const { return static_cast<int>(m_cells.size()); }
    int CellWidth() const { return m_cellWidth; }
    int CellHeight() const { return m_cellHeight; }
    /// Claims since the cache was made (every one renders a glyph).
    int64_t Misses() const { return m_misses; }
    FT_Face Face() const { return m_face; }
    /// The cache texture's pixels as the device got them.
    const std::vector<uint32_t>& Pixels() const { return m_pixels; }
    int Side() const { return m_side; }

private:
    struct Cell {
        int x = 0, y = 0;
        int glyph = -1;         // glyph table index held, -1 free
        uint32_t stamp = ~0u;   // batch generation of the last use
    };
    void RenderInto(const Cell& cell, uint32_t character);

    FT_Face m_face = nullptr;
    int m_texture = -1;
    uint32_t m_generation = 0;
    int m_side = 0;
    int m_cellWidth = 0, m_cellHeight = 0;
    int m_ascender = 0;
    std::vector<Cell> m_cells;
    std::vector<int> m_cellOf;  // per glyph table index, -1 none
    size_t m_next = 0;          // the cell the next claim takes
    std::vector<uint32_t> m_pixels;
    int64_t m_misses = 0;
};

/// FreeType's library instance (started by the font table).
FT_Library Font_FreeTypeLibrary();
