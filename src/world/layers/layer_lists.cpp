// Layer and element lists, the id counters, the lookups by id and name, and
// the package range that tells package data from allocated data.
#include "base/game_header.h"
#include "world/layers/intrusive_list.h"
#include "world/layers/layer.h"

namespace {

// Highest layer id noted through Layer_NotePackageId; Layer_NewLayerId hands out ids above it so
// that created layers do not collide with noted ones.
int32_t s_highestPackageId = 0;
int32_t s_lastCreatedId = 0;
int32_t s_elementCounter = 0;
const uint8_t* s_packageBase = nullptr;
uint64_t s_packageSize = 0;
int s_layersOn = -1;  // -1: from the game header

// Folds only A to Z, so "Tiles_1" equals "TILES_1", while bytes outside ASCII must match exactly.
bool SameNameAscii(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + 32);
        if (x != y)
            return false;
        // Both bytes are equal here, so a zero means both names ended together; a shorter name has
        // already failed on the comparison above.
        if (x == 0)
            return true;
    }
}

}  // namespace

// Once Layers_SetOn has run, its value wins over the game header, since nothing sets the state
// back to -1.
bool Layers_On() { return s_layersOn >= 0 ? s_layersOn != 0 : Game_Header().layers; }
void Layers_SetOn(bool on) { s_layersOn = on ? 1 : 0; }

int32_t Layer_HighestPackageId() { return s_highestPackageId; }
void Layer_NotePackageId(int32_t id)
{
    if (id > s_highestPackageId)
        s_highestPackageId = id;
}

int32_t Layer_NewLayerId()
{
    // Starts from the larger of the two marks. With a highest noted id of 40 and nothing created
    // yet, the results are 41, then 42; if 50 is noted after that, the next is 51.
    int32_t base = s_lastCreatedId > s_highestPackageId ? s_lastCreatedId : s_highestPackageId;
    s_lastCreatedId = base + 1;
    return s_lastCreatedId;
}

// Counts from 0 and apart from the layer ids, so an element and a layer can carry the same number.
int32_t Layer_NewElementId() { return s_elementCounter++; }

void Package_SetRange(const uint8_t* image, uint64_t size)
{
    s_packageBase = image;
    s_packageSize = size;
}

bool Package_Contains(const void* address)
{
    if (s_packageBase == nullptr || address == nullptr)
        return false;
    auto p = reinterpret_cast<uintptr_t>(address), base = reinterpret_cast<uintptr_t>(s_packageBase);
    // The order matters: the subtraction is unsigned and would wrap for an address below the base.
    // Comparing the distance also avoids computing base plus size, which could overflow.
    return p >= base && p - base <= s_packageSize;
}

// ---- Lookups --------------------------------------------------------------------------

CLayer* Room_GetLayer(CRoom* room, int32_t id)
{
    if (room == nullptr)
        return nullptr;
    return room->layerMap.Get(id);
}

CLayer* Room_FindLayerByName(CRoom* room, const char* name)
{
    if (room == nullptr || name == nullptr)
        return nullptr;
    // When several layers share a name, the one earliest in the room's list wins.
    for (CLayer* l = room->layers.first; l != nullptr; l = l->next)
        if (l->name != nullptr && SameNameAscii(l->name, name))
            return l;
    return nullptr;
}

CLayerElement* Layer_FindElement(CRoom* room, int32_t id, CLayer** layerOut)
{
    if (room == nullptr)
        return nullptr;
    // The map gives the element but not its layer, so a caller that asks for the layer pays for a
    // walk over the lists. When nothing is found, *layerOut keeps its old value.
    if (layerOut == nullptr)
        return room->elementMap.Get(id);
    for (CLayer* l = room->layers.first; l != nullptr; l = l->next)
        for (CLayerElement* e = l->elements.first; e != nullptr; e = e->next)
            if (e->id == id) {
                *layerOut = l;
                return e;
            }
    return nullptr;
}

CLayerElement* Layer_FindElementByName(CLayer* layer, const char* name)
{
    if (layer == nullptr || name == nullptr)
        return nullptr;
    for (CLayerElement* e = layer->elements.first; e != nullptr; e = e->next)
        if (e->name != nullptr && SameNameAscii(e->name, name))
            return e;
    return nullptr;
}

CLayerElement* Layer_FindElementById(CLayer* layer, int32_t id)
{
    if (layer == nullptr)
        return nullptr;
    for (CLayerElement* e = layer->elements.first; e != nullptr; e = e->next)
        if (e->id == id)
            return e;
    return nullptr;
}

int32_t Room_FindInstanceLayerId(CRoom* room, int32_t instanceId)
{
    if (room == nullptr)
        return -1;
    // Compares the id stored in the element, not the instance pointer, so an element whose pointer
    // is null is found too.
    for (CLayer* l = room->layers.first; l != nullptr; l = l->next)
        for (CLayerElement* e = l->elements.first; e != nullptr; e = e->next)
            if (e->kind == LAYER_ELEMENT_INSTANCE && static_cast<CLayerInstanceElement*>(e)->instanceId == instanceId)
                return l->id;
    return -1;
}

// ---- Lists --------------------------------------------------------------------------------

namespace {
// Rises on each append, unlink call and non-empty splice, on whichever layer, and through
// Layer_NoteElementsChanged. Two equal readings mean that none of these ran in between.
uint64_t s_elementListChanges = 0;

// The share of one element in its list's `animated` total. Append and unlink both use it, so an
// element's kind must not change while it is linked or the total drifts.
int32_t AnimatedCount(const CLayerElement* element)
{
    const int32_t k = element->kind;
    return k == LAYER_ELEMENT_BACKGROUND || k == LAYER_ELEMENT_SPRITE || k == LAYER_ELEMENT_TILEMAP ? 1 : 0;
}
}  // namespace

uint64_t Layer_ElementListChanges() { return s_elementListChanges; }
void Layer_NoteElementsChanged() { ++s_elementListChanges; }

void Layer_AppendElement(CLayer* layer, CLayerElement* element)
{
    ++s_elementListChanges;
    List_Append(layer->elements, element);
    layer->elements.animated += AnimatedCount(element);
}

void Layer_UnlinkElement(CLayer* layer, CLayerElement* element)
{
    if (layer == nullptr || element == nullptr)
        return;
    // The count is compared before and after, so `animated` drops only if the element really left
    // this list.
    const int32_t count = layer->elements.count;
    ++s_elementListChanges;
    List_Unlink(layer->elements, element);
    if (layer->elements.count != count)
        layer->elements.animated -= AnimatedCount(element);
}

void Layer_SpliceElements(CLayer* layer, CLayer* from)
{
    // An empty source must stop here: its null `last` would otherwise overwrite the end of the
    // target list.
    if (from->elements.first == nullptr)
        return;
    ++s_elementListChanges;
    // Joins the two chains at their ends without visiting the elements, so both keep their inner
    // order and the moved ones follow those already there.
    if (layer->elements.last != nullptr) {
        layer->elements.last->next = from->elements.first;
        from->elements.first->prev = layer->elements.last;
    } else {
        layer->elements.first = from->elements.first;
    }
    layer->elements.last = from->elements.last;
    layer->elements.count += from->elements.count;
    layer->elements.animated += from->elements.animated;
    // Without this reset both layers would list the same elements.
    from->elements = LayerElementList();
}

// These three change only the room's list. The caller keeps layerMap in step, as Room_DestroyLayer
// does by removing the id itself.
void Room_AppendLayer(CRoom* room, CLayer* layer) { List_Append(room->layers, layer); }
void Room_InsertLayerAfter(CRoom* room, CLayer* after, CLayer* layer) { List_InsertAfter(room->layers, after, layer); }
void Room_UnlinkLayer(CRoom* room, CLayer* layer) { List_Unlink(room->layers, layer); }
