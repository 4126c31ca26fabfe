// Built-ins over tilemap elements: lookup, creation, destruction, position
// and tile set, cells by index and by room position, masks, frame and
// drawing. Several report under a layer_tilemap_ prefix although their
// registered names begin with tilemap_.
#include "world/layers/builtins/layer_builtins.h"

#include "graphics/transforms.h"
#include "resources/background.h"
#include "script/builtin_args.h"
#include "world/layers/builtins/layer_args.h"
#include "world/layers/builtins/layer_elements.h"
#include "world/layers/layer.h"
#include "world/layers/tilemap.h"
#include "world/layers/layer_draw.h"

namespace {

constexpr const char* kNoTilemap = "() - couldn't find specified tilemap";
constexpr const char* kTilemapNotFound = "() - specified tilemap not found\n";

CLayerTilemapElement* AsTilemap(CLayerElement* element)
{
    return element != nullptr && element->kind == LAYER_ELEMENT_TILEMAP ? static_cast<CLayerTilemapElement*>(element)
                                                                        : nullptr;
}

// The tilemap argument 0 names, through the room's element map.
CLayerTilemapElement* Tilemap(RValue* args) { return AsTilemap(LayerArgs_Element(args, 0, LAYER_ELEMENT_TILEMAP)); }

// The tilemap argument 0 names with its owning layer (the at-pixel
// built-ins need the layer's offsets).
CLayerTilemapElement* TilemapWithLayer(RValue* args, CLayer** layer)
{
    *layer = nullptr;
    return AsTilemap(Layer_FindElement(LayerArgs_Room(), QVGetInt32(args, 0), layer));
}

// The message of a cell operation that did not succeed.
void Report(const char* prefix, TileResult r)
{
    switch (r) {
    case TileResult::NoCells: Layer_ShowError(prefix, "() - tilemap element corrupted"); break;
    case TileResult::NoTileset: Layer_ShowError(prefix, "() - could not find tileset for this map"); break;
    case TileResult::XBelowZero: Layer_ConsoleLine(prefix, "() - x coordinate smaller than 0"); break;
    case TileResult::XPastWidth: Layer_ConsoleLine(prefix, "() - x coordinate larger than tilemap width"); break;
    case TileResult::YBelowZero: Layer_ConsoleLine(prefix, "() - y coordinate smaller than 0"); break;
    case TileResult::YPastHeight: Layer_ConsoleLine(prefix, "() - y coordinate larger than tilemap height"); break;
    case TileResult::IndexOutsideSet: Layer_ConsoleLine(prefix, "() - tile index outside tile set count"); break;
    case TileResult::Ok:
    case TileResult::Outside: break;
    }
}

// Start of the built-ins that take a tilemap and `want` arguments: result
// -1, the count, the real kinds when `invalidText` is given, then the
// tilemap or the console line. With `layer` the tilemap is found with its
// owning layer (the at-pixel built-ins need the layer's offsets).
CLayerTilemapElement* Begin(const char* prefix, RValue* result, int argc, RValue* args, int want,
                            const char* invalidText, CLayer** layer = nullptr)
{
    LayerResult_Set(result, -1);
    if (!LayerArgs_Count(prefix, argc, want))
        return nullptr;
    if (invalidText != nullptr && !LayerArgs_Reals(prefix, args, 0, want - 1, invalidText))
        return nullptr;
    CLayerTilemapElement* tilemap = layer != nullptr ? TilemapWithLayer(args, layer) : Tilemap(args);
    if (tilemap == nullptr)
        Layer_ConsoleLine(prefix, kNoTilemap);
    return tilemap;
}

// The accessors (element id[, value]) check real kinds; a missing tilemap is
// silent and leaves -1.

// Tile width or height of the tile set; a missing set is reported under the
// registered name.
void TileSize(const char* prefix, const char* registered, bool height, RValue* result, int argc, RValue* args)
{
    if (!LayerElement_GetterArgs(prefix, -1, result, argc, args))
        return;
    CLayerTilemapElement* tilemap = Tilemap(args);
    if (tilemap == nullptr)
        return;
    const CBackground* set = Tilemap_GetTileset(tilemap);
    if (set == nullptr) {
        Layer_ShowError(registered, "() - could not find tileset for this map");
        return;
    }
    LayerResult_Set(result, height ? set->tileHeight : set->tileWidth);
}

// Column or row under a room position.
void CellAtPixel(const char* prefix, bool row, RValue* result, int argc, RValue* args)
{
    CLayer* layer = nullptr;
    CLayerTilemapElement* tilemap = Begin(prefix, result, argc, args, 3, kLayerTypeInvalid, &layer);
    if (tilemap == nullptr)
        return;
    int32_t column = 0, line = 0;
    TileResult r = Tilemap_CellAtPixel(tilemap, layer->xoffset, layer->yoffset, QVGetFloat(args, 1),
                                       QVGetFloat(args, 2), &column, &line);
    if (r == TileResult::Ok)
        LayerResult_Set(result, row ? line : column);
    else
        Report(prefix, r);
}

}  // namespace

BUILTIN(F_LayerTilemapGetId)
{
    LayerResult_Set(result, -1);
    if (!LayerArgs_Count("layer_tilemap_get_id", argc, 1))
        return;
    CLayer* layer = LayerArgs_Layer(args, 0);
    if (layer == nullptr) {
        Layer_ConsoleLine("layer_tilemap_get_id", kTilemapNotFound);
        return;
    }
    LayerResult_Set(result, LayerElement_IdByName(layer, layer->name, LAYER_ELEMENT_TILEMAP));
}

BUILTIN(F_LayerTilemapExists)
{
    LayerResult_Set(result, 0);
    if (!LayerArgs_Count("layer_tilemap_exists", argc, 2) ||
        !LayerArgs_Reals("layer_tilemap_exists", args, 1, 1, "() - second parameter must be a tilemap id",
                         LayerKindCheck::Low24))
        return;
    CLayer* layer = LayerArgs_Layer(args, 0);
    if (layer == nullptr) {
        Layer_ConsoleLine("layer_tilemap_exists", kTilemapNotFound);
        return;
    }
    if (AsTilemap(Layer_FindElementById(layer, QVGetInt32(args, 1))) != nullptr)
        LayerResult_Set(result, 1);
}

BUILTIN(F_LayerTilemapCreate)
{
    const char* name = "layer_tilemap_create";
    CLayer* layer = LayerElement_CreateTarget(name, result, argc, args, 6, kLayerTypeInvalid, LayerKindCheck::Low24);
    if (layer == nullptr)
        return;
    int32_t width = QVGetInt32(args, 4), height = QVGetInt32(args, 5);
    CLayerTilemapElement* tilemap = Layer_AllocTilemapElement();
    if (!Tilemap_AllocCells(tilemap, width, height)) {
        Layer_ReleaseTilemapElement(tilemap);
        Layer_ShowError(name, "() - tilemap size is negative or too large");
        return;
    }
    tilemap->tileset = QVGetInt32(args, 3);
    tilemap->x = QVGetFloat(args, 1);
    tilemap->y = QVGetFloat(args, 2);
    tilemap->width = width;
    tilemap->height = height;
    LayerResult_Set(result, LayerElement_Add(layer, tilemap));
}

BUILTIN(F_LayerTilemapDestroy) { LayerElement_Destroy("layer_tilemap_destroy", result, argc, args); }

BUILTIN(F_TilemapTileset)
{
    LayerElement_Set<CLayerTilemapElement, Tilemap, int32_t, &CLayerTilemapElement::tileset, QVGetInt32>(
        "layer_tilemap_tileset", result, argc, args);
}
BUILTIN(F_TilemapX)
{
    LayerElement_Set<CLayerTilemapElement, Tilemap, float, &CLayerTilemapElement::x, QVGetFloat>(
        "layer_tilemap_x", result, argc, args);
}
BUILTIN(F_TilemapY)
{
    LayerElement_Set<CLayerTilemapElement, Tilemap, float, &CLayerTilemapElement::y, QVGetFloat>(
        "layer_tilemap_y", result, argc, args);
}

BUILTIN(F_TilemapSet)
{
    if (CLayerTilemapElement* tilemap = Begin("tilemap_set", result, argc, args, 4, nullptr))
        Report("tilemap_set", Tilemap_SetCell(tilemap, QVGetInt32(args, 2), QVGetInt32(args, 3), LayerArgs_Word(args, 1)));
}

BUILTIN(F_TilemapSetAtPixel)
{
    CLayer* layer = nullptr;
    CLayerTilemapElement* tilemap = Begin("tilemap_set_at_pixel", result, argc, args, 4, nullptr, &layer);
    if (tilemap != nullptr)
        Report("tilemap_set_at_pixel", Tilemap_SetAtPixel(tilemap, layer->xoffset, layer->yoffset, QVGetFloat(args, 2),
                                                          QVGetFloat(args, 3), LayerArgs_Word(args, 1)));
}

BUILTIN(F_TilemapGetTileset)
{
    LayerElement_Get<CLayerTilemapElement, Tilemap, int32_t, &CLayerTilemapElement::tileset>(
        "layer_tilemap_get_tileset", -1, result, argc, args);
}
BUILTIN(F_TilemapGetTileWidth)
{
    TileSize("layer_tilemap_get_tile_width", "tilemap_get_tile_width", false, result, argc, args);
}
BUILTIN(F_TilemapGetTileHeight)
{
    TileSize("layer_tilemap_get_tile_height", "tilemap_get_tile_height", true, result, argc, args);
}
BUILTIN(F_TilemapGetWidth)
{
    LayerElement_Get<CLayerTilemapElement, Tilemap, int32_t, &CLayerTilemapElement::width>(
        "layer_tilemap_get_width", -1, result, argc, args);
}
BUILTIN(F_TilemapGetHeight)
{
    LayerElement_Get<CLayerTilemapElement, Tilemap, int32_t, &CLayerTilemapElement::height>(
        "layer_tilemap_get_height", -1, result, argc, args);
}
BUILTIN(F_TilemapGetX)
{
    LayerElement_Get<CLayerTilemapElement, Tilemap, float, &CLayerTilemapElement::x>(
        "layer_tilemap_get_x", -1, result, argc, args);
}
BUILTIN(F_TilemapGetY)
{
    LayerElement_Get<CLayerTilemapElement, Tilemap, float, &CLayerTilemapElement::y>(
        "layer_tilemap_get_y", -1, result, argc, args);
}

BUILTIN(F_TilemapGet)
{
    CLayerTilemapElement* tilemap = Begin("tilemap_get", result, argc, args, 3, kLayerTypeInvalid);
    if (tilemap == nullptr)
        return;
    uint32_t tile = 0;
    TileResult r = Tilemap_GetCell(tilemap, QVGetInt32(args, 1), QVGetInt32(args, 2), &tile);
    if (r == TileResult::Ok)
        LayerResult_Set(result, tile);
    else
        Report("tilemap_get", r);
}

BUILTIN(F_TilemapGetAtPixel)
{
    CLayer* layer = nullptr;
    CLayerTilemapElement* tilemap = Begin("tilemap_get_at_pixel", result, argc, args, 3, kLayerTypeInvalid, &layer);
    if (tilemap == nullptr)
        return;
    uint32_t tile = 0;
    TileResult r = Tilemap_GetAtPixel(tilemap, layer->xoffset, layer->yoffset, QVGetFloat(args, 1), QVGetFloat(args, 2), &tile);
    if (r == TileResult::Ok)
        LayerResult_Set(result, tile);
    else
        Report("tilemap_get_at_pixel", r);
}

BUILTIN(F_TilemapGetCellXAtPixel) { CellAtPixel("tilemap_get_cell_x_at_pixel", false, result, argc, args); }
BUILTIN(F_TilemapGetCellYAtPixel) { CellAtPixel("tilemap_get_cell_y_at_pixel", true, result, argc, args); }

BUILTIN(F_TilemapClear)
{
    LayerResult_Set(result, -1);
    if (!LayerArgs_Count("tilemap_clear", argc, 2) || !LayerArgs_Reals("tilemap_clear", args, 0, 1, kLayerTypeInvalid))
        return;
    // an id that names no tilemap is ignored without a message
    if (CLayerTilemapElement* tilemap = Tilemap(args))
        Report("tilemap_clear", Tilemap_Clear(tilemap, LayerArgs_Word(args, 1)));
}

BUILTIN(F_TilemapDraw)
{
    CLayerTilemapElement* tilemap = Begin("tilemap_draw", result, argc, args, 3, kLayerTypeInvalid);
    if (tilemap == nullptr)
        return;
    if (tilemap->cells == nullptr) {
        Report("tilemap_draw", TileResult::NoCells);
        return;
    }
    Tilemap_Draw(GR_GetViewRect(), nullptr, tilemap, QVGetFloat(args, 1), QVGetFloat(args, 2), LayerArgs_CallerDepth(self));
}

BUILTIN(F_TilemapSetMask)
{
    if (CLayerTilemapElement* tilemap = Begin("tilemap_set_mask", result, argc, args, 2, nullptr))
        tilemap->mask = LayerArgs_Word(args, 1);
}

BUILTIN(F_TilemapGetMask)
{
    if (CLayerTilemapElement* tilemap = Begin("tilemap_get_mask", result, argc, args, 1, nullptr))
        LayerResult_Set(result, tilemap->mask);
}

BUILTIN(F_TilemapGetFrame)
{
    if (CLayerTilemapElement* tilemap = Begin("tilemap_get_frame", result, argc, args, 1, nullptr))
        LayerResult_Set(result, tilemap->frame);
}

