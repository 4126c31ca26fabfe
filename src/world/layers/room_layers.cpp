// Room layers over a room's life: sorted insertion, element add, bind,
// unbind, free and destroy; room start and end; clearing and copying.
#include "world/layers/room_layers.h"

#include <cstring>

#include "world/instance.h"
#include "world/layers/intrusive_list.h"
#include "world/layers/layer.h"
#include "world/layers/layer_dummy.h"
#include "world/layers/layer_order.h"
#include "world/layers/tilemap.h"

namespace {

// Unchecked downcast: the element's kind must already be known to be LAYER_ELEMENT_INSTANCE.
CLayerInstanceElement* AsInstance(CLayerElement* e) { return static_cast<CLayerInstanceElement*>(e); }
CLayerOldTileElement* AsOldTiles(CLayerElement* e) { return static_cast<CLayerOldTileElement*>(e); }


// Does not test the bound flag, so callers must. Binding an old-tile element twice would append a
// second set of nodes and double its tiles.
void BindUnbound(CRoom* room, CLayer* layer, CLayerElement* e)
{
    switch (e->kind) {
    case LAYER_ELEMENT_INSTANCE: Layer_BindInstanceElement(room, layer, e); break;
    case LAYER_ELEMENT_OLDTILES: Layer_BindOldTiles(room, layer, e); break;
    case LAYER_ELEMENT_BACKGROUND:
    case LAYER_ELEMENT_SPRITE:
    case LAYER_ELEMENT_TILEMAP: e->bound = true; break;
    default: break;
    }
}

void PlaceInstance(CInstance* instance, void* context)
{
    Layer_AddInstance(static_cast<CRoom*>(context), instance);
}

// Makes a copy that has no id, name or layer yet; Room_CopyLayers supplies these. Returns null for
// a background without data, an old-tile element with neither list nor nodes, and an unknown kind.
CLayerElement* CopyElement(const CLayerElement* source)
{
    switch (source->kind) {
    case LAYER_ELEMENT_BACKGROUND: {
        auto* s = static_cast<const CLayerBackgroundElement*>(source);
        if (s->data == nullptr)
            return nullptr;
        CLayerBackgroundElement* c = Layer_AllocBackgroundElement();
        // The copy gets its own data, since each element deletes its data when freed.
        c->data = new LayerBackgroundData(*s->data);
        return c;
    }
    case LAYER_ELEMENT_INSTANCE: {
        CLayerInstanceElement* c = Layer_AllocInstanceElement();
        // Just the id is copied. The instance pointer and bound flag stay at their defaults, and
        // binding finds the instance by id later.
        c->instanceId = static_cast<const CLayerInstanceElement*>(source)->instanceId;
        return c;
    }
    case LAYER_ELEMENT_OLDTILES: {
        auto* s = static_cast<const CLayerOldTileElement*>(source);
        if (s->tileList == nullptr && s->nodes.first == nullptr)
            return nullptr;
        CLayerOldTileElement* c = Layer_AllocOldTileElement();
        if (s->tileList != nullptr)
            c->tileList = new std::vector<RoomTileRecord>(*s->tileList);
        c->tileCount = s->tileCount;
        // Nodes are copied as they stand, so tiles changed since binding keep their changes
        // instead of being rebuilt from the list.
        for (const TileNode* n = s->nodes.first; n != nullptr; n = n->next) {
            TileNode* copy = Layer_AllocTileNode();
            std::memcpy(copy->tiles, n->tiles, sizeof n->tiles);
            copy->used = n->used;
            List_Append(c->nodes, copy);
        }
        // A copy that already has nodes counts as bound, otherwise Room_InitLayers would build
        // them again from the list. With a list alone it stays unbound and gets its nodes at room
        // start.
        c->bound = s->nodes.first != nullptr;
        return c;
    }
    case LAYER_ELEMENT_SPRITE: {
        auto* s = static_cast<const CLayerSpriteElement*>(source);
        CLayerSpriteElement* c = Layer_AllocSpriteElement();
        c->sprite = s->sprite;
        c->imageIndex = s->imageIndex;
        c->imageSpeed = s->imageSpeed;
        c->xscale = s->xscale;
        c->yscale = s->yscale;
        c->angle = s->angle;
        c->alpha = s->alpha;
        c->blend = s->blend;
        c->x = s->x;
        c->y = s->y;
        return c;
    }
    case LAYER_ELEMENT_TILEMAP: {
        auto* s = static_cast<const CLayerTilemapElement*>(source);
        CLayerTilemapElement* c = Layer_AllocTilemapElement();
        c->tileset = s->tileset;
        c->x = s->x;
        c->y = s->y;
        c->width = s->width;
        c->height = s->height;
        Tilemap_CopyCells(c, s);
        return c;
    }
    default:
        return nullptr;
    }
}

}  // namespace

// Walks past every layer of smaller or equal depth. With depths 0, 100, 100, 200 a new layer of
// 100 stops at 200 and goes in after the second 100. A layer shallower than all others stops at
// the first one, whose prev is null, and null then stands for the front of the list.
void Room_AddLayer(CRoom* room, CLayer* layer)
{
    if (room == nullptr || layer == nullptr)
        return;
    CLayer* at = room->layers.first;
    while (at != nullptr && at->depth <= layer->depth)
        at = at->next;
    if (at == nullptr)
        Room_AppendLayer(room, layer);
    else
        Room_InsertLayerAfter(room, at->prev, layer);
    room->layerMap.Insert(layer->id, layer);
}

// Overwrites any id the element had. The element is linked and entered in the map before binding,
// so binding meets an element the room already holds.
void Layer_AddElement(CRoom* room, CLayer* layer, CLayerElement* element, bool bind)
{
    if (room == nullptr || layer == nullptr || element == nullptr)
        return;
    element->id = Layer_NewElementId();
    Layer_AppendElement(layer, element);
    room->elementMap.Insert(element->id, element);
    if (bind)
        Layer_BindElement(room, layer, element);
}

void Layer_BindElement(CRoom* room, CLayer* layer, CLayerElement* element)
{
    if (room == nullptr || layer == nullptr || element == nullptr || element->bound)
        return;
    BindUnbound(room, layer, element);
}

// Ties the element to its living instance and makes this layer the instance's own. If no instance
// has the id, the element stays unbound and a later bind can try again.
void Layer_BindInstanceElement(CRoom* room, CLayer* layer, CLayerElement* element)
{
    CLayerInstanceElement* e = AsInstance(element);
    CInstance* instance = Instance_Find(e->instanceId);
    if (instance == nullptr)
        return;
    if (instance->onLayer && instance->layerId != -1) {
        // an instance is on one layer only: its earlier element goes
        if (CLayer* old = Room_GetLayer(room, instance->layerId)) {
            for (CLayerElement* x = old->elements.first; x != nullptr; x = x->next) {
                // The test against element keeps the one being bound from releasing itself when
                // both lie on the same layer.
                if (x->kind == LAYER_ELEMENT_INSTANCE && AsInstance(x)->instance == instance && x != element) {
                    Layer_UnlinkElement(old, x);
                    // Leaves the map before the release, which wipes the id. The instance is not
                    // detached, as its onLayer flag is set again below.
                    room->elementMap.Remove(x->id);
                    Layer_ReleaseInstanceElement(AsInstance(x));
                    break;
                }
            }
        }
    }
    e->instance = instance;
    // Walk copies store the instance's slot beside each element. The list itself has not changed
    // here, so without this note LayerWalk would go on using a copy with the old slot.
    Layer_NoteElementsChanged();
    instance->layerId = layer->id;
    instance->onLayer = true;
    e->bound = true;
}

// Spreads the records over nodes of kSlots tiles: tile i lands in node i / kSlots at slot i %
// kSlots, and a new node starts whenever the slot is 0. The list is kept, so the nodes can be
// rebuilt after an unbind. A missing or empty list gives no nodes but still counts as bound.
void Layer_BindOldTiles(CRoom*, CLayer*, CLayerElement* element)
{
    CLayerOldTileElement* e = AsOldTiles(element);
    int32_t count = e->tileList != nullptr ? static_cast<int32_t>(e->tileList->size()) : 0;
    e->tileCount = count;
    TileNode* node = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        if (i % TileNode::kSlots == 0) {
            node = Layer_AllocTileNode();
            List_Append(e->nodes, node);
        }
        node->tiles[i % TileNode::kSlots] = RoomTile_FromRecord((*e->tileList)[static_cast<size_t>(i)]);
        ++node->used;
    }
    e->bound = true;
}

void Layer_ReleaseOldTiles(CLayerElement* element)
{
    CLayerOldTileElement* e = AsOldTiles(element);
    for (TileNode* node = e->nodes.first; node != nullptr;) {
        // Read before the release, which resets the node and its link.
        TileNode* next = node->next;
        Layer_ReleaseTileNode(node);
        node = next;
    }
    // Emptying the list makes a second call harmless. Layer_FreeElement relies on that, since both
    // its unbind and its storage step come here.
    e->nodes = TileNodeList();
}

// Undoes binding but leaves the element on its layer with its id, so it can be bound again.
// Backgrounds, sprites and tilemaps lose just the flag.
void Layer_UnbindElement(CLayerElement* element)
{
    if (element == nullptr)
        return;
    if (element->kind == LAYER_ELEMENT_INSTANCE) {
        Layer_DetachInstance(AsInstance(element));
    } else if (element->kind == LAYER_ELEMENT_OLDTILES) {
        Layer_ReleaseOldTiles(element);
    }
    element->bound = false;
}

// The id must leave the map while the element still has it: the storage step resets the record,
// and the map would otherwise keep a pointer to a pooled one.
void Layer_FreeElement(CRoom* room, CLayer* layer, CLayerElement* element)
{
    if (room == nullptr || layer == nullptr || element == nullptr)
        return;
    Layer_UnbindElement(element);
    room->elementMap.Remove(element->id);
    Layer_FreeElementStorage(layer, element);
}

void Layer_DestroyElement(CRoom* room, int32_t elementId)
{
    CLayer* layer = nullptr;
    CLayerElement* e = Layer_FindElement(room, elementId, &layer);
    if (e != nullptr)
        Layer_FreeElement(room, layer, e);
}

void Room_InitLayers(CRoom* room)
{
    if (room == nullptr || !Layers_On())
        return;
    for (CLayer* l = room->layers.first; l != nullptr; l = l->next) {
        l->timing.Reset();
        for (CLayerElement* e = l->elements.first; e != nullptr;) {
            CLayerElement* next = e->next;  // binding may release an earlier element
            if (!e->bound)
                BindUnbound(room, l, e);
            e = next;
        }
    }
    // Runs after the elements are bound, so instances named by a layer are already on it and
    // Layer_AddInstance passes them over. The rest get their own layer or a managed one by depth.
    InstanceMap_ForEach(PlaceInstance, room);
    Layer_CreateDummyInstance();
}

// Layers and elements stay in the room, so a later Room_InitLayers can bind them again.
void Room_ReleaseLayerElements(CRoom* room)
{
    if (room == nullptr)
        return;
    for (CLayer* l = room->layers.first; l != nullptr; l = l->next)
        for (CLayerElement* e = l->elements.first; e != nullptr; e = e->next)
            Layer_UnbindElement(e);
    Layer_DeleteDummyInstance();
}

void Room_ClearLayers(CRoom* room)
{
    if (room == nullptr)
        return;
    while (CLayer* l = room->layers.first) {
        // Each free unlinks the first element, so the loop restarts from the new first one until
        // none is left.
        while (l->elements.first != nullptr)
            Layer_FreeElement(room, l, l->elements.first);
        Room_UnlinkLayer(room, l);
        Layer_Free(l);
    }
    // Layers are not removed from the map one by one above, so it is emptied here in one go. The
    // element map was emptied by Layer_FreeElement.
    room->layerMap.Reset();
}

// The two rooms must differ, because the destination is cleared before the source is read. A
// layer's walkCopy is not carried over, as its entries point at the source's elements.
void Room_CopyLayers(CRoom* destination, const CRoom* source)
{
    if (destination == nullptr || source == nullptr)
        return;
    Room_ClearLayers(destination);
    for (const CLayer* s = source->layers.first; s != nullptr; s = s->next) {
        CLayer* l = Layer_Alloc();
        l->id = s->id;
        l->depth = s->depth;
        l->xoffset = s->xoffset;
        l->yoffset = s->yoffset;
        l->hspeed = s->hspeed;
        l->vspeed = s->vspeed;
        l->visible = s->visible;
        l->name = s->name;
        l->beginScript = s->beginScript;
        l->endScript = s->endScript;
        l->shader = s->shader;
        for (const CLayerElement* e = s->elements.first; e != nullptr; e = e->next) {
            CLayerElement* c = CopyElement(e);
            if (c == nullptr)
                continue;
            // Keeps the source's id, which is why Layer_AddElement, with its new ids, is not used
            // here.
            c->id = e->id;
            c->name = e->name;
            Layer_AppendElement(l, c);
            destination->elementMap.Insert(c->id, c);
        }
        // The source list is already in depth order, so appending keeps the order without a
        // search.
        Room_AppendLayer(destination, l);
        destination->layerMap.Insert(l->id, l);
    }
}
