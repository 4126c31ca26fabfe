// Layer order and instances on layers: managed layers per integer depth,
// moves and merges that keep the room's list in non-decreasing depth.
#include "world/layers/layer_order.h"

#include <cmath>

#include "world/instance.h"
#include "world/layers/layer.h"
#include "world/layers/room_layers.h"

namespace {

// Matches by pointer and gives null when the instance has no element on this layer.
CLayerInstanceElement* ElementOf(CLayer* layer, const CInstance* instance)
{
    for (CLayerElement* e = layer->elements.first; e != nullptr; e = e->next)
        if (e->kind == LAYER_ELEMENT_INSTANCE && static_cast<CLayerInstanceElement*>(e)->instance == instance)
            return static_cast<CLayerInstanceElement*>(e);
    return nullptr;
}

CLayer* NewLayer(CRoom* room, int32_t depth, bool managed)
{
    if (room == nullptr)
        return nullptr;
    CLayer* layer = Layer_Alloc();
    layer->id = Layer_NewLayerId();
    layer->depth = depth;
    layer->managed = managed;
    Room_AddLayer(room, layer);
    return layer;
}

// Every instance element of `from` that points to an instance now names
// `into`; the elements join the end of `into` and `from` is released.
void Merge(CRoom* room, CLayer* from, CLayer* into)
{
    // Must run before the splice, which leaves `from` with an empty list and nothing to walk.
    for (CLayerElement* e = from->elements.first; e != nullptr; e = e->next)
        if (e->kind == LAYER_ELEMENT_INSTANCE) {
            if (CInstance* i = static_cast<CLayerInstanceElement*>(e)->instance)
                i->layerId = into->id;
        }
    Layer_SpliceElements(into, from);
    Room_UnlinkLayer(room, from);
    // The map entry goes while `from` can still be read for its id; left in place, it would lead
    // lookups to a freed layer.
    room->layerMap.Remove(from->id);
    Layer_Free(from);
}

}  // namespace

int32_t Layer_DepthOf(float depth)
{
    // Converting a float outside the int32 range is undefined, so such values are clamped to the
    // nearest limit. The negated test also catches NaN, which fails both comparisons and gives 0.
    if (!(depth > -2147483648.0f && depth < 2147483648.0f))
        return depth > 0 ? 2147483647 : (depth < 0 ? -2147483647 - 1 : 0);
    // Truncates toward zero: 12.9 gives 12 and -0.5 gives 0.
    return static_cast<int32_t>(depth);
}

CLayer* Room_CreateLayer(CRoom* room, int32_t depth) { return NewLayer(room, depth, false); }
CLayer* Room_CreateManagedLayer(CRoom* room, int32_t depth) { return NewLayer(room, depth, true); }

void Room_DestroyLayer(CRoom* room, int32_t layerId)
{
    CLayer* layer = Room_GetLayer(room, layerId);
    if (layer == nullptr)
        return;
    // Reads the first element anew each time, so the loop depends on Layer_FreeElement taking it
    // off the list.
    while (layer->elements.first != nullptr)
        Layer_FreeElement(room, layer, layer->elements.first);
    Room_UnlinkLayer(room, layer);
    room->layerMap.Remove(layerId);
    Layer_Free(layer);
}

void Room_MoveLayer(CRoom* room, CLayer* layer, int32_t newDepth, bool merge)
{
    if (room == nullptr || layer == nullptr || newDepth == layer->depth)
        return;
    int32_t oldDepth = layer->depth;
    layer->depth = newDepth;
    // Toward lower depths the layer lands in front of layers with an equal depth. With 0, 10, 10,
    // 20, moving the 20 to 10 walks back to the 0 and inserts right after it.
    if (newDepth < oldDepth) {
        CLayer* q = layer->prev;
        while (q != nullptr && !(q->depth < newDepth))
            q = q->prev;
        // No layer was passed, so the new depth already fits the present position.
        if (q == layer->prev)
            return;
        Room_UnlinkLayer(room, layer);
        Room_InsertLayerAfter(room, q, layer);
        return;
    }
    // Toward higher depths the layer lands behind its equals: with 0, 10, 10, 20, moving the 0 to
    // 10 stops at the 20 and inserts after the second 10.
    for (CLayer* q = layer->next; q != nullptr; q = q->next) {
        if (q->depth > newDepth) {
            if (q->prev == layer)
                return;
            Room_UnlinkLayer(room, layer);
            Room_InsertLayerAfter(room, q->prev, layer);
            return;
        }
        // Only two managed layers merge. `layer` is freed by this, so a caller that passes `merge`
        // must not use its pointer afterwards.
        if (q->depth == newDepth && merge && q->managed && layer->managed) {
            Merge(room, layer, q);
            return;
        }
    }
    // No later layer is deeper, so the layer belongs at the end, where it may already be.
    if (room->layers.last == layer)
        return;
    Room_UnlinkLayer(room, layer);
    Room_AppendLayer(room, layer);
}

void Room_MoveLayerById(CRoom* room, int32_t layerId, int32_t newDepth, bool merge)
{
    Room_MoveLayer(room, Room_GetLayer(room, layerId), newDepth, merge);
}

int32_t Room_GetLayerDepth(CRoom* room, int32_t layerId)
{
    CLayer* layer = Room_GetLayer(room, layerId);
    // -1 stands for a missing layer and is also a depth that a layer can have.
    return layer != nullptr ? layer->depth : -1;
}

CLayer* Room_FindLayerAtDepth(CRoom* room, int32_t depth, bool managedOnly)
{
    if (room == nullptr)
        return nullptr;
    for (CLayer* l = room->layers.first; l != nullptr; l = l->next)
        if (l->depth == depth && (!managedOnly || l->managed))
            return l;
    return nullptr;
}

bool Room_LayersSorted(CRoom* room)
{
    if (room == nullptr)
        return true;
    // Comparing neighbours is enough to prove the whole order; equal depths count as sorted.
    for (CLayer* l = room->layers.first; l != nullptr && l->next != nullptr; l = l->next)
        if (l->next->depth < l->depth)
            return false;
    return true;
}

CLayerElement* Room_FindElementByName(CRoom* room, const char* name, CLayer** where)
{
    if (room == nullptr)
        return nullptr;
    for (CLayer* l = room->layers.first; l != nullptr; l = l->next)
        if (CLayerElement* e = Layer_FindElementByName(l, name)) {
            if (where != nullptr)
                *where = l;
            return e;
        }
    return nullptr;
}

// ---- Instances --------------------------------------------------------------------------

CLayerInstanceElement* Layer_AddInstanceElement(CRoom* room, CLayer* layer, CInstance* instance)
{
    // The onLayer test keeps an instance to one element at a time; callers that move an instance
    // remove it first.
    if (room == nullptr || layer == nullptr || instance == nullptr || instance->onLayer)
        return nullptr;
    CLayerInstanceElement* e = Layer_AllocInstanceElement();
    e->instanceId = instance->id;
    e->instance = instance;
    e->id = Layer_NewElementId();
    e->bound = true;
    // The id and the flag are set together because removal uses the flag to decide whether to act
    // and the id to find the layer.
    instance->layerId = layer->id;
    instance->onLayer = true;
    Layer_AppendElement(layer, e);
    room->elementMap.Insert(e->id, e);
    return e;
}

CLayerInstanceElement* Layer_AddInstance(CRoom* room, CInstance* instance)
{
    if (!Layers_On() || room == nullptr || instance == nullptr || instance->onLayer)
        return nullptr;
    CLayer* target;
    // An id of -1 means placement by depth: an instance at 5.7 joins the managed layer at 5, which
    // is created if absent. With another id, a missing layer leaves the instance off every layer.
    if (instance->layerId == -1) {
        int32_t d = Layer_DepthOf(instance->depth);
        target = Room_FindLayerAtDepth(room, d, true);
        if (target == nullptr)
            target = Room_CreateManagedLayer(room, d);
    } else {
        target = Room_GetLayer(room, instance->layerId);
        if (target == nullptr)
            return nullptr;
    }
    return Layer_AddInstanceElement(room, target, instance);
}

void Layer_RemoveElement(CRoom* room, CLayer* layer, CInstance* instance)
{
    if (room == nullptr || layer == nullptr || instance == nullptr || !instance->onLayer)
        return;
    CLayerInstanceElement* e = ElementOf(layer, instance);
    if (e == nullptr)
        return;
    // The map entry is removed first, while the element's id can still be read.
    room->elementMap.Remove(e->id);
    Layer_UnlinkElement(layer, e);
    Layer_ReleaseInstanceElement(e);
    instance->onLayer = false;
    // A managed layer lives only while it has elements, so `layer` may be freed when this returns.
    // Other layers stay, even when empty.
    if (layer->managed && layer->elements.count == 0)
        Room_DestroyLayer(room, layer->id);
}

void Layer_RemoveInstance(CRoom* room, CInstance* instance)
{
    if (instance == nullptr || !instance->onLayer)
        return;
    CLayer* layer = Room_GetLayer(room, instance->layerId);
    if (layer != nullptr)
        Layer_RemoveElement(room, layer, instance);
    // no such layer, or the instance's element was not on it
    instance->onLayer = false;
}

void Layer_UpdateInstanceDepth(CRoom* room, CInstance* instance)
{
    if (room == nullptr || instance == nullptr || !instance->onLayer)
        return;
    CLayer* layer = Room_GetLayer(room, instance->layerId);
    if (layer == nullptr)
        return;
    int32_t d = Layer_DepthOf(instance->depth);
    // Compares whole depths, so a change from 10.2 to 10.8 moves nothing.
    if (d == layer->depth)
        return;
    // An instance alone on its layer takes the layer along, which keeps the element. If the move
    // merges the layer into another, Merge writes the new layer id into the instance.
    if (layer->elements.count == 1) {
        CLayerElement* only = layer->elements.first;
        if (only->kind == LAYER_ELEMENT_INSTANCE && static_cast<CLayerInstanceElement*>(only)->instance == instance)
            Room_MoveLayer(room, layer, d, true);
        return;
    }
    // The removal needs the old layerId to find the layer, so the id is reset only afterwards; -1
    // then makes Layer_AddInstance choose by depth.
    Layer_RemoveInstance(room, instance);
    instance->layerId = -1;
    Layer_AddInstance(room, instance);
}

int32_t Layer_MoveInstanceToLayer(CRoom* room, int32_t layerId, CInstance* instance)
{
    if (room == nullptr || instance == nullptr || Room_GetLayer(room, layerId) == nullptr)
        return -1;
    if (instance->onLayer && instance->layerId == layerId) {
        // already there: its element moves to the end, the layer stays
        CLayer* layer = Room_GetLayer(room, layerId);
        // Relinking keeps the element's id and its elementMap entry. Going through
        // Layer_RemoveInstance instead would destroy a managed layer on which this was the last
        // element.
        if (CLayerInstanceElement* e = ElementOf(layer, instance)) {
            Layer_UnlinkElement(layer, e);
            Layer_AppendElement(layer, e);
            return layerId;
        }
    }
    Layer_RemoveInstance(room, instance);
    // The removal may have destroyed a managed layer: look the target up again.
    CLayer* target = Room_GetLayer(room, layerId);
    if (target == nullptr) {
        instance->layerId = -1;
        Layer_AddInstance(room, instance);
    } else {
        Layer_AddInstanceElement(room, target, instance);
    }
    // The flag decides the result, because Layer_AddInstance places nothing while layers are off.
    return instance->onLayer ? instance->layerId : -1;
}
