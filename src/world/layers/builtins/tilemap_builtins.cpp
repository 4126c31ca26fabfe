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

// Lets scripts look up, create, change, read and draw tilemap elements of a room. A call wraps its
// arguments in a reader, a fallback goes into the result, and argument 0 is resolved to a tilemap
// or a layer. Begin does this for the cell, mask, frame and draw calls other than the clear, while
// the plain field accessors pass a finder and a member pointer to the shared element templates.
// Cell work is left to the Tilemap_ functions, whose TileResult leads either to a stored value or
// to Report. Nothing is kept here between calls; changes land in the element.
constexpr const char* kNoTilemap = "() - couldn't find specified tilemap";
constexpr const char* kTilemapNotFound = "() - specified tilemap not found\n";

// The kind tag is what makes the downcast valid. An element of another kind, such as a sprite,
// gives null just as a missing one does, so callers need a single null test.
CLayerTilemapElement* AsTilemap(CLayerElement* element)
{
    return element != nullptr && element->kind == LAYER_ELEMENT_TILEMAP ? static_cast<CLayerTilemapElement*>(element)
                                                                        : nullptr;
}

// The tilemap argument 0 names, through the room's element map.
CLayerTilemapElement* Tilemap(const ArgReader& a) { return AsTilemap(LayerArgs_Element(a, 0, LAYER_ELEMENT_TILEMAP)); }

// The tilemap argument 0 names with its owning layer (the at-pixel
// built-ins need the layer's offsets).
CLayerTilemapElement* TilemapWithLayer(const ArgReader& a, CLayer** layer)
{
    *layer = nullptr;
    // Asking for the owner makes Layer_FindElement walk the layers instead of using the element
    // map, so this lookup is worth its cost only where the offsets are needed.
    return AsTilemap(Layer_FindElement(LayerArgs_Room(), a.I(0), layer));
}

// The message of a cell operation that did not succeed.
void Report(const char* prefix, TileResult r)
{
    // Missing cells or a missing tile set go to Layer_ShowError, while bad coordinates and indices
    // get a console line. Ok and Outside print nothing, which lets the setters pass their result
    // straight in without testing it.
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
CLayerTilemapElement* Begin(const char* prefix, RValue* result, const ArgReader& a, int want,
                            const char* invalidText, CLayer** layer = nullptr)
{
    // Stored before the checks, so each early return leaves -1 for the script; callers overwrite
    // it only once they have a value.
    LayerResult_Set(result, -1);
    if (!LayerArgs_Count(prefix, a.Count(), want))
        return nullptr;
    // Both ends of the range are included: a call that wants 3 arguments has 0, 1 and 2 checked. A
    // null text skips the kind check altogether.
    if (invalidText != nullptr && !LayerArgs_Reals(prefix, a, 0, want - 1, invalidText))
        return nullptr;
    // When `layer` is given, a tilemap that was found comes with its owner, which is why callers
    // test only the tilemap before they read the layer's offsets.
    CLayerTilemapElement* tilemap = layer != nullptr ? TilemapWithLayer(a, layer) : Tilemap(a);
    if (tilemap == nullptr)
        Layer_ConsoleLine(prefix, kNoTilemap);
    return tilemap;
}

// The accessors (element id[, value]) check real kinds; a missing tilemap is
// silent and leaves -1.

// Tile width or height of the tile set; a missing set is reported under the
// registered name.
void TileSize(const char* prefix, const char* registered, bool height, RValue* result, const ArgReader& a)
{
    if (!LayerElement_GetterArgs(prefix, -1, result, a))
        return;
    CLayerTilemapElement* tilemap = Tilemap(a);
    if (tilemap == nullptr)
        return;
    // The size belongs to the tile set, not to the element, so a tilemap whose index resolves to
    // no background has no size to give and the result keeps its -1.
    const CBackground* set = Tilemap_GetTileset(tilemap);
    if (set == nullptr) {
        Layer_ShowError(registered, "() - could not find tileset for this map");
        return;
    }
    LayerResult_Set(result, height ? set->tileHeight : set->tileWidth);
}

// Column or row under a room position.
void CellAtPixel(const char* prefix, bool row, RValue* result, const ArgReader& a)
{
    CLayer* layer = nullptr;
    CLayerTilemapElement* tilemap = Begin(prefix, result, a, 3, kLayerTypeInvalid, &layer);
    if (tilemap == nullptr)
        return;
    int32_t column = 0, line = 0;
    // The offsets are read at the time of the call because Room_AnimateLayers adds the layer's
    // speed to them, so the same room position can fall on another cell later. Column and line are
    // both worked out and `row` picks one. An Outside result leaves -1 without a message.
    TileResult r = Tilemap_CellAtPixel(tilemap, layer->xoffset, layer->yoffset, a.F(1),
                                       a.F(2), &column, &line);
    if (r == TileResult::Ok)
        LayerResult_Set(result, row ? line : column);
    else
        Report(prefix, r);
}

}  // namespace

BUILTIN(F_LayerTilemapGetId)
{
    BuiltinReader<1> a(argc, args);
    LayerResult_Set(result, -1);
    if (!LayerArgs_Count("layer_tilemap_get_id", argc, 1))
        return;
    CLayer* layer = LayerArgs_Layer(a, 0);
    if (layer == nullptr) {
        Layer_ConsoleLine("layer_tilemap_get_id", kTilemapNotFound);
        return;
    }
    // The name searched for is the layer's own; the argument only selects the layer.
    LayerResult_Set(result, LayerElement_IdByName(layer, layer->name, LAYER_ELEMENT_TILEMAP));
}

BUILTIN(F_LayerTilemapExists)
{
    BuiltinReader<2> a(argc, args);
    // The fallback is 0 rather than -1, so wrong arguments or a missing layer read as "does not
    // exist".
    LayerResult_Set(result, 0);
    if (!LayerArgs_Count("layer_tilemap_exists", argc, 2) ||
        !LayerArgs_Reals("layer_tilemap_exists", a, 1, 1, "() - second parameter must be a tilemap id",
                         LayerKindCheck::Low24))
        return;
    CLayer* layer = LayerArgs_Layer(a, 0);
    if (layer == nullptr) {
        Layer_ConsoleLine("layer_tilemap_exists", kTilemapNotFound);
        return;
    }
    // Only the given layer is searched. A tilemap on another layer gives 0, and so does the id of
    // a sprite element on this one.
    if (AsTilemap(Layer_FindElementById(layer, a.I(1))) != nullptr)
        LayerResult_Set(result, 1);
}

BUILTIN(F_LayerTilemapCreate)
{
    BuiltinReader<6> a(argc, args);
    const char* name = "layer_tilemap_create";
    // The arguments are layer, x, y, tile set, width and height, the last two in cells. On a null
    // layer nothing has been allocated yet, so returning is enough.
    CLayer* layer = LayerElement_CreateTarget(name, result, a, 6, kLayerTypeInvalid, LayerKindCheck::Low24);
    if (layer == nullptr)
        return;
    int32_t width = a.I(4), height = a.I(5);
    CLayerTilemapElement* tilemap = Layer_AllocTilemapElement();
    // The size is tried before the record joins the layer, so a refused size only has to hand the
    // record back to its pool. Layer_FreeTilemapElement would not fit here, as it also unlinks the
    // element from a layer.
    if (!Tilemap_AllocCells(tilemap, width, height)) {
        Layer_ReleaseTilemapElement(tilemap);
        Layer_ShowError(name, "() - tilemap size is negative or too large");
        return;
    }
    tilemap->tileset = a.I(3);
    tilemap->x = a.F(1);
    tilemap->y = a.F(2);
    tilemap->width = width;
    tilemap->height = height;
    // Added last, so that the layer never lists a tilemap whose size, position and tile set are
    // still unset.
    LayerResult_Set(result, LayerElement_Add(layer, tilemap));
}

BUILTIN(F_LayerTilemapDestroy) { BuiltinReader<1> a(argc, args); LayerElement_Destroy("layer_tilemap_destroy", result, a); }

BUILTIN(F_TilemapTileset)
{
    BuiltinReader<2> a(argc, args);
    // The template takes the finder, the member to write and the reader that converts the value;
    // the reader has to suit the member's type.
    LayerElement_Set<CLayerTilemapElement, Tilemap, int32_t, &CLayerTilemapElement::tileset, LayerArgs_Int>(
        "layer_tilemap_tileset", result, a);
}
BUILTIN(F_TilemapX)
{
    BuiltinReader<2> a(argc, args);
    // The position is relative to the layer: room drawing adds the layer's offset, so x 10 on a
    // layer shifted by 5 is drawn from 15.
    LayerElement_Set<CLayerTilemapElement, Tilemap, float, &CLayerTilemapElement::x, LayerArgs_Float>(
        "layer_tilemap_x", result, a);
}
BUILTIN(F_TilemapY)
{
    BuiltinReader<2> a(argc, args);
    LayerElement_Set<CLayerTilemapElement, Tilemap, float, &CLayerTilemapElement::y, LayerArgs_Float>(
        "layer_tilemap_y", result, a);
}

BUILTIN(F_TilemapSet)
{
    BuiltinReader<4> a(argc, args);
    // Scripts pass the tile word before the cell, while Tilemap_SetCell takes the cell first,
    // hence the argument order 2, 3, 1. The result stays -1 even when the cell was written.
    if (CLayerTilemapElement* tilemap = Begin("tilemap_set", result, a, 4, nullptr))
        Report("tilemap_set", Tilemap_SetCell(tilemap, a.I(2), a.I(3), LayerArgs_Word(a, 1)));
}

BUILTIN(F_TilemapSetAtPixel)
{
    BuiltinReader<4> a(argc, args);
    CLayer* layer = nullptr;
    // The owner is needed as well, since the room position is turned into a cell with the layer's
    // offsets. As in tilemap_set, success leaves the result at -1.
    CLayerTilemapElement* tilemap = Begin("tilemap_set_at_pixel", result, a, 4, nullptr, &layer);
    if (tilemap != nullptr)
        Report("tilemap_set_at_pixel", Tilemap_SetAtPixel(tilemap, layer->xoffset, layer->yoffset, a.F(2),
                                                          a.F(3), LayerArgs_Word(a, 1)));
}

BUILTIN(F_TilemapGetTileset)
{
    BuiltinReader<1> a(argc, args);
    LayerElement_Get<CLayerTilemapElement, Tilemap, int32_t, &CLayerTilemapElement::tileset>(
        "layer_tilemap_get_tileset", -1, result, a);
}
BUILTIN(F_TilemapGetTileWidth)
{
    BuiltinReader<1> a(argc, args);
    TileSize("layer_tilemap_get_tile_width", "tilemap_get_tile_width", false, result, a);
}
BUILTIN(F_TilemapGetTileHeight)
{
    BuiltinReader<1> a(argc, args);
    TileSize("layer_tilemap_get_tile_height", "tilemap_get_tile_height", true, result, a);
}
BUILTIN(F_TilemapGetWidth)
{
    BuiltinReader<1> a(argc, args);
    // Counted in cells, not pixels: 20 cells of a set with 16-pixel tiles span 320 pixels.
    LayerElement_Get<CLayerTilemapElement, Tilemap, int32_t, &CLayerTilemapElement::width>(
        "layer_tilemap_get_width", -1, result, a);
}
BUILTIN(F_TilemapGetHeight)
{
    BuiltinReader<1> a(argc, args);
    LayerElement_Get<CLayerTilemapElement, Tilemap, int32_t, &CLayerTilemapElement::height>(
        "layer_tilemap_get_height", -1, result, a);
}
BUILTIN(F_TilemapGetX)
{
    BuiltinReader<1> a(argc, args);
    // This is the element's own position, so a script that wants the place in the room has to add
    // the layer's offset.
    LayerElement_Get<CLayerTilemapElement, Tilemap, float, &CLayerTilemapElement::x>(
        "layer_tilemap_get_x", -1, result, a);
}
BUILTIN(F_TilemapGetY)
{
    BuiltinReader<1> a(argc, args);
    LayerElement_Get<CLayerTilemapElement, Tilemap, float, &CLayerTilemapElement::y>(
        "layer_tilemap_get_y", -1, result, a);
}

BUILTIN(F_TilemapGet)
{
    BuiltinReader<3> a(argc, args);
    CLayerTilemapElement* tilemap = Begin("tilemap_get", result, a, 3, kLayerTypeInvalid);
    if (tilemap == nullptr)
        return;
    uint32_t tile = 0;
    // A word of 0 is an ordinary answer, because a cell whose index bits are 0 is simply not
    // drawn; -1 stands for a call that failed.
    TileResult r = Tilemap_GetCell(tilemap, a.I(1), a.I(2), &tile);
    if (r == TileResult::Ok)
        LayerResult_Set(result, tile);
    else
        Report("tilemap_get", r);
}

BUILTIN(F_TilemapGetAtPixel)
{
    BuiltinReader<3> a(argc, args);
    CLayer* layer = nullptr;
    CLayerTilemapElement* tilemap = Begin("tilemap_get_at_pixel", result, a, 3, kLayerTypeInvalid, &layer);
    if (tilemap == nullptr)
        return;
    uint32_t tile = 0;
    TileResult r = Tilemap_GetAtPixel(tilemap, layer->xoffset, layer->yoffset, a.F(1), a.F(2), &tile);
    if (r == TileResult::Ok)
        LayerResult_Set(result, tile);
    else
        Report("tilemap_get_at_pixel", r);
}

BUILTIN(F_TilemapGetCellXAtPixel) { BuiltinReader<3> a(argc, args); CellAtPixel("tilemap_get_cell_x_at_pixel", false, result, a); }
BUILTIN(F_TilemapGetCellYAtPixel) { BuiltinReader<3> a(argc, args); CellAtPixel("tilemap_get_cell_y_at_pixel", true, result, a); }

BUILTIN(F_TilemapClear)
{
    BuiltinReader<2> a(argc, args);
    // The steps of Begin are spelled out here because Begin would print a console line for an id
    // that names no tilemap.
    LayerResult_Set(result, -1);
    if (!LayerArgs_Count("tilemap_clear", argc, 2) || !LayerArgs_Reals("tilemap_clear", a, 0, 1, kLayerTypeInvalid))
        return;
    // an id that names no tilemap is ignored without a message
    if (CLayerTilemapElement* tilemap = Tilemap(a))
        Report("tilemap_clear", Tilemap_Clear(tilemap, LayerArgs_Word(a, 1)));
}

BUILTIN(F_TilemapDraw)
{
    BuiltinReader<3> a(argc, args);
    CLayerTilemapElement* tilemap = Begin("tilemap_draw", result, a, 3, kLayerTypeInvalid);
    if (tilemap == nullptr)
        return;
    // Tilemap_Draw returns silently when there are no cells, so the test is made here to get the
    // error shown. A missing tile set still draws nothing without a message.
    if (tilemap->cells == nullptr) {
        Report("tilemap_draw", TileResult::NoCells);
        return;
    }
    // With a null layer Tilemap_Draw starts at the x and y passed in and uses the caller's depth;
    // the element's own position and its layer's offset play no part.
    Tilemap_Draw(GR_GetViewRect(), nullptr, tilemap, a.F(1), a.F(2), LayerArgs_CallerDepth(self));
}

BUILTIN(F_TilemapSetMask)
{
    BuiltinReader<2> a(argc, args);
    // The mask leaves the stored cells alone. Tilemap_Draw ANDs it with the global mask and each
    // tile word, so a mask of 0 makes each index 0 and nothing is drawn.
    if (CLayerTilemapElement* tilemap = Begin("tilemap_set_mask", result, a, 2, nullptr))
        tilemap->mask = LayerArgs_Word(a, 1);
}

BUILTIN(F_TilemapGetMask)
{
    BuiltinReader<1> a(argc, args);
    if (CLayerTilemapElement* tilemap = Begin("tilemap_get_mask", result, a, 1, nullptr))
        LayerResult_Set(result, tilemap->mask);
}

BUILTIN(F_TilemapGetFrame)
{
    BuiltinReader<1> a(argc, args);
    // Room_AnimateLayers sets the frame from the layer's accumulated time: with 4 frames per tile
    // and 10 frame lengths elapsed it is 10 % 4 = 2. A set without animation leaves it unchanged.
    if (CLayerTilemapElement* tilemap = Begin("tilemap_get_frame", result, a, 1, nullptr))
        LayerResult_Set(result, tilemap->frame);
}

