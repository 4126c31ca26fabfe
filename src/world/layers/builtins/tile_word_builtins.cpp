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
bool WordArgs(const char* prefix, RValue* result, const ArgReader& a, int want, uint32_t* tile)
{
    LayerResult_Set(result, -1);
    if (!LayerArgs_Count(prefix, a.Count(), want) || !LayerArgs_Reals(prefix, a, 0, want - 1, kLayerWrongType))
        return false;
    *tile = LayerArgs_Word(a, 0);
    return true;
}

// The setters answer the new word read as a signed integer.
void SetWord(RValue* result, uint32_t tile) { LayerResult_Set(result, static_cast<int32_t>(tile)); }

void SetFlag(const char* prefix, uint32_t flag, RValue* result, const ArgReader& a)
{
    uint32_t tile = 0;
    if (WordArgs(prefix, result, a, 2, &tile))
        SetWord(result, Tile_SetBit(tile, flag, a.F(1) > 0.5f));
}

// The flag getters take the word as any plain number, a real or a 64-bit
// integer, so the words the other tile built-ins answer (reals) are read.
void GetFlag(const char* prefix, uint32_t flag, RValue* result, const ArgReader& a)
{
    LayerResult_Set(result, -1);
    if (!LayerArgs_Count(prefix, a.Count(), 1))
        return;
    if (a.V(0)->kind != VALUE_REAL && a.V(0)->kind != VALUE_INT64) {
        Layer_ShowError(prefix, kLayerWrongType);
        return;
    }
    LayerResult_Set(result, (LayerArgs_Word(a, 0) & flag) != 0 ? 1 : 0);
}

}  // namespace

BUILTIN(F_TileSetEmpty)
{
    BuiltinReader<1> a(argc, args);
    uint32_t tile = 0;
    if (WordArgs("tile_set_empty", result, a, 1, &tile))
        SetWord(result, Tile_SetEmpty(tile));
}

BUILTIN(F_TileSetIndex)
{
    BuiltinReader<2> a(argc, args);
    uint32_t tile = 0;
    if (WordArgs("tile_set_index", result, a, 2, &tile))
        SetWord(result, Tile_SetIndex(tile, static_cast<uint32_t>(a.I(1))));
}

BUILTIN(F_TileSetFlip) { BuiltinReader<2> a(argc, args); SetFlag("tile_set_flip", TILE_FLIP, result, a); }
BUILTIN(F_TileSetMirror) { BuiltinReader<2> a(argc, args); SetFlag("tile_set_mirror", TILE_MIRROR, result, a); }
BUILTIN(F_TileSetRotate) { BuiltinReader<2> a(argc, args); SetFlag("tile_set_rotate", TILE_ROTATE, result, a); }

BUILTIN(F_TileGetEmpty)
{
    BuiltinReader<1> a(argc, args);
    uint32_t tile = 0;
    if (WordArgs("tilemap_tile_get_empty", result, a, 1, &tile))
        LayerResult_Set(result, Tile_IsEmpty(tile) ? 1 : 0);
}

BUILTIN(F_TileGetIndex)
{
    BuiltinReader<1> a(argc, args);
    uint32_t tile = 0;
    if (WordArgs("tilemap_tile_get_index", result, a, 1, &tile))
        LayerResult_Set(result, Tile_GetIndex(tile));
}

BUILTIN(F_TileGetFlip) { BuiltinReader<1> a(argc, args); GetFlag("tilemap_tile_get_flip", TILE_FLIP, result, a); }
BUILTIN(F_TileGetMirror) { BuiltinReader<1> a(argc, args); GetFlag("tilemap_tile_get_mirror", TILE_MIRROR, result, a); }
BUILTIN(F_TileGetRotate) { BuiltinReader<1> a(argc, args); GetFlag("tilemap_tile_get_rotate", TILE_ROTATE, result, a); }

BUILTIN(F_TilemapSetGlobalMask)
{
    BuiltinReader<1> a(argc, args);
    LayerResult_Set(result, -1);
    if (LayerArgs_Count("tilemap_set_global_mask", argc, 1))
        Tilemap_SetGlobalMask(LayerArgs_Word(a, 0));
}

BUILTIN(F_TilemapGetGlobalMask) { LayerResult_Set(result, Tilemap_GetGlobalMask()); }

BUILTIN(F_DrawTile)
{
    BuiltinReader<5> a(argc, args);
    const char* name = "draw_tile";
    LayerResult_Set(result, -1);
    if (!LayerArgs_Count(name, argc, 5))
        return;
    const CBackground* set = Background_Get(a.I(0));
    if (set == nullptr) {
        Layer_ConsoleLine(name, "() - couldn't find specified tilemap");
        return;
    }
    uint32_t tile = LayerArgs_Word(a, 1);
    if (static_cast<int64_t>(Tile_GetIndex(tile)) >= set->tileCount) {
        Layer_ConsoleLine(name, "() - tile index outside tile set count");
        return;
    }
    // a frame counts from 0: a negative one names no frame of the set
    int32_t frame = a.I(2);
    if (frame < 0) {
        Layer_ShowError(name, "() - tile frame outside tile set frames");
        return;
    }
    Tile_DrawOne(set, tile, frame, a.F(3), a.F(4), LayerArgs_CallerDepth(self));
}
