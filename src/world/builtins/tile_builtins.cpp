// The tile_* built-ins over the current room's old-style tiles.
#include "world/builtins/tile_builtins.h"

#include "resources/background.h"
#include "script/builtin_args.h"
#include "script/error_report.h"
#include "script/function_registry.h"
#include "world/room.h"
#include "world/room_state.h"
#include "world/room_tiles.h"

namespace {

// Script functions that read, change, create and delete tiles of the current room. The room is
// fetched anew on every call, so nothing here outlives a room change. Functions for a single tile
// mostly go through Tile, which turns a tile id into a pointer and reports a missing tile; the
// getters then copy one field to result and the setters write straight into the tile. The layer
// functions pass depths and positions to the Room_ functions, and do nothing or answer -1 when
// there is no room.
template <int N>
using Args = BuiltinReader<N>;

// The tile named by argument 0, or the report and null.
RoomTile* Tile(int argc, RValue* args)
{
    CRoom* room = Run_GetCurrentRoom();
    int32_t id = Args<1>(argc, args).I(0);
    // An id is not a position: Room_FindTile turns the id into an index, and Room_TileAt turns the
    // index into a pointer. A failed search gives a negative index, so this relies on Room_TileAt
    // answering null for it. Having no room ends in the same report.
    RoomTile* t = room != nullptr ? Room_TileAt(room, Room_FindTile(room, id)) : nullptr;
    if (t == nullptr)
        Error_Report("Tile does not exist.", false);
    return t;
}

// One getter per field.
template <typename T, T RoomTile::*Field>
void Get(RValue* result, int argc, RValue* args)
{
    // The field is chosen at compile time through the member pointer, and its value is widened to
    // double whatever its type. For a missing tile, result is not written.
    if (RoomTile* t = Tile(argc, args))
        result->val = static_cast<double>(t->*Field);
}

BUILTIN(F_TileGetX) { Get<decltype(RoomTile::x), &RoomTile::x>(result, argc, args); }
BUILTIN(F_TileGetY) { Get<decltype(RoomTile::y), &RoomTile::y>(result, argc, args); }
BUILTIN(F_TileGetLeft) { Get<decltype(RoomTile::left), &RoomTile::left>(result, argc, args); }
BUILTIN(F_TileGetTop) { Get<decltype(RoomTile::top), &RoomTile::top>(result, argc, args); }
BUILTIN(F_TileGetWidth) { Get<decltype(RoomTile::width), &RoomTile::width>(result, argc, args); }
BUILTIN(F_TileGetHeight) { Get<decltype(RoomTile::height), &RoomTile::height>(result, argc, args); }
BUILTIN(F_TileGetDepth) { Get<decltype(RoomTile::depth), &RoomTile::depth>(result, argc, args); }
BUILTIN(F_TileGetXscale) { Get<decltype(RoomTile::xscale), &RoomTile::xscale>(result, argc, args); }
BUILTIN(F_TileGetYscale) { Get<decltype(RoomTile::yscale), &RoomTile::yscale>(result, argc, args); }
BUILTIN(F_TileGetBlend) { Get<decltype(RoomTile::blend), &RoomTile::blend>(result, argc, args); }
BUILTIN(F_TileGetAlpha) { Get<decltype(RoomTile::alpha), &RoomTile::alpha>(result, argc, args); }
BUILTIN(F_TileGetBackground) { Get<decltype(RoomTile::background), &RoomTile::background>(result, argc, args); }

BUILTIN(F_TileGetVisible)
{
    if (RoomTile* t = Tile(argc, args))
        result->val = t->visible ? 1 : 0;
}
BUILTIN(F_TileSetVisible)
{
    // This reader covers both arguments, while Tile makes its own reader for argument 0 over the
    // same args. The other setters follow the same pattern.
    Args<2> a(argc, args);
    if (RoomTile* t = Tile(argc, args))
        t->visible = a.B(1);
}
BUILTIN(F_TileSetBackground)
{
    Args<2> a(argc, args);
    if (RoomTile* t = Tile(argc, args))
        t->background = a.I(1);
}
BUILTIN(F_TileSetRegion)
{
    Args<5> a(argc, args);
    if (RoomTile* t = Tile(argc, args)) {
        // The four values are stored as given. Arguments (id, 32, 0, 16, 8) select the part that
        // starts at 32, 0 and is 16 wide and 8 high.
        t->left = a.I(1);
        t->top = a.I(2);
        t->width = a.I(3);
        t->height = a.I(4);
    }
}
BUILTIN(F_TileSetPosition)
{
    Args<3> a(argc, args);
    if (RoomTile* t = Tile(argc, args)) {
        t->x = a.F(1);
        t->y = a.F(2);
    }
}
BUILTIN(F_TileSetDepth)
{
    Args<2> a(argc, args);
    if (RoomTile* t = Tile(argc, args))
        t->depth = a.F(1);
}
BUILTIN(F_TileSetScale)
{
    Args<3> a(argc, args);
    if (RoomTile* t = Tile(argc, args)) {
        t->xscale = a.F(1);
        t->yscale = a.F(2);
    }
}
BUILTIN(F_TileSetBlend)
{
    Args<2> a(argc, args);
    if (RoomTile* t = Tile(argc, args))
        t->blend = a.I(1);
}
BUILTIN(F_TileSetAlpha)
{
    Args<2> a(argc, args);
    if (RoomTile* t = Tile(argc, args))
        t->alpha = a.F(1);
}
BUILTIN(F_TileGetCount)
{
    CRoom* room = Run_GetCurrentRoom();
    result->val = room != nullptr ? static_cast<double>(room->tiles.size()) : 0;
}
// Argument 0 is a position in the room's tile list, not an id, so a script can step from 0 to
// tile_get_count() - 1. A position without a tile gives -1 and no report.
BUILTIN(F_TileGetId)
{
    CRoom* room = Run_GetCurrentRoom();
    const RoomTile* t = room != nullptr ? Room_TileAt(room, Args<1>(argc, args).I(0)) : nullptr;
    result->val = t != nullptr ? t->id : -1;
}

// An array of the ids of the tiles that pass; 0 for a room without tiles,
// a one-element array holding 0 when none passes.
template <typename Pass>
void Ids(RValue* result, Pass pass)
{
    CRoom* room = Run_GetCurrentRoom();
    if (room == nullptr || room->tiles.empty())
        return;
    // RValue_Set makes the result an array before the first write.
    RValue zero = RValue_Real(0);
    // This places 0 at index 0, and the first match overwrites it because n also starts at 0. With
    // ids 7, 9 and 12, where 9 does not pass, the array goes from [0] to [7] to [7, 12].
    RValue_Set(result, &zero, 0);
    int32_t n = 0;
    for (const RoomTile& t : room->tiles)
        if (pass(t)) {
            // n advances only on a match, so the array has no gaps.
            RValue id = RValue_Real(t.id);
            RValue_Set(result, &id, n++);
        }
}
BUILTIN(F_TileGetIds)
{
    if (argc != 0) {
        Error_Report("Incorrect argument count", false);
        return;
    }
    Ids(result, [](const RoomTile&) { return true; });
}
BUILTIN(F_TileGetIdsAtDepth)
{
    float depth = Args<1>(argc, args).F(0);
    // The comparison is exact, with no tolerance: asking for 10 does not find a tile at 10.5.
    // Reading the argument through F matches how F_TileAdd and F_TileSetDepth read the depths they
    // store.
    Ids(result, [&](const RoomTile& t) { return t.depth == depth; });
}
BUILTIN(F_TileAdd)
{
    Args<8> a(argc, args);
    result->val = -1;
    CRoom* room = Run_GetCurrentRoom();
    // The background is checked before the room, so a bad background is reported even when there
    // is no room. A missing room alone gives -1 silently.
    if (!Background_Exists(a.I(0))) {
        Error_Report("Background does not exist.", false);
        return;
    }
    if (room == nullptr)
        return;
    // Only the fields taken from arguments are set; the rest keep what RoomTile starts with.
    RoomTile t;
    t.background = a.I(0);
    t.left = a.I(1);
    t.top = a.I(2);
    t.width = a.I(3);
    t.height = a.I(4);
    t.x = a.F(5);
    t.y = a.F(6);
    t.depth = a.F(7);
    // Room_AddTile returns an index into room->tiles, so the id handed to the script has to be
    // read from the stored tile.
    result->val = room->tiles[Room_AddTile(room, t)].id;
}
BUILTIN(F_TileExists)
{
    CRoom* room = Run_GetCurrentRoom();
    // The conditional applies to the whole && test, so no room gives 0 without a search. A missing
    // tile is a normal answer here and is not reported.
    result->val = room != nullptr && Room_FindTile(room, Args<1>(argc, args).I(0)) >= 0 ? 1 : 0;
}
BUILTIN(F_TileDelete)
{
    CRoom* room = Run_GetCurrentRoom();
    // Using -1 when there is no room folds that case into the report for an unknown id.
    // Room_DeleteTile takes the index found here, not the id.
    int32_t index = room != nullptr ? Room_FindTile(room, Args<1>(argc, args).I(0)) : -1;
    if (index < 0)
        Error_Report("Tile does not exist.", false);
    else
        Room_DeleteTile(room, index);
}

CRoom* Room() { return Run_GetCurrentRoom(); }

// A layer has no object of its own in these calls; it is named by its depth. Showing and hiding
// share one room function and differ only in the flag.
BUILTIN(F_TileLayerHide)
{
    if (CRoom* r = Room())
        Room_ShowTileLayer(r, Args<1>(argc, args).F(0), false);
}
BUILTIN(F_TileLayerShow)
{
    if (CRoom* r = Room())
        Room_ShowTileLayer(r, Args<1>(argc, args).F(0), true);
}
BUILTIN(F_TileLayerDelete)
{
    if (CRoom* r = Room())
        Room_DeleteTileLayer(r, Args<1>(argc, args).F(0));
}
BUILTIN(F_TileLayerShift)
{
    Args<3> a(argc, args);
    if (CRoom* r = Room())
        Room_ShiftTileLayer(r, a.F(0), a.F(1), a.F(2));
}
BUILTIN(F_TileLayerFind)
{
    Args<3> a(argc, args);
    CRoom* r = Room();
    // The search gives an index, which becomes a tile and then an id. Finding nothing gives -1
    // without a report, so scripts can use this as a test.
    const RoomTile* t = r != nullptr ? Room_TileAt(r, Room_FindTileAt(r, a.F(0), a.F(1), a.F(2))) : nullptr;
    result->val = t != nullptr ? t->id : -1;
}
BUILTIN(F_TileLayerDeleteAt)
{
    Args<3> a(argc, args);
    if (CRoom* r = Room())
        Room_DeleteTilesAt(r, a.F(0), a.F(1), a.F(2));
}
BUILTIN(F_TileLayerDepth)
{
    Args<2> a(argc, args);
    if (CRoom* r = Room())
        Room_SetTileLayerDepth(r, a.F(0), a.F(1));
}

// The third column equals the number of arguments each function reads, so the two must be changed
// together.
const BuiltinRegistration kEntries[] = {
    {"tile_get_x", F_TileGetX, 1, 0},
    {"tile_get_y", F_TileGetY, 1, 0},
    {"tile_get_left", F_TileGetLeft, 1, 0},
    {"tile_get_top", F_TileGetTop, 1, 0},
    {"tile_get_width", F_TileGetWidth, 1, 0},
    {"tile_get_height", F_TileGetHeight, 1, 0},
    {"tile_get_depth", F_TileGetDepth, 1, 0},
    {"tile_get_visible", F_TileGetVisible, 1, 0},
    {"tile_get_xscale", F_TileGetXscale, 1, 0},
    {"tile_get_yscale", F_TileGetYscale, 1, 0},
    {"tile_get_blend", F_TileGetBlend, 1, 0},
    {"tile_get_alpha", F_TileGetAlpha, 1, 0},
    {"tile_get_background", F_TileGetBackground, 1, 0},
    {"tile_set_visible", F_TileSetVisible, 2, 0},
    {"tile_set_background", F_TileSetBackground, 2, 0},
    {"tile_set_region", F_TileSetRegion, 5, 0},
    {"tile_set_position", F_TileSetPosition, 3, 0},
    {"tile_set_depth", F_TileSetDepth, 2, 0},
    {"tile_set_scale", F_TileSetScale, 3, 0},
    {"tile_set_blend", F_TileSetBlend, 2, 1},
    {"tile_set_alpha", F_TileSetAlpha, 2, 0},
    {"tile_get_count", F_TileGetCount, 0, 0},
    {"tile_get_id", F_TileGetId, 1, 0},
    {"tile_get_ids", F_TileGetIds, 0, 0},
    {"tile_get_ids_at_depth", F_TileGetIdsAtDepth, 1, 0},
    {"tile_add", F_TileAdd, 8, 0},
    {"tile_exists", F_TileExists, 1, 0},
    {"tile_delete", F_TileDelete, 1, 0},
    {"tile_layer_hide", F_TileLayerHide, 1, 0},
    {"tile_layer_show", F_TileLayerShow, 1, 0},
    {"tile_layer_delete", F_TileLayerDelete, 1, 0},
    {"tile_layer_shift", F_TileLayerShift, 3, 0},
    {"tile_layer_find", F_TileLayerFind, 3, 0},
    {"tile_layer_delete_at", F_TileLayerDeleteAt, 3, 0},
    {"tile_layer_depth", F_TileLayerDepth, 2, 0},
};

}  // namespace

void Tile_RegisterFunctions() { Function_AddTable(kEntries); }
