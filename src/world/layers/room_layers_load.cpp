// Reading a room's layer list from the package. The list is checked whole
// before anything is read, so a malformed package gets a clear message and
// the reader only meets records that lie inside the image.
#include <cstdio>
#include <cstring>

#include "resources/sprite.h"
#include "resources/sprite_registry.h"
#include "world/layers/layer.h"
#include "world/layers/room_layers.h"
#include "world/layers/tilemap.h"

namespace {

// Record sizes in bytes. The common part holds nine 4-byte fields: name, id, type, depth, two
// offsets, two speeds and visibility. A background adds nine more, giving 72, and a sprite record
// has ten, giving 40.
constexpr uint32_t kCommonSize = 36;
constexpr uint32_t kBackgroundSize = 72;
constexpr uint32_t kTileRecordSize = 48;
constexpr uint32_t kSpriteRecordSize = 40;

// Values of the type field at offset 8 of a layer record. They are separate from the LAYER_ELEMENT
// kinds: one asset layer can yield an old-tile element and many sprite elements.
enum LayerType : int32_t { LAYER_BACKGROUND = 1, LAYER_INSTANCES = 2, LAYER_ASSETS = 3, LAYER_TILEMAP = 4 };

// Returns false so that a check can report and return in one statement. The format may use up to
// two unsigned values, and text beyond 127 characters is cut.
bool Fail(std::string* why, const char* format, uint32_t a, uint32_t b = 0)
{
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    *why = text;
    return false;
}

// A pointer list of entries of `entrySize` bytes, none at offset 0.
bool CheckList(const ByteView& image, uint32_t at, uint32_t entrySize, uint32_t layer, const char* what,
               std::string* why)
{
    uint32_t count = 0;
    // The count is read before it is used for the range. The product is formed in 64 bits: a count
    // of 0x40000000 asks for 4294967296 bytes, where 32 bits would wrap to 0 and pass.
    if (!image.ReadU32(at, &count) || !image.Has(at + 4ull, 4ull * count)) {
        char text[96];
        std::snprintf(text, sizeof text, "layer %u: its %s list runs past the end of the file", layer, what);
        *why = text;
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // Read without a check of its own, since the whole pointer array was found to lie inside
        // the image above.
        uint32_t entry = image.U32(at + 4ull + 4ull * i);
        if (entry == 0 || !image.Has(entry, entrySize)) {
            char text[96];
            std::snprintf(text, sizeof text, "layer %u: %s %u lies outside the file", layer, what, i);
            *why = text;
            return false;
        }
    }
    return true;
}

// Checks one layer record by its type. The common part comes first, because the name, id and type
// are read from it. Everything the Read functions below take from the record relies on these
// checks.
bool CheckRecord(const ByteView& image, uint32_t at, uint32_t n, std::string* why)
{
    if (at == 0 || !image.Has(at, kCommonSize))
        return Fail(why, "layer %u lies outside the file", n);
    if (!image.TextOk(image.U32(at)))
        return Fail(why, "layer %u has a name outside the file", n);
    // Refuses negative ids and ids whose hash is 0. The message prints the id unsigned, so -1
    // appears as 4294967295.
    if (IntHashMapBase::HashOf(image.I32(at + 4)) == 0 || image.I32(at + 4) < 0)
        return Fail(why, "layer %u has the invalid id %u", n, image.U32(at + 4));
    switch (image.I32(at + 8)) {
    case LAYER_BACKGROUND:
        if (!image.Has(at, kBackgroundSize))
            return Fail(why, "background layer %u runs past the end of the file", n);
        return true;
    case LAYER_INSTANCES: {
        int32_t count = image.I32(at + 36);
        if (!image.Has(at, 40) || count < 0 || !image.Has(at + 40ull, 4ull * static_cast<uint32_t>(count)))
            return Fail(why, "instance layer %u runs past the end of the file", n);
        return true;
    }
    case LAYER_ASSETS: {
        if (!image.Has(at, 44))
            return Fail(why, "asset layer %u runs past the end of the file", n);
        uint32_t tiles = image.U32(at + 36), sprites = image.U32(at + 40);
        // An offset of 0 means the layer has no such list and is accepted; ReadAssets treats it
        // the same way.
        return (tiles == 0 || CheckList(image, tiles, kTileRecordSize, n, "tile", why)) &&
               (sprites == 0 || CheckList(image, sprites, kSpriteRecordSize, n, "sprite", why));
    }
    case LAYER_TILEMAP: {
        if (!image.Has(at, 48))
            return Fail(why, "tilemap layer %u runs past the end of the file", n);
        int32_t w = image.I32(at + 40), h = image.I32(at + 44);
        // Must precede the size computation, where a negative side cast to unsigned would become a
        // huge one.
        if (w < 0 || h < 0)
            return Fail(why, "tilemap layer %u has a negative size", n);
        // Cells are 4 bytes each and follow the 48-byte head, so a map of 100 by 50 needs 20000
        // bytes from at + 48.
        if (!image.Has(at + 48ull, 4ull * static_cast<uint64_t>(w) * static_cast<uint64_t>(h)))
            return Fail(why, "the cells of tilemap layer %u run past the end of the file", n);
        return true;
    }
    default:
        return true;  // an unknown type makes an empty layer
    }
}

// Takes the top byte as opacity from 0 to 1: 0xFF gives 1.0 and 0x80 gives 128 / 255, about 0.502.
// The low 24 bits are kept apart as the blend colour.
float Alpha(uint32_t colour) { return static_cast<float>((colour >> 24) / 255.0); }

// Does what Layer_AddElement does with bind false, without the null checks. The id has to be set
// before the map insert that uses it.
void EnterUnbound(CRoom* room, CLayer* layer, CLayerElement* element)
{
    element->id = Layer_NewElementId();
    Layer_AppendElement(layer, element);
    room->elementMap.Insert(element->id, element);
}

// Builds the layer's single background element, which owns the new data until
// Layer_FreeBackgroundElement deletes it.
void ReadBackground(CRoom* room, CLayer* layer, const ByteView& image, uint32_t at)
{
    CLayerBackgroundElement* e = Layer_AllocBackgroundElement();
    auto* d = new LayerBackgroundData();
    d->visible = image.I32(at + 36) != 0;
    d->foreground = image.I32(at + 40) != 0;
    d->sprite = image.I32(at + 44);
    d->htiled = image.I32(at + 48) != 0;
    d->vtiled = image.I32(at + 52) != 0;
    uint32_t colour = image.U32(at + 60);
    d->blend = static_cast<int32_t>(colour & 0xFFFFFF);
    d->alpha = Alpha(colour);
    d->imageIndex = image.F32(at + 64);
    d->imageSpeed = image.F32(at + 68);
    // A set flag at offset 56 stretches the sprite over the room: a room 1024 wide and a sprite
    // 256 wide give an xscale of 4. The room's size and the sprite must therefore be known before
    // the layers are loaded; with no such sprite the scales keep their defaults.
    if (image.I32(at + 56) != 0 && Sprite_Exists(d->sprite)) {
        const CSprite* s = Sprite_Get(d->sprite);
        // A sprite with no width would divide by zero, so that scale keeps its default; the height
        // is tested in the same way.
        if (s->width > 0)
            d->xscale = static_cast<float>(static_cast<double>(static_cast<float>(room->width)) / static_cast<float>(s->width));
        if (s->height > 0)
            d->yscale =
                static_cast<float>(static_cast<double>(static_cast<float>(room->height)) / static_cast<float>(s->height));
    }
    e->data = d;
    e->name = layer->name;
    Layer_AddElement(room, layer, e, false);
}

// Stores instance ids alone, in file order. The instances need not exist yet, as Room_InitLayers
// looks them up when it binds.
void ReadInstances(CRoom* room, CLayer* layer, const ByteView& image, uint32_t at)
{
    int32_t count = image.I32(at + 36);
    for (int32_t i = 0; i < count; ++i) {
        CLayerInstanceElement* e = Layer_AllocInstanceElement();
        e->instanceId = image.I32(at + 40 + 4ull * static_cast<uint32_t>(i));
        EnterUnbound(room, layer, e);
    }
}

// All tiles of the layer share one old-tile element, while each sprite gets its own. The tile
// element is entered first and so comes before the sprites in the layer's order.
void ReadAssets(CRoom* room, CLayer* layer, const ByteView& image, uint32_t at)
{
    uint32_t tiles = image.U32(at + 36);
    // An empty tile list makes no element at all.
    if (tiles != 0 && image.U32(tiles) > 0) {
        uint32_t count = image.U32(tiles);
        CLayerOldTileElement* e = Layer_AllocOldTileElement();
        e->tileList = new std::vector<RoomTileRecord>();
        e->tileList->reserve(count);
        // Copies the records into a list owned by the element; the tile nodes are built from it
        // when the element is bound.
        for (uint32_t i = 0; i < count; ++i)
            e->tileList->push_back(RoomTileRecord_Read(image, image.U32(tiles + 4ull + 4ull * i)));
        EnterUnbound(room, layer, e);
    }
    uint32_t sprites = image.U32(at + 40);
    if (sprites == 0)
        return;
    uint32_t count = image.U32(sprites);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t p = image.U32(sprites + 4ull + 4ull * i);
        CLayerSpriteElement* e = Layer_AllocSpriteElement();
        e->name = image.Text(image.U32(p));
        e->sprite = image.I32(p + 4);
        e->x = static_cast<float>(image.I32(p + 8));
        e->y = static_cast<float>(image.I32(p + 12));
        e->xscale = image.F32(p + 16);
        e->yscale = image.F32(p + 20);
        uint32_t colour = image.U32(p + 24);
        e->blend = colour & 0xFFFFFF;
        e->alpha = Alpha(colour);
        e->imageSpeed = image.F32(p + 28);
        e->imageIndex = image.F32(p + 32);
        e->angle = image.F32(p + 36);
        EnterUnbound(room, layer, e);
    }
}

// Makes one tilemap element, whose cells either point into the package image or are a copy of it.
void ReadTilemap(CRoom* room, CLayer* layer, const ByteView& image, uint32_t at)
{
    CLayerTilemapElement* e = Layer_AllocTilemapElement();
    e->tileset = image.I32(at + 36);
    e->width = image.I32(at + 40);
    e->height = image.I32(at + 44);
    const uint8_t* cells = image.data + at + 48;
    // A map with a zero side has no cells to point at or copy, but its element is still added.
    if (e->width > 0 && e->height > 0) {
        // Cells are read as 32-bit values, so they can be used in place just when their address is
        // a multiple of 4; otherwise they are copied into storage of the element's own. Cells used
        // in place need the image to stay in memory as long as the element uses them.
        if (reinterpret_cast<uintptr_t>(cells) % alignof(uint32_t) == 0) {
            // the package's own cells, used in place and never written
            e->cells = const_cast<uint32_t*>(reinterpret_cast<const uint32_t*>(cells));
        } else if (Tilemap_AllocCells(e, e->width, e->height)) {
            std::memcpy(e->cells, cells, 4ull * static_cast<uint64_t>(e->width) * static_cast<uint64_t>(e->height));
        }
    }
    e->name = layer->name;
    Layer_AddElement(room, layer, e, false);
}

}  // namespace

// An offset of 0 means the room has no layer list, which is valid. Stops at the first faulty
// record, and why is written just on failure, so it must point to a string.
bool Room_CheckLayerList(const ByteView& image, uint32_t listOffset, std::string* why)
{
    if (listOffset == 0)
        return true;
    uint32_t count = 0;
    if (!image.ReadU32(listOffset, &count) || !image.Has(listOffset + 4ull, 4ull * count))
        return Fail(why, "its layer list runs past the end of the file", 0);
    for (uint32_t i = 0; i < count; ++i)
        if (!CheckRecord(image, image.U32(listOffset + 4ull + 4ull * i), i, why))
            return false;
    return true;
}

bool Room_LoadLayers(CRoom* room, const ByteView& image, uint32_t listOffset)
{
    if (room == nullptr || listOffset == 0)
        return true;
    std::string why;
    // The check covers the whole list before the first layer is made, so a false return here
    // leaves the room unchanged. The message in why is dropped.
    if (!Room_CheckLayerList(image, listOffset, &why))
        return false;
    LayerPools_Init();
    uint32_t count = image.U32(listOffset);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t at = image.U32(listOffset + 4ull + 4ull * i);
        CLayer* layer = Layer_Alloc();
        layer->name = image.Text(image.U32(at));
        layer->id = image.I32(at + 4);
        layer->depth = image.I32(at + 12);
        layer->xoffset = image.F32(at + 16);
        layer->yoffset = image.F32(at + 20);
        layer->hspeed = image.F32(at + 24);
        layer->vspeed = image.F32(at + 28);
        layer->visible = image.I32(at + 32) != 0;
        // Elements are read into the layer before it joins the room's list. An unknown type falls
        // through to default and leaves the layer empty, but it is still added.
        switch (image.I32(at + 8)) {
        case LAYER_BACKGROUND: ReadBackground(room, layer, image, at); break;
        case LAYER_INSTANCES: ReadInstances(room, layer, image, at); break;
        case LAYER_ASSETS: ReadAssets(room, layer, image, at); break;
        case LAYER_TILEMAP: ReadTilemap(room, layer, image, at); break;
        default: break;
        }
        // Sorts by depth, so the file order of layers decides just between equal depths, where the
        // earlier one stays first.
        Room_AddLayer(room, layer);
        Layer_NotePackageId(layer->id);
    }
    return true;
}
