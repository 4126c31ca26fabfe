// The element built-ins' shared checks, creation and destruction.
#include "world/layers/builtins/layer_elements.h"

#include "script/builtin_args.h"
#include "world/layers/builtins/layer_args.h"
#include "world/layers/layer.h"
#include "world/layers/room_layers.h"

// Carries the steps that built-ins over layer elements have in common, so that each of them only
// names its record, field and default. The argument checks run first and leave -1 on failure; the
// templates in the header then look up the record and read or write one field. Creation runs from
// LayerElement_CreateTarget, which yields the layer, through the caller filling a new element, to
// LayerElement_Add.
bool LayerElement_SetterArgs(const char* name, RValue* result, const ArgReader& a)
{
    LayerResult_Set(result, -1);
    return LayerArgs_Count(name, a.Count(), 2) && LayerArgs_Reals(name, a, 0, 1, kLayerWrongType);
}

bool LayerElement_GetterArgs(const char* name, double missing, RValue* result, const ArgReader& a)
{
    // Two defaults apply in turn: -1 for a failed check, then `missing` for an unknown element.
    // With layer_sprite_get_xscale a wrong count answers -1, but an id that matches nothing
    // answers 1.
    LayerResult_Set(result, -1);
    if (!LayerArgs_Count(name, a.Count(), 1) || !LayerArgs_Reals(name, a, 0, 0, kLayerWrongType))
        return false;
    LayerResult_Set(result, missing);
    return true;
}

void LayerElement_Exists(const char* name, int32_t kind, RValue* result, const ArgReader& a)
{
    LayerResult_Set(result, 0);
    if (!LayerArgs_Count(name, a.Count(), 2))
        return;
    CLayer* layer = LayerArgs_Layer(a, 0);
    if (layer == nullptr)
        return;
    CLayerElement* element = Layer_FindElementById(layer, a.I(1));
    // An id that belongs to an element of another kind counts as not existing.
    if (element != nullptr && element->kind == kind)
        LayerResult_Set(result, 1);
}

void LayerElement_Destroy(const char* name, RValue* result, const ArgReader& a)
{
    LayerResult_Set(result, -1);
    if (LayerArgs_Count(name, a.Count(), 1) && LayerArgs_Reals(name, a, 0, 0, kLayerWrongType))
        Layer_DestroyElement(LayerArgs_Room(), a.I(0));
}

int32_t LayerElement_IdByName(CLayer* layer, const char* name, int32_t kind)
{
    if (layer == nullptr || name == nullptr)
        return -1;
    CLayerElement* element = Layer_FindElementByName(layer, name);
    // Only the first element with the name is considered; if it has another kind, a later one of
    // the right kind is not searched for.
    return element != nullptr && element->kind == kind ? element->id : -1;
}

CLayer* LayerElement_CreateTarget(const char* name, RValue* result, const ArgReader& a, int want,
                                  const char* invalidText, LayerKindCheck check)
{
    LayerResult_Set(result, -1);
    if (!LayerArgs_Count(name, a.Count(), want))
        return nullptr;
    // The range starts at 1 because argument 0 is left to the layer lookup below. With `want` 4,
    // arguments 1 to 3 are checked.
    if (invalidText != nullptr && !LayerArgs_Reals(name, a, 1, want - 1, invalidText, check))
        return nullptr;
    CLayer* layer = LayerArgs_Layer(a, 0);
    if (layer == nullptr)
        Layer_ConsoleLine(name, kLayerNotFound);
    return layer;
}

int32_t LayerElement_Add(CLayer* layer, CLayerElement* element)
{
    // The id is assigned during this call, so it must be read afterwards.
    Layer_AddElement(LayerArgs_Room(), layer, element, true);
    return element->id;
}

LayerBackgroundData* LayerBackground_NewData(int32_t sprite)
{
    auto* data = new LayerBackgroundData;
    data->visible = true;
    data->foreground = false;
    data->sprite = sprite;
    data->htiled = false;
    data->vtiled = false;
    data->xscale = 1;
    data->yscale = 1;
    // All 32 bits set, which reads as -1 in this signed field.
    data->blend = static_cast<int32_t>(0xFFFFFFFFu);
    data->alpha = 1;
    data->imageIndex = 0;
    data->imageSpeed = 1;
    return data;
}
