// Tile word built-ins (pure functions of the word's bits), the global tile
// mask and drawing one tile word directly.
#include "world/layers/builtins/layer_args.h"
#include "world/layers/builtins/layer_builtins.h"
#include "world/layers/tilemap.h"

#include "resources/background.h"
#include "script/builtin_args.h"
#include "world/layers/layer_draw.h"

namespace {

// The word of a tile word built-in taking `want` real arguments; false when
// a check failed (the result stays -1).
bool WordArgs(const char* prefix, RValue* result, int argc, RValue* args, int want, uint32_t* tile)
{
    LayerResult_Set(result, -1);
    if (!LayerArgs_Count(prefix, argc, want) || !LayerArgs_Reals(prefix, args, 0, want - 1, kLayerWrongType))
        return false;
    *tile = LayerArgs_Word(args, 0);
    return true;
}

// The setters answer the new word read as a signed integer.
void SetWord(RValue* result, uint32_t tile) { LayerResult_Set(result, static_cast<int32_t>(tile)); }

void SetFlag(const char* prefix, uint32_t flag, RValue* result, int argc, RValue* args)
{
    uint32_t tile = 0;
    if (WordArgs(prefix, result, argc, args, 2, &tile))
        SetWord(result, Tile_SetBit(tile, flag, QVGetFloat(args, 1) > 0.5f));
}

// The flag getters take the word as any plain number, a real or a 64-bit
// integer, so the words the other tile built-ins answer (reals) are read.
void GetFlag(const char* prefix, uint32_t flag, RValue* result, int argc, RValue* args)
{
    LayerResult_Set(result, -1);
    if (!LayerArgs_Count(prefix, argc, 1))
        return;
    if (args[0].kind != VALUE_REAL && args[0].kind != VALUE_INT64) {
        Layer_ShowError(prefix, kLayerWrongType);
        return;
    }
    LayerResult_Set(result, (LayerArgs_Word(args, 0) & flag) != 0 ? 1 : 0);
}

}  // namespace

BUILTIN(F_TileSetEmpty)
{
    uint32_t tile = 0;
    if (WordArgs("tile_set_empty", result, argc, args, 1, &tile))
        SetWord(result, Tile_SetEmpty(tile));
}

BUILTIN(F_TileSetIndex)
{
    uint32_t tile = 0;
    if (WordArgs("tile_set_index", result, argc, args, 2, &tile))
        SetWord(result, Tile_SetIndex(tile, static_cast<uint32_t>(QVGetInt32(args, 1))));
}

BUILTIN(F_TileSetFlip) { SetFlag("tile_set_flip", TILE_FLIP, result, argc, args); }
BUILTIN(F_TileSetMirror) { SetFlag("tile_set_mirror", TILE_MIRROR, result, argc, args); }
BUILTIN(F_TileSetRotate) { SetFlag("tile_set_rotate", TILE_ROTATE, result, argc, args); }

BUILTIN(F_TileGetEmpty)
{
    uint32_t tile = 0;
    if (WordArgs("tilemap_tile_get_empty", result, argc, args, 1, &tile))
        LayerResult_Set(result, Tile_IsEmpty(tile) ? 1 : 0);
}

BUILTIN(F_TileGetIndex)
{
    uint32_t tile = 0;
    if (WordArgs("tilemap_tile_get_index", result, argc, args, 1, &tile))
        LayerResult_Set(result, Tile_GetIndex(tile));
}

BUILTIN(F_TileGetFlip) { GetFlag("tilemap_tile_get_flip", TILE_FLIP, result, argc, args); }
BUILTIN(F_TileGetMirror) { GetFlag("tilemap_tile_get_mirror", TILE_MIRROR, result, argc, args); }
BUILTIN(F_TileGetRotate) { GetFlag("tilemap_tile_get_rotate", TILE_ROTATE, result, argc, args); }

BUILTIN(F_TilemapSetGlobalMask)
{
    LayerResult_Set(result, -1);
    if (LayerArgs_Count("tilemap_set_global_mask", argc, 1))
        Tilemap_SetGlobalMask(LayerArgs_Word(args, 0));
}

BUILTIN(F_TilemapGetGlobalMask) { LayerResult_Set(result, Tilemap_GetGlobalMask()); }

BUILTIN(F_DrawTile)
{
    const char* name = "draw_tile";
    LayerResult_Set(result, -1);
    if (!LayerArgs_Count(name, argc, 5))
        return;
    const CBackground* set = Background_Get(QVGetInt32(args, 0));
    if (set == nullptr) {
        Layer_ConsoleLine(name, "() - couldn't find specified tilemap");
        return;
    }
    uint32_t tile = LayerArgs_Word(args, 1);
    if (static_cast<int64_t>(Tile_GetIndex(tile)) >= set->tileCount) {
        Layer_ConsoleLine(name, "() - tile index outside tile set count");
        return;
    }
    // a frame counts from 0: a negative one names no frame of the set
    int32_t frame = QVGetInt32(args, 2);
    if (frame < 0) {
        Layer_ShowError(name, "() - tile frame outside tile set frames");
        return;
    }
    Tile_DrawOne(set, tile, frame, QVGetFloat(args, 3), QVGetFloat(args, 4), LayerArgs_CallerDepth(self));
}
