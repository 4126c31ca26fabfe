// Tilemap cells: reading and writing by cell and by room position, the
// global tile mask, and cell storage. Cells read from the package are
// shared by the room copies and never written; the first change copies them.
#include "world/layers/tilemap.h"

#include <cmath>
#include <cstring>

#include "resources/background.h"
#include "world/layers/layer.h"

namespace {

// Shared by the whole run and held outside any tilemap. The cell functions below never apply it,
// so stored words and the words read back are unmasked.
uint32_t s_globalMask = TILE_DEFAULT_MASK;

// Largest cell count a tilemap may hold (1 GiB of words).
constexpr uint64_t kMaxCells = (1ull << 28);

// Checks storage first, then x, then y, and the first failure decides the result: a cell outside
// on both axes is reported for its x alone.
TileResult CheckCell(const CLayerTilemapElement* t, int32_t x, int32_t y)
{
    if (t->cells == nullptr)
        return TileResult::NoCells;
    if (x < 0)
        return TileResult::XBelowZero;
    if (x >= t->width)
        return TileResult::XPastWidth;
    if (y < 0)
        return TileResult::YBelowZero;
    if (y >= t->height)
        return TileResult::YPastHeight;
    return TileResult::Ok;
}

// Cells lie row by row: with a width of 10, cell (3, 2) is word 3 + 2 * 10 = 23. The operands are
// widened before multiplying, so a large map does not overflow 32 bits. Call it only with a
// position that is already in range.
size_t CellIndex(const CLayerTilemapElement* t, int32_t x, int32_t y)
{
    return static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(t->width);
}

bool IndexFits(const CLayerTilemapElement* t, uint32_t tile)
{
    const CBackground* set = Tilemap_GetTileset(t);
    // Without a tileset every index passes. A negative tile count is taken as 0, which refuses
    // every index. Only the index bits are compared, so mirror, flip and rotate bits do not
    // matter.
    return set == nullptr || Tile_GetIndex(tile) < static_cast<uint32_t>(set->tileCount < 0 ? 0 : set->tileCount);
}

size_t CellCount(const CLayerTilemapElement* t)
{
    if (t->width <= 0 || t->height <= 0)
        return 0;
    return static_cast<size_t>(t->width) * static_cast<size_t>(t->height);
}

}  // namespace

uint32_t Tilemap_GetGlobalMask() { return s_globalMask; }
void Tilemap_SetGlobalMask(uint32_t mask) { s_globalMask = mask; }

CBackground* Tilemap_GetTileset(const CLayerTilemapElement* tilemap)
{
    return tilemap != nullptr ? Background_Get(tilemap->tileset) : nullptr;
}

bool Tilemap_AllocCells(CLayerTilemapElement* tilemap, int32_t width, int32_t height)
{
    // The old cells go first, so each early return below leaves the element without storage. Width
    // and height are not stored in the element here; the caller must keep them equal to the
    // allocated size, since CheckCell and CellIndex rely on them.
    Tilemap_FreeCells(tilemap);
    if (width < 0 || height < 0)
        return false;
    // Both sizes are non-negative here and below 2^31, so the 64-bit product cannot wrap before it
    // is compared with the limit.
    uint64_t n = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    if (n > kMaxCells)
        return false;
    if (n == 0)
        return true;
    tilemap->cells = new uint32_t[n]();
    tilemap->ownsCells = true;
    return true;
}

void Tilemap_OwnCells(CLayerTilemapElement* tilemap)
{
    if (tilemap->cells == nullptr || tilemap->ownsCells)
        return;
    size_t n = CellCount(tilemap);
    // At least one word is allocated even for an empty area, so the element keeps a non-null
    // pointer and does not start to report NoCells.
    auto* copy = new uint32_t[n > 0 ? n : 1]();
    std::memcpy(copy, tilemap->cells, n * 4);
    // The previous pointer is dropped without a delete because this element did not own it.
    tilemap->cells = copy;
    tilemap->ownsCells = true;
}

void Tilemap_FreeCells(CLayerTilemapElement* tilemap)
{
    if (tilemap->ownsCells)
        delete[] tilemap->cells;
    // Clearing both fields makes a second call harmless and lets AllocCells start from a known
    // state.
    tilemap->cells = nullptr;
    tilemap->ownsCells = false;
}

void Tilemap_CopyCells(CLayerTilemapElement* copy, const CLayerTilemapElement* source)
{
    // The destination's old pointer is overwritten without being freed, so it must not hold an
    // owned array at this point. Sharing is the default; the rest runs only when the source owns
    // its cells, as two owners of one array would both delete it.
    copy->cells = source->cells;
    copy->ownsCells = false;
    if (source->cells == nullptr || !source->ownsCells)
        return;
    size_t n = CellCount(source);
    copy->cells = new uint32_t[n > 0 ? n : 1]();
    std::memcpy(copy->cells, source->cells, n * 4);
    copy->ownsCells = true;
}

// The output is written only on Ok; on any other result the caller's variable keeps its value.
TileResult Tilemap_GetCell(const CLayerTilemapElement* tilemap, int32_t x, int32_t y, uint32_t* out)
{
    TileResult r = CheckCell(tilemap, x, y);
    if (r == TileResult::Ok)
        *out = tilemap->cells[CellIndex(tilemap, x, y)];
    return r;
}

TileResult Tilemap_SetCell(CLayerTilemapElement* tilemap, int32_t x, int32_t y, uint32_t tile)
{
    TileResult r = CheckCell(tilemap, x, y);
    if (r != TileResult::Ok)
        return r;
    // Both refusals come before OwnCells, so a rejected write never costs a copy of the shared
    // cells.
    if (!IndexFits(tilemap, tile))
        return TileResult::IndexOutsideSet;
    Tilemap_OwnCells(tilemap);
    tilemap->cells[CellIndex(tilemap, x, y)] = tile;
    return TileResult::Ok;
}

TileResult Tilemap_Clear(CLayerTilemapElement* tilemap, uint32_t tile)
{
    if (tilemap->cells == nullptr)
        return TileResult::NoCells;
    // Must precede the loop, which would otherwise write into shared cells.
    Tilemap_OwnCells(tilemap);
    size_t n = CellCount(tilemap);
    for (size_t i = 0; i < n; ++i)
        tilemap->cells[i] = tile;
    return TileResult::Ok;
}

TileResult Tilemap_CellAtPixel(const CLayerTilemapElement* tilemap, float layerX, float layerY, float x, float y,
                               int32_t* column, int32_t* row)
{
    if (tilemap->cells == nullptr)
        return TileResult::NoCells;
    const CBackground* set = Tilemap_GetTileset(tilemap);
    if (set == nullptr)
        return TileResult::NoTileset;
    // The map's origin is its own offset plus the layer's: a tilemap at x 8 on a layer at 100
    // starts at 108, so room x 130 is 22 pixels in, which is column 1 with 16-pixel tiles.
    float ox = tilemap->x + layerX, oy = tilemap->y + layerY;
    float lx = x - ox, ly = y - oy;
    float tw = static_cast<float>(set->tileWidth), th = static_cast<float>(set->tileHeight);
    // The comparisons are written negated so that a NaN position fails them and counts as outside.
    // The far edges are exclusive: 10 columns of 16 pixels accept 159.9 but not 160.
    if (!(lx >= 0) || !(lx < tw * static_cast<float>(tilemap->width)) || !(ly >= 0) ||
        !(ly < th * static_cast<float>(tilemap->height)) || tw <= 0 || th <= 0)
        return TileResult::Outside;
    *column = static_cast<int32_t>(std::floor(lx * (1.0f / tw)));
    *row = static_cast<int32_t>(std::floor(ly * (1.0f / th)));
    return TileResult::Ok;
}

namespace {
// Multiplying by the rounded reciprocal of the tile size can carry a position just inside the far
// edge up to the next whole cell. The pixel accessors clamp to the last column or row for that
// reason; CellAtPixel hands out the unclamped value.
int32_t Clamp(int32_t v, int32_t hi) { return v < 0 ? 0 : (v > hi ? hi : v); }
}  // namespace

TileResult Tilemap_GetAtPixel(const CLayerTilemapElement* tilemap, float layerX, float layerY, float x, float y,
                              uint32_t* out)
{
    int32_t c = 0, r = 0;
    TileResult res = Tilemap_CellAtPixel(tilemap, layerX, layerY, x, y, &c, &r);
    if (res != TileResult::Ok)
        return res;
    *out = tilemap->cells[CellIndex(tilemap, Clamp(c, tilemap->width - 1), Clamp(r, tilemap->height - 1))];
    return TileResult::Ok;
}

TileResult Tilemap_SetAtPixel(CLayerTilemapElement* tilemap, float layerX, float layerY, float x, float y,
                              uint32_t tile)
{
    int32_t c = 0, r = 0;
    TileResult res = Tilemap_CellAtPixel(tilemap, layerX, layerY, x, y, &c, &r);
    if (res != TileResult::Ok)
        return res;
    // Not null here, because CellAtPixel returns Ok only when the tileset exists.
    const CBackground* set = Tilemap_GetTileset(tilemap);
    if (Tile_GetIndex(tile) >= static_cast<uint32_t>(set->tileCount < 0 ? 0 : set->tileCount))
        return TileResult::IndexOutsideSet;
    Tilemap_OwnCells(tilemap);
    tilemap->cells[CellIndex(tilemap, Clamp(c, tilemap->width - 1), Clamp(r, tilemap->height - 1))] = tile;
    return TileResult::Ok;
}
