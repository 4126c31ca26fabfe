// Old-style tiles of a room: adding, finding by id or position, deleting,
// and acting on every tile of one depth. Depths compare as floats, exactly.
#pragma once

#include <cstdint>

class CRoom;
struct RoomTile;
struct ViewRect;

/// Appends a copy with the next tile id; the new index.
int32_t Room_AddTile(CRoom* room, const RoomTile& tile);
/// Index of the tile with this id, or -1.
int32_t Room_FindTile(CRoom* room, int32_t id);
RoomTile* Room_TileAt(CRoom* room, int32_t index);
void Room_DeleteTile(CRoom* room, int32_t index);
void Room_DeleteTileLayer(CRoom* room, float depth);
void Room_DeleteTilesAt(CRoom* room, float depth, float x, float y);
/// Among the tiles of that depth under the point, the one whose centre is
/// nearest (the earlier one on ties); -1 when none.
int32_t Room_FindTileAt(CRoom* room, float depth, float x, float y);
void Room_ShowTileLayer(CRoom* room, float depth, bool visible);
void Room_ShiftTileLayer(CRoom* room, float depth, float dx, float dy);
void Room_SetTileLayerDepth(CRoom* room, float depth, float newDepth);
/// Stable reorder into descending depth (deepest first) when out of order.
void Room_SortTiles(CRoom* room);
/// Whether a tile covers the point (x <= px < x + width * xscale, same for y).
bool Room_TileContains(const RoomTile& tile, float x, float y);
/// Whether the tile, placed at (x, y), meets `region` (edges included; a
/// negative scale flips it about its position).
bool Room_TileMeets(const RoomTile& tile, float x, float y, const ViewRect& region);
