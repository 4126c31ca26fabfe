// Room layers and their elements: the records, their free-list pools, the
// run-wide id counters, the lookups and the list operations. A layer belongs
// to one room, an element to one layer; records move between the pools and
// the rooms and are never given back to the allocator.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/clock.h"
#include "world/layers/room_layer_fields.h"
#include "world/room.h"

class CInstance;
class CLayer;
struct CLayerElement;

enum LayerElementKind : int32_t {
    LAYER_ELEMENT_BACKGROUND = 1,
    LAYER_ELEMENT_INSTANCE = 2,
    LAYER_ELEMENT_OLDTILES = 3,
    LAYER_ELEMENT_SPRITE = 4,
    LAYER_ELEMENT_TILEMAP = 5,
};

/// A layer's elements in drawing order.
struct LayerElementList {
    CLayerElement* first = nullptr;
    CLayerElement* last = nullptr;
    int32_t count = 0;
    /// Elements the layer animation advances (backgrounds, sprites, tilemaps).
    int32_t animated = 0;
};

/// The common head of every element record.
struct CLayerElement {
    int32_t kind = 0;
    int32_t id = -1;
    bool bound = false;          ///< tied to what it shows
    const char* name = nullptr;  ///< into the package, never owned
    CLayerElement* next = nullptr;
    CLayerElement* prev = nullptr;
};

/// Settings of a background element, owned by it.
struct LayerBackgroundData {
    bool visible = false;
    bool foreground = false;
    int32_t sprite = -1;
    bool htiled = false;
    bool vtiled = false;
    float xscale = 1, yscale = 1;
    int32_t blend = 0;  ///< 0xBBGGRR
    float alpha = 0;
    float imageIndex = 0;
    float imageSpeed = 0;  ///< frames per second of the layer's clock
};

struct CLayerBackgroundElement : CLayerElement {
    LayerBackgroundData* data = nullptr;  ///< owned; an element without data is skipped
};

struct CLayerInstanceElement : CLayerElement {
    int32_t instanceId = -1;
    CInstance* instance = nullptr;  ///< set while bound
};

/// Up to 32 old-style tiles of an old-tile element.
struct TileNode {
    static constexpr int32_t kSlots = 32;
    RoomTile tiles[kSlots];
    int32_t used = 0;
    TileNode* next = nullptr;
    TileNode* prev = nullptr;
};

struct TileNodeList {
    TileNode* first = nullptr;
    TileNode* last = nullptr;
    int32_t count = 0;
};

struct CLayerOldTileElement : CLayerElement {
    /// The tile records the element was made from; owned, null for none.
    std::vector<RoomTileRecord>* tileList = nullptr;
    int32_t tileCount = 0;
    TileNodeList nodes;  ///< the bound tiles
};

struct CLayerSpriteElement : CLayerElement {
    int32_t sprite = -1;
    float imageIndex = 0;
    float imageSpeed = 1;
    float xscale = 1, yscale = 1;
    float angle = 0;  ///< degrees
    uint32_t blend = 0xFFFFFFFF;
    float alpha = 1;
    float x = 0, y = 0;
};

struct CLayerTilemapElement : CLayerElement {
    int32_t tileset = -1;  ///< background index
    float x = 0, y = 0;
    int32_t width = 0, height = 0;  ///< in cells
    int32_t frame = 0;
    /// width x height tile words, row-major. Cells read from the package
    /// point into its image and are never written: the first change copies
    /// them (Tilemap_OwnCells).
    uint32_t* cells = nullptr;
    /// Whether the cells were allocated for this element (else they are the
    /// package's, shared by the room copies, and never freed here).
    bool ownsCells = false;
    uint32_t mask = 0x7FFFFFFF;
};

/// An element as a layer walk takes it down: the record and its id then,
/// and for an element bound to an instance the instance's slot (i_boxslot;
/// 0 for other elements), whose work marks the walk may read instead of the
/// element and the instance.
struct LayerWalkEntry {
    void* record;
    int32_t id;
    uint32_t slot;
};

class CLayer {
public:
    int32_t id = -1;
    int32_t depth = 0;
    float xoffset = 0, yoffset = 0;
    float hspeed = 0, vspeed = 0;
    bool visible = true;
    bool managed = false;       ///< made by the system to hold instances by depth
    const char* name = nullptr; ///< into the package, never owned; null when made at run time
    int32_t beginScript = -1;
    int32_t endScript = -1;
    int32_t shader = -1;
    CTimingSource timing;
    LayerElementList elements;
    CLayer* next = nullptr;
    CLayer* prev = nullptr;
    /// The elements in order as layer walks take them down, kept until an
    /// element list of any layer changes (Layer_ElementListChanges). A walk
    /// holds the copy it took: a newer one is a new vector.
    std::shared_ptr<const std::vector<LayerWalkEntry>> walkCopy;
    uint64_t walkCopyChanges = UINT64_MAX;
};

// ---- Pools ----------------------------------------------------------------------
/// Fills every pool once per run (a second call does nothing); also drops
/// the layer dummy instance and resets the global tile mask.
void LayerPools_Init();
bool LayerPools_Filled();
/// Frees every pooled record (nothing calls it during a run).
void LayerPools_Free();
/// Records in a pool now (tests and diagnostics); kind 0 = layers,
/// 1 to 5 = element kinds, 6 = tile nodes.
int32_t LayerPools_FreeCount(int32_t which);

CLayer* Layer_Alloc();
void Layer_Free(CLayer* layer);
CLayerBackgroundElement* Layer_AllocBackgroundElement();
CLayerInstanceElement* Layer_AllocInstanceElement();
CLayerOldTileElement* Layer_AllocOldTileElement();
CLayerSpriteElement* Layer_AllocSpriteElement();
CLayerTilemapElement* Layer_AllocTilemapElement();
TileNode* Layer_AllocTileNode();
/// Back to the pools, every field reset (no extra storage is freed).
void Layer_ReleaseBackgroundElement(CLayerBackgroundElement* element);
void Layer_ReleaseInstanceElement(CLayerInstanceElement* element);
void Layer_ReleaseOldTileElement(CLayerOldTileElement* element);
void Layer_ReleaseSpriteElement(CLayerSpriteElement* element);
void Layer_ReleaseTilemapElement(CLayerTilemapElement* element);
void Layer_ReleaseTileNode(TileNode* node);
/// A fresh element of a kind (1 to 5), null for others.
CLayerElement* Layer_AllocElement(int32_t kind);

/// Frees what the element owns, unlinks it from the layer and releases it.
/// The caller removes its id from the room's element map first.
void Layer_FreeBackgroundElement(CLayer* layer, CLayerBackgroundElement* element);
void Layer_FreeInstanceElement(CLayer* layer, CLayerInstanceElement* element);
void Layer_FreeOldTileElement(CLayer* layer, CLayerOldTileElement* element);
void Layer_FreeSpriteElement(CLayer* layer, CLayerSpriteElement* element);
void Layer_FreeTilemapElement(CLayer* layer, CLayerTilemapElement* element);
/// Clears the on-layer flag of the element's instance and forgets it.
void Layer_DetachInstance(CLayerInstanceElement* element);
/// The kind's free operation above.
void Layer_FreeElementStorage(CLayer* layer, CLayerElement* element);

// ---- Id counters (run-wide, never reset) -------------------------------------
int32_t Layer_HighestPackageId();
void Layer_NotePackageId(int32_t id);
/// max(last created, highest package id) + 1, which becomes the last created.
int32_t Layer_NewLayerId();
/// The element id counter's value, then it goes up by one.
int32_t Layer_NewElementId();

// ---- The package image ---------------------------------------------------------
/// The loaded package's bytes, so that data pointing into it is told apart
/// from data the layers allocated.
void Package_SetRange(const uint8_t* image, uint64_t size);
bool Package_Contains(const void* address);

// ---- Lookups (a null room finds nothing) ---------------------------------------
CLayer* Room_GetLayer(CRoom* room, int32_t id);
/// First layer in list order whose name matches, ASCII case-insensitive.
CLayer* Room_FindLayerByName(CRoom* room, const char* name);
/// Through the element map; with `layerOut` by walking the layers, which
/// also names the owning layer.
CLayerElement* Layer_FindElement(CRoom* room, int32_t id, CLayer** layerOut);
CLayerElement* Layer_FindElementByName(CLayer* layer, const char* name);
CLayerElement* Layer_FindElementById(CLayer* layer, int32_t id);
/// Id of the first layer holding an instance element for this id, else -1.
int32_t Room_FindInstanceLayerId(CRoom* room, int32_t instanceId);

// ---- List operations --------------------------------------------------------------
/// Counts every change of any layer's element list.
uint64_t Layer_ElementListChanges();
/// An element changed what the walk copies hold of it (its instance).
void Layer_NoteElementsChanged();
void Layer_AppendElement(CLayer* layer, CLayerElement* element);
void Layer_UnlinkElement(CLayer* layer, CLayerElement* element);
/// Appends every element of `from` to `layer`, leaving `from` empty.
void Layer_SpliceElements(CLayer* layer, CLayer* from);
void Room_AppendLayer(CRoom* room, CLayer* layer);
void Room_InsertLayerAfter(CRoom* room, CLayer* after, CLayer* layer);
void Room_UnlinkLayer(CRoom* room, CLayer* layer);

/// Whether the run uses layer rooms (header major version above 1).
bool Layers_On();
void Layers_SetOn(bool on);
