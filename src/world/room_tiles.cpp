// Old-style tile operations of a room.
#include "world/room_tiles.h"

#include <algorithm>

#include "graphics/transforms.h"
#include "world/room.h"
#include "world/room_table.h"

namespace {

// Tiles lie by value in the room's vector, and an index is just a position there: deleting or
// sorting shifts it, while the id stays with the tile. Adding or finding a tile by id records its
// index in cachedTile, which later edits may leave outdated, so the id lookup checks it before
// use. The layer operations scan the whole vector for an equal depth. KeepOnly serves the bulk
// deletions: it closes the gaps in one pass, keeps the survivors in order and asks to release the
// storage once no tile is left.
template <typename Keep>
void KeepOnly(CRoom* room, Keep keep)
{
    auto& tiles = room->tiles;
    tiles.erase(std::remove_if(tiles.begin(), tiles.end(), [&](const RoomTile& t) { return !keep(t); }), tiles.end());
    if (tiles.empty())
        tiles.shrink_to_fit();
}

}  // namespace

bool Room_TileContains(const RoomTile& t, float x, float y)
{
    return t.x <= x && x < t.x + t.width * t.xscale && t.y <= y && y < t.y + t.height * t.yscale;
}

bool Room_TileMeets(const RoomTile& t, float x, float y, const ViewRect& region)
{
    // The position comes from the arguments, not from the tile. Width 16 at scale -2 placed at 100
    // gives 100 and 68, swapped below to 68 to 100.
    float x1 = x, x2 = x + t.width * t.xscale, y1 = y, y2 = y + t.height * t.yscale;
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    return x2 >= region.left && y2 >= region.top && x1 <= region.right && y1 <= region.bottom;
}

int32_t Room_AddTile(CRoom* room, const RoomTile& tile)
{
    auto& tiles = room->tiles;
    RoomTile t = tile;
    // The id in the caller's tile is replaced, and the shared counter moves on to the new one.
    t.id = Room_LastTileID() + 1;
    Room_SetLastTileID(t.id);
    tiles.push_back(t);
    room->cachedTile = static_cast<int32_t>(tiles.size()) - 1;
    return room->cachedTile;
}

int32_t Room_FindTile(CRoom* room, int32_t id)
{
    const auto& tiles = room->tiles;
    int32_t c = room->cachedTile;
    // Both the range and the id are tested, because a deletion or sort may have put another tile
    // at this index.
    if (c >= 0 && c < static_cast<int32_t>(tiles.size()) && tiles[c].id == id)
        return c;
    for (size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i].id == id) {
            room->cachedTile = static_cast<int32_t>(i);
            return room->cachedTile;
        }
    return -1;
}

// The pointer goes stale when a tile is added, deleted or sorted.
RoomTile* Room_TileAt(CRoom* room, int32_t index)
{
    return index >= 0 && index < static_cast<int32_t>(room->tiles.size()) ? &room->tiles[index] : nullptr;
}

void Room_DeleteTile(CRoom* room, int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(room->tiles.size()))
        return;
    room->tiles.erase(room->tiles.begin() + index);
    if (room->tiles.empty())
        room->tiles.shrink_to_fit();
}

void Room_DeleteTileLayer(CRoom* room, float depth)
{
    KeepOnly(room, [&](const RoomTile& t) { return t.depth != depth; });
}

void Room_DeleteTilesAt(CRoom* room, float depth, float x, float y)
{
    // A tile is dropped when it has this depth and also covers the point.
    KeepOnly(room, [&](const RoomTile& t) { return t.depth != depth || !Room_TileContains(t, x, y); });
}

int32_t Room_FindTileAt(CRoom* room, float depth, float x, float y)
{
    int32_t best = -1;
    float bestDistance = 0;
    for (size_t i = 0; i < room->tiles.size(); ++i) {
        const RoomTile& t = room->tiles[i];
        if (t.depth != depth || !Room_TileContains(t, x, y))
            continue;
        float cx = t.x + t.width * t.xscale / 2, cy = t.y + t.height * t.yscale / 2;
        // Squared distances order the same way as distances, so no root is needed.
        float d = (cx - x) * (cx - x) + (cy - y) * (cy - y);
        if (best < 0 || d < bestDistance) {
            best = static_cast<int32_t>(i);
            bestDistance = d;
        }
    }
    return best;
}

void Room_ShowTileLayer(CRoom* room, float depth, bool visible)
{
    for (RoomTile& t : room->tiles)
        if (t.depth == depth)
            t.visible = visible;
}

void Room_ShiftTileLayer(CRoom* room, float depth, float dx, float dy)
{
    for (RoomTile& t : room->tiles)
        if (t.depth == depth) {
            t.x += dx;
            t.y += dy;
        }
}

// Tiles already at the new depth merge with the moved ones, and the vector is not reordered here.
void Room_SetTileLayerDepth(CRoom* room, float depth, float newDepth)
{
    for (RoomTile& t : room->tiles)
        if (t.depth == depth)
            t.depth = newDepth;
}

void Room_SortTiles(CRoom* room)
{
    auto& tiles = room->tiles;
    auto deeperFirst = [](const RoomTile& a, const RoomTile& b) { return a.depth > b.depth; };
    // Equal depths keep their relative order: depths 5, 10, 10 become the second, third and then
    // first tile.
    if (!std::is_sorted(tiles.begin(), tiles.end(), deeperFirst))
        std::stable_sort(tiles.begin(), tiles.end(), deeperFirst);
}
