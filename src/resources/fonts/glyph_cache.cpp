// Cells of the glyph cache texture, their claims and the copy of FreeType's
// bitmaps into them (clipped to the cell).
#include "resources/fonts/glyph_cache.h"

#include <algorithm>

#include "graphics/batch.h"
#include "graphics/texture_table.h"
#include "resources/fonts/font.h"

namespace {

// Keeps a pixel copy and a device texture of one grid of equal cells and fills a cell for each
// claimed glyph. Prepare must succeed first: it sizes the texture, places the cells and empties
// the glyph-to-cell map. Claim then takes the next cell in turn, detaches the glyph it held, has
// RenderInto draw into the pixel copy and uploads just that cell. Touch stamps a cell with the
// current batch generation, which Claim checks before it overwrites the cell.
constexpr int kGap = 2;
// White with zero alpha, so drawing a glyph only has to fill in the alpha byte.
constexpr uint32_t kClearPixel = 0x00FFFFFFu;

// 26.6 fixed point rounded up to whole pixels.
int Ceil26(FT_Pos v)
{
    // Adding 63 before the shift rounds up: 64 gives 1, 65 gives 2.
    return static_cast<int>((v + 63) >> 6);
}

// Coverage of pixel x of a bitmap row in the bitmap's pixel mode; -1 for a
// mode that is not copied.
int Coverage(const FT_Bitmap& b, const unsigned char* row, unsigned x)
{
    switch (b.pixel_mode) {
    case FT_PIXEL_MODE_MONO:
        // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1.
        return (row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
    case FT_PIXEL_MODE_GRAY2:
        // Four pixels share a byte, and levels 0 to 3 spread over 0 to 255, so level 2 gives 170.
        return ((row[x >> 2] >> (6 - 2 * (x & 3))) & 3) * 255 / 3;
    case FT_PIXEL_MODE_GRAY4:
        return ((row[x >> 1] >> (4 - 4 * (x & 1))) & 15) * 255 / 15;
    case FT_PIXEL_MODE_GRAY:
    case FT_PIXEL_MODE_LCD:
    case FT_PIXEL_MODE_LCD_V:
        return row[x];
    default:
        return -1;
    }
}

}  // namespace

int FontGlyphCache::TextureSide(int cellWidth, int cellHeight)
{
    int64_t cell = static_cast<int64_t>(cellWidth + 4) * (cellHeight + 4);
    int side = 512;
    // A 200 x 200 cell counts as 204 x 204 = 41616 pixels: side 512 has room for 6, side 1024 for
    // 25, so 1024 is chosen.
    while (side < kMaxSide && static_cast<int64_t>(side) * side / cell < 20)
        side *= 2;
    return side;
}

bool FontGlyphCache::Prepare(FT_Face face, int glyphCount, int cellWidth, int cellHeight, int ascender, int maxCells)
{
    // Stored before anything can fail, so the destructor closes the face even when Prepare returns
    // false.
    m_face = face;
    m_cellWidth = std::max(cellWidth, 1);
    m_cellHeight = std::max(cellHeight, 1);
    m_ascender = ascender;
    m_side = TextureSide(m_cellWidth, m_cellHeight);
    int columns = (m_side - 4) / (m_cellWidth + kGap);
    int rows = (m_side - 4) / (m_cellHeight + kGap);
    if (columns <= 0 || rows <= 0)
        return false;  // one cell would not fit in the largest texture
    int count = columns * rows;
    if (maxCells > 0 && count > maxCells)
        count = maxCells;
    m_pixels.assign(static_cast<size_t>(m_side) * m_side, kClearPixel);
    m_texture = TextureTable_CreateFromPixels(m_side, m_side, m_pixels.data());
    m_generation = TextureTable_Generation();
    if (m_texture < 0)
        return false;
    m_cells.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // With 15 columns and 30 x 30 cells, cell 17 is column 2 of row 1 and lands at x = 66, y =
        // 34.
        m_cells[i].x = kGap + (i % columns) * (m_cellWidth + kGap);
        m_cells[i].y = kGap + (i / columns) * (m_cellHeight + kGap);
    }
    m_cellOf.assign(static_cast<size_t>(glyphCount), -1);
    return true;
}

bool FontGlyphCache::TextureCurrent() const
{
    return m_generation == TextureTable_Generation();
}

FontGlyphCache::~FontGlyphCache()
{
    // An id from an earlier table generation no longer stands for this texture and must not be
    // freed.
    if (m_texture >= 0 && TextureCurrent())
        TextureTable_Free(m_texture);
    if (m_face != nullptr)
        FT_Done_Face(m_face);
}

void FontGlyphCache::Claim(std::vector<FontGlyph>& glyphs, int index)
{
    if (m_cells.empty() || index < 0 || static_cast<size_t>(index) >= m_cellOf.size())
        return;
    // Cells are taken strictly in turn; Touch does not move a glyph back in this order.
    int c = static_cast<int>(m_next);
    m_next = (m_next + 1) % m_cells.size();
    Cell& cell = m_cells[c];
    if (cell.glyph >= 0) {
        // Quads still waiting in the batch may sample the old glyph.
        if (cell.stamp == Batch_Generation())
            FlushBatch();
        glyphs[cell.glyph].x = -1;
        glyphs[cell.glyph].y = -1;
        m_cellOf[cell.glyph] = -1;
    }
    cell.glyph = index;
    m_cellOf[index] = c;
    glyphs[index].x = static_cast<int16_t>(cell.x);
    glyphs[index].y = static_cast<int16_t>(cell.y);
    ++m_misses;
    RenderInto(cell, glyphs[index].character);
    // The upload takes tightly packed rows, while rows in m_pixels are m_side apart.
    std::vector<uint32_t> part(static_cast<size_t>(m_cellWidth) * m_cellHeight);
    for (int row = 0; row < m_cellHeight; ++row)
        std::copy_n(&m_pixels[static_cast<size_t>(cell.y + row) * m_side + cell.x], m_cellWidth,
                    &part[static_cast<size_t>(row) * m_cellWidth]);
    if (TextureCurrent())
        TextureTable_WritePixels(m_texture, cell.x, cell.y, m_cellWidth, m_cellHeight, part.data());
}

void FontGlyphCache::Touch(int index)
{
    if (index >= 0 && static_cast<size_t>(index) < m_cellOf.size() && m_cellOf[index] >= 0)
        m_cells[m_cellOf[index]].stamp = Batch_Generation();
}

void FontGlyphCache::RenderInto(const Cell& cell, uint32_t character)
{
    for (int row = 0; row < m_cellHeight; ++row)
        std::fill_n(&m_pixels[static_cast<size_t>(cell.y + row) * m_side + cell.x], m_cellWidth, kClearPixel);
    if (FT_Load_Glyph(m_face, FT_Get_Char_Index(m_face, character), FT_LOAD_DEFAULT) != 0 ||
        FT_Render_Glyph(m_face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return;  // the cell stays transparent; the glyph still advances
    const FT_Bitmap& b = m_face->glyph->bitmap;
    // Rows are placed from the line top (the ascender), as the glyph's quad is.
    int top = Ceil26(m_ascender) - m_face->glyph->bitmap_top;
    // With the ascender at 20 pixels and bitmap_top 15, row 0 lands on cell row 5.
    for (unsigned r = 0; r < b.rows; ++r) {
        int y = top + static_cast<int>(r);
        if (y < 0 || y >= m_cellHeight)
            continue;  // outside the cell: clipped
        const unsigned char* src = b.buffer + static_cast<ptrdiff_t>(r) * b.pitch;
        // A negative pitch is read as rows stored bottom up: with 10 rows and pitch -16, row 0
        // starts at byte 144.
        if (b.pitch < 0)
            src = b.buffer + static_cast<ptrdiff_t>(b.rows - 1 - r) * -b.pitch;
        // Columns start at the cell's left edge; the left bearing is kept in the glyph record's
        // offset instead.
        unsigned columns = std::min<unsigned>(b.width, static_cast<unsigned>(m_cellWidth));
        uint32_t* dst = &m_pixels[static_cast<size_t>(cell.y + y) * m_side + cell.x];
        for (unsigned x = 0; x < columns; ++x) {
            int a = Coverage(b, src, x);
            if (a < 0)
                return;
            dst[x] = kClearPixel | (static_cast<uint32_t>(a) << 24);
        }
    }
}
