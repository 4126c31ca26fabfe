// Tile words and tilemap cells. A cell holds a TileData word: bits 0-18 the
// tile index in the set (0 = empty, never drawn), 28 mirror, 29 flip,
// 30 rotate; bits 19-27 and 31 are carried unchanged.
#pragma once

#include <cstdint>

struct CLayerTilemapElement;
class CBackground;

constexpr uint32_t TILE_INDEX_MASK = 0x7FFFF;
constexpr uint32_t TILE_MIRROR = 0x10000000;
constexpr uint32_t TILE_FLIP = 0x20000000;
constexpr uint32_t TILE_ROTATE = 0x40000000;
constexpr uint32_t TILE_DEFAULT_MASK = 0x7FFFFFFF;

inline uint32_t Tile_GetIndex(uint32_t tile) { return tile & TILE_INDEX_MASK; }
inline bool Tile_IsEmpty(uint32_t tile) { return (tile & TILE_INDEX_MASK) == 0; }
inline uint32_t Tile_SetEmpty(uint32_t tile) { return tile & ~TILE_INDEX_MASK; }
/// The index is not masked: bits of a larger index spill into the others.
inline uint32_t Tile_SetIndex(uint32_t tile, uint32_t index) { return (tile & ~TILE_INDEX_MASK) | index; }
inline uint32_t Tile_SetBit(uint32_t tile, uint32_t bit, bool on) { return on ? tile | bit : tile & ~bit; }
inline bool Tile_GetMirror(uint32_t tile) { return (tile & TILE_MIRROR) != 0; }
inline bool Tile_GetFlip(uint32_t tile) { return (tile & TILE_FLIP) != 0; }
inline bool Tile_GetRotate(uint32_t tile) { return (tile & TILE_ROTATE) != 0; }

/// The run-wide mask every drawn cell is ANDed with (0x7FFFFFFF at start).
uint32_t Tilemap_GetGlobalMask();
void Tilemap_SetGlobalMask(uint32_t mask);

/// Results of the cell operations.
enum class TileResult {
    Ok,
    NoCells,        ///< the tilemap has no cell storage
    XBelowZero,
    XPastWidth,
    YBelowZero,
    YPastHeight,
    IndexOutsideSet,  ///< the tile's index is not below the set's tile count
    NoTileset,
    Outside,        ///< a room position outside the tilemap
};

/// The cell (x, y).
TileResult Tilemap_GetCell(const CLayerTilemapElement* tilemap, int32_t x, int32_t y, uint32_t* out);
/// Writes cell (x, y). Refused when the set exists and the index is not
/// below its tile count. The first change of cells that belong to the game
/// package copies them, so the package keeps its tiles.
TileResult Tilemap_SetCell(CLayerTilemapElement* tilemap, int32_t x, int32_t y, uint32_t tile);
/// Every cell = tile (copy-on-write as above).
TileResult Tilemap_Clear(CLayerTilemapElement* tilemap, uint32_t tile);
/// Column and row under a room position, with the owning layer's offsets.
TileResult Tilemap_CellAtPixel(const CLayerTilemapElement* tilemap, float layerX, float layerY, float x, float y,
                               int32_t* column, int32_t* row);
/// The cell under a room position (clamped into the map).
TileResult Tilemap_GetAtPixel(const CLayerTilemapElement* tilemap, float layerX, float layerY, float x, float y,
                              uint32_t* out);
TileResult Tilemap_SetAtPixel(CLayerTilemapElement* tilemap, float layerX, float layerY, float x, float y,
                              uint32_t tile);

/// Zeroed cells of width x height owned by the element; none for a zero
/// or negative area. False when a size is negative or the area too large
/// (the element is then left without cells).
bool Tilemap_AllocCells(CLayerTilemapElement* tilemap, int32_t width, int32_t height);
/// Makes the element's cells its own (a copy of the package's).
void Tilemap_OwnCells(CLayerTilemapElement* tilemap);
/// Frees owned cells; the package's are only forgotten.
void Tilemap_FreeCells(CLayerTilemapElement* tilemap);
/// The cells of a copy: the package's are shared, owned ones copied.
void Tilemap_CopyCells(CLayerTilemapElement* copy, const CLayerTilemapElement* source);
/// The tile set, null when it does not exist.
CBackground* Tilemap_GetTileset(const CLayerTilemapElement* tilemap);
