// The free-list pools of layer records. Each pool is filled once per run;
// an empty pool takes a batch of its refill count, which then doubles. The
// most recently released record is taken first.
#include <memory>
#include <vector>

#include "world/instance.h"
#include "world/instance_registry.h"
#include "world/layers/layer.h"
#include "world/layers/layer_dummy.h"
#include "world/layers/room_layers.h"
#include "world/layers/tilemap.h"

namespace {

// Hands out default-constructed records and takes them back without freeing memory. Fill adds the
// first batch, Take pops the back of m_free and adds a batch when it is empty, and Release resets
// a record and pushes it on the back, so the next Take returns it. Records sit in arrays owned by
// m_batches and never move, so a pointer stays valid until Free.
template <typename T>
class Pool {
public:
    explicit Pool(int32_t fill) : m_fill(fill) {}

    // The first refill is as large as the first fill, so a pool of 256 grows by 256, then 512,
    // then 1024, and its total doubles at each refill.
    void Fill()
    {
        m_refill = m_fill;
        Batch(m_fill);
    }
    T* Take()
    {
        if (m_free.empty()) {
            // a pool used before any room loaded layers fills itself here
            if (m_refill == 0)
                m_refill = m_fill;
            Batch(m_refill);
            m_refill *= 2;
        }
        T* record = m_free.back();
        m_free.pop_back();
        return record;
    }
    // Assigning T() wipes links, ids and pointers, so whatever the record owns must be freed and
    // its neighbours relinked before this call. A record may be released once per take: a second
    // release would list it twice and hand it to two owners.
    void Release(T* record)
    {
        *record = T();
        m_free.push_back(record);
    }
    // Destroys the batches, and with them the records still in use, so no record may be held
    // across this call. A refill count of 0 makes the next Take start again from m_fill.
    void Free()
    {
        m_free.clear();
        m_batches.clear();
        m_refill = 0;
    }
    int32_t FreeCount() const { return static_cast<int32_t>(m_free.size()); }

private:
    // Pushes the batch from its last record to its first, so that record 0 ends at the back and is
    // taken first: with n = 32 the takes return batch[0], batch[1] and so on up to batch[31].
    void Batch(int32_t n)
    {
        m_batches.push_back(std::make_unique<T[]>(static_cast<size_t>(n)));
        T* batch = m_batches.back().get();
        for (int32_t i = n - 1; i >= 0; --i)
            m_free.push_back(&batch[i]);
    }

    int32_t m_fill;
    // Size of the next batch; 0 until the pool is filled or first used, and again after Free.
    int32_t m_refill = 0;
    std::vector<T*> m_free;  // the back is the front of the pool
    // Owns the record arrays. The vector may reallocate, but the arrays it points to stay where
    // they are.
    std::vector<std::unique_ptr<T[]>> m_batches;
};

struct Pools {
    Pool<CLayer> layers{32};
    Pool<CLayerBackgroundElement> backgrounds{32};
    Pool<CLayerInstanceElement> instances{256};
    Pool<CLayerOldTileElement> oldTiles{32};
    Pool<CLayerSpriteElement> sprites{64};
    Pool<CLayerTilemapElement> tilemaps{32};
    Pool<TileNode> nodes{32};
    bool filled = false;
};

// Never destroyed: rooms released during static destruction still give
// their records back.
Pools& P()
{
    static Pools* pools = new Pools();
    return *pools;
}

// Fills every pool on the first take, so a game whose rooms carry no layer
// list never reaches an empty, unfilled pool.
Pools& Ready()
{
    if (!P().filled)
        LayerPools_Init();
    return P();
}

// Stamps the kind on each take. Freeing, binding and copying choose their static_cast by this
// field, so it must match the pool the record came from.
template <typename T>
T* Kind(T* element, int32_t kind)
{
    element->kind = kind;
    return element;
}

}  // namespace

// Does its work once: later calls return at the filled flag until LayerPools_Free clears it.
// Room_LoadLayers can therefore call it for each room.
void LayerPools_Init()
{
    Pools& p = P();
    if (p.filled)
        return;
    p.layers.Fill();
    p.backgrounds.Fill();
    p.instances.Fill();
    p.oldTiles.Fill();
    p.sprites.Fill();
    p.tilemaps.Fill();
    p.nodes.Fill();
    p.filled = true;
    Layer_DeleteDummyInstance();
    Tilemap_SetGlobalMask(0x7FFFFFFF);
}

bool LayerPools_Filled() { return P().filled; }

// Every layer, element and tile node still held becomes a dangling pointer here, so rooms have to
// be cleared first. The next allocation fills the pools again through Ready.
void LayerPools_Free()
{
    Pools& p = P();
    p.layers.Free();
    p.backgrounds.Free();
    p.instances.Free();
    p.oldTiles.Free();
    p.sprites.Free();
    p.tilemaps.Free();
    p.nodes.Free();
    Layer_DeleteDummyInstance();
    p.filled = false;
}

// Counts records waiting in a pool, not those in use. The argument is an element kind, with 0
// added for layers and 6 for tile nodes; other values give 0.
int32_t LayerPools_FreeCount(int32_t which)
{
    Pools& p = P();
    switch (which) {
    case 0: return p.layers.FreeCount();
    case LAYER_ELEMENT_BACKGROUND: return p.backgrounds.FreeCount();
    case LAYER_ELEMENT_INSTANCE: return p.instances.FreeCount();
    case LAYER_ELEMENT_OLDTILES: return p.oldTiles.FreeCount();
    case LAYER_ELEMENT_SPRITE: return p.sprites.FreeCount();
    case LAYER_ELEMENT_TILEMAP: return p.tilemaps.FreeCount();
    case 6: return p.nodes.FreeCount();
    default: return 0;
    }
}

// Takes go through Ready, which may fill the pools, while releases use P directly, since a record
// being returned came from a pool already in use.
CLayer* Layer_Alloc() { return Ready().layers.Take(); }

// Returns the layer record alone. Its elements must be freed and the layer unlinked from its room
// beforehand, as Room_ClearLayers does.
void Layer_Free(CLayer* layer)
{
    if (layer != nullptr)
        P().layers.Release(layer);
}

CLayerBackgroundElement* Layer_AllocBackgroundElement()
{
    return Kind(Ready().backgrounds.Take(), LAYER_ELEMENT_BACKGROUND);
}
CLayerInstanceElement* Layer_AllocInstanceElement() { return Kind(Ready().instances.Take(), LAYER_ELEMENT_INSTANCE); }
CLayerOldTileElement* Layer_AllocOldTileElement() { return Kind(Ready().oldTiles.Take(), LAYER_ELEMENT_OLDTILES); }
CLayerSpriteElement* Layer_AllocSpriteElement() { return Kind(Ready().sprites.Take(), LAYER_ELEMENT_SPRITE); }
CLayerTilemapElement* Layer_AllocTilemapElement() { return Kind(Ready().tilemaps.Take(), LAYER_ELEMENT_TILEMAP); }
TileNode* Layer_AllocTileNode() { return Ready().nodes.Take(); }

// The release functions return just the record; the Layer_Free functions further down first free
// what it owns and unlink it.
void Layer_ReleaseBackgroundElement(CLayerBackgroundElement* e)
{
    if (e != nullptr)
        P().backgrounds.Release(e);
}
void Layer_ReleaseInstanceElement(CLayerInstanceElement* e)
{
    if (e != nullptr)
        P().instances.Release(e);
}
void Layer_ReleaseOldTileElement(CLayerOldTileElement* e)
{
    if (e != nullptr)
        P().oldTiles.Release(e);
}
void Layer_ReleaseSpriteElement(CLayerSpriteElement* e)
{
    if (e != nullptr)
        P().sprites.Release(e);
}
void Layer_ReleaseTilemapElement(CLayerTilemapElement* e)
{
    if (e != nullptr)
        P().tilemaps.Release(e);
}
void Layer_ReleaseTileNode(TileNode* node)
{
    if (node != nullptr)
        P().nodes.Release(node);
}

CLayerElement* Layer_AllocElement(int32_t kind)
{
    switch (kind) {
    case LAYER_ELEMENT_BACKGROUND: return Layer_AllocBackgroundElement();
    case LAYER_ELEMENT_INSTANCE: return Layer_AllocInstanceElement();
    case LAYER_ELEMENT_OLDTILES: return Layer_AllocOldTileElement();
    case LAYER_ELEMENT_SPRITE: return Layer_AllocSpriteElement();
    case LAYER_ELEMENT_TILEMAP: return Layer_AllocTilemapElement();
    default: return nullptr;
    }
}

// ---- Freeing an element of a layer ------------------------------------------------------

void Layer_DetachInstance(CLayerInstanceElement* element)
{
    // The instance is found by id; the element's pointer is only compared,
    // so a stale pointer is never followed.
    CInstance* instance = Instance_Find(element->instanceId);
    // When the id now finds a different instance than the one bound, that instance's onLayer flag
    // is left alone. The layerId is kept in either case.
    if (instance != nullptr && instance == element->instance)
        instance->onLayer = false;
    element->instance = nullptr;
}

// Frees the owned data and unlinks before the release, because the release wipes both the data
// pointer and the links.
void Layer_FreeBackgroundElement(CLayer* layer, CLayerBackgroundElement* element)
{
    if (element == nullptr)
        return;
    delete element->data;
    element->data = nullptr;
    Layer_UnlinkElement(layer, element);
    Layer_ReleaseBackgroundElement(element);
}

void Layer_FreeInstanceElement(CLayer* layer, CLayerInstanceElement* element)
{
    if (element == nullptr)
        return;
    Layer_DetachInstance(element);
    Layer_UnlinkElement(layer, element);
    Layer_ReleaseInstanceElement(element);
}

void Layer_FreeOldTileElement(CLayer* layer, CLayerOldTileElement* element)
{
    if (element == nullptr)
        return;
    delete element->tileList;
    element->tileList = nullptr;
    // nodes still held (an element freed while bound) go back too
    Layer_ReleaseOldTiles(element);
    Layer_UnlinkElement(layer, element);
    Layer_ReleaseOldTileElement(element);
}

void Layer_FreeSpriteElement(CLayer* layer, CLayerSpriteElement* element)
{
    if (element == nullptr)
        return;
    Layer_UnlinkElement(layer, element);
    Layer_ReleaseSpriteElement(element);
}

void Layer_FreeTilemapElement(CLayer* layer, CLayerTilemapElement* element)
{
    if (element == nullptr)
        return;
    Tilemap_FreeCells(element);
    Layer_UnlinkElement(layer, element);
    Layer_ReleaseTilemapElement(element);
}

// Leaves the room's element map untouched; Layer_FreeElement removes the id there before calling
// this.
void Layer_FreeElementStorage(CLayer* layer, CLayerElement* element)
{
    if (element == nullptr)
        return;
    switch (element->kind) {
    case LAYER_ELEMENT_BACKGROUND:
        Layer_FreeBackgroundElement(layer, static_cast<CLayerBackgroundElement*>(element));
        break;
    case LAYER_ELEMENT_INSTANCE: Layer_FreeInstanceElement(layer, static_cast<CLayerInstanceElement*>(element)); break;
    case LAYER_ELEMENT_OLDTILES: Layer_FreeOldTileElement(layer, static_cast<CLayerOldTileElement*>(element)); break;
    case LAYER_ELEMENT_SPRITE: Layer_FreeSpriteElement(layer, static_cast<CLayerSpriteElement*>(element)); break;
    case LAYER_ELEMENT_TILEMAP: Layer_FreeTilemapElement(layer, static_cast<CLayerTilemapElement*>(element)); break;
    // An element of unknown kind is taken off the layer but goes back to no pool, as its record
    // type cannot be told.
    default: Layer_UnlinkElement(layer, element); break;
    }
}
