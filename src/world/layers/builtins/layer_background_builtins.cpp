// Built-ins over background elements: lookup, creation, destruction and the
// settings held in each element's background data.
#include "world/layers/builtins/layer_builtins.h"

#include "script/builtin_args.h"
#include "world/layers/builtins/layer_args.h"
#include "world/layers/builtins/layer_elements.h"
#include "world/layers/layer.h"

namespace {

// The data of the background element argument 0 names; null when there is
// none (or it has no data).
LayerBackgroundData* Data(RValue* args)
{
    auto* element = static_cast<CLayerBackgroundElement*>(LayerArgs_Element(args, 0, LAYER_ELEMENT_BACKGROUND));
    return element != nullptr ? element->data : nullptr;
}

bool ReadFlag(const RValue* args, int index) { return QVGetBool(args, index); }
// a colour given signed or unsigned keeps its 32 bits
int32_t ReadBlend(const RValue* args, int index) { return static_cast<int32_t>(LayerArgs_Word(args, index)); }

}  // namespace

BUILTIN(F_LayerBackgroundGetId)
{
    LayerResult_Set(result, -1);
    if (!LayerArgs_Count("layer_background_get_id", argc, 1))
        return;
    // only backgrounds read from the package carry their layer's name
    if (CLayer* layer = LayerArgs_Layer(args, 0))
        LayerResult_Set(result, LayerElement_IdByName(layer, layer->name, LAYER_ELEMENT_BACKGROUND));
}

BUILTIN(F_LayerBackgroundExists)
{
    LayerElement_Exists("layer_background_exists", LAYER_ELEMENT_BACKGROUND, result, argc, args);
}

BUILTIN(F_LayerBackgroundCreate)
{
    CLayer* layer = LayerElement_CreateTarget("layer_background_create", result, argc, args, 2);
    if (layer == nullptr)
        return;
    CLayerBackgroundElement* element = Layer_AllocBackgroundElement();
    element->data = LayerBackground_NewData(QVGetInt32(args, 1));
    LayerResult_Set(result, LayerElement_Add(layer, element));
}

BUILTIN(F_LayerBackgroundDestroy) { LayerElement_Destroy("layer_background_destroy", result, argc, args); }

BUILTIN(F_LayerBackgroundVisible)
{
    LayerElement_Set<LayerBackgroundData, Data, bool, &LayerBackgroundData::visible, ReadFlag>(
        "layer_background_visible", result, argc, args);
}
BUILTIN(F_LayerBackgroundChange)
{
    LayerElement_Set<LayerBackgroundData, Data, int32_t, &LayerBackgroundData::sprite, QVGetInt32>(
        "layer_background_change", result, argc, args);
}
BUILTIN(F_LayerBackgroundHtiled)
{
    LayerElement_Set<LayerBackgroundData, Data, bool, &LayerBackgroundData::htiled, ReadFlag>(
        "layer_background_htiled", result, argc, args);
}
BUILTIN(F_LayerBackgroundVtiled)
{
    LayerElement_Set<LayerBackgroundData, Data, bool, &LayerBackgroundData::vtiled, ReadFlag>(
        "layer_background_vtiled", result, argc, args);
}
BUILTIN(F_LayerBackgroundXscale)
{
    LayerElement_Set<LayerBackgroundData, Data, float, &LayerBackgroundData::xscale, QVGetFloat>(
        "layer_background_xscale", result, argc, args);
}
BUILTIN(F_LayerBackgroundYscale)
{
    LayerElement_Set<LayerBackgroundData, Data, float, &LayerBackgroundData::yscale, QVGetFloat>(
        "layer_background_yscale", result, argc, args);
}
BUILTIN(F_LayerBackgroundBlend)
{
    LayerElement_Set<LayerBackgroundData, Data, int32_t, &LayerBackgroundData::blend, ReadBlend>(
        "layer_background_blend", result, argc, args);
}
BUILTIN(F_LayerBackgroundAlpha)
{
    LayerElement_Set<LayerBackgroundData, Data, float, &LayerBackgroundData::alpha, QVGetFloat>(
        "layer_background_alpha", result, argc, args);
}
BUILTIN(F_LayerBackgroundIndex)
{
    LayerElement_Set<LayerBackgroundData, Data, float, &LayerBackgroundData::imageIndex, QVGetFloat>(
        "layer_background_index", result, argc, args);
}
BUILTIN(F_LayerBackgroundSpeed)
{
    LayerElement_Set<LayerBackgroundData, Data, float, &LayerBackgroundData::imageSpeed, QVGetFloat>(
        "layer_background_speed", result, argc, args);
}

BUILTIN(F_LayerBackgroundGetVisible)
{
    LayerElement_Get<LayerBackgroundData, Data, bool, &LayerBackgroundData::visible>(
        "layer_background_get_visible", 1, result, argc, args);
}
BUILTIN(F_LayerBackgroundGetSprite)
{
    LayerElement_Get<LayerBackgroundData, Data, int32_t, &LayerBackgroundData::sprite>(
        "layer_background_get_sprite", -1, result, argc, args);
}
BUILTIN(F_LayerBackgroundGetHtiled)
{
    LayerElement_Get<LayerBackgroundData, Data, bool, &LayerBackgroundData::htiled>(
        "layer_background_get_htiled", 0, result, argc, args);
}
BUILTIN(F_LayerBackgroundGetVtiled)
{
    LayerElement_Get<LayerBackgroundData, Data, bool, &LayerBackgroundData::vtiled>(
        "layer_background_get_vtiled", 0, result, argc, args);
}
BUILTIN(F_LayerBackgroundGetXscale)
{
    LayerElement_Get<LayerBackgroundData, Data, float, &LayerBackgroundData::xscale>(
        "layer_background_get_xscale", 1, result, argc, args);
}
BUILTIN(F_LayerBackgroundGetYscale)
{
    LayerElement_Get<LayerBackgroundData, Data, float, &LayerBackgroundData::yscale>(
        "layer_background_get_yscale", 1, result, argc, args);
}
BUILTIN(F_LayerBackgroundGetBlend)
{
    LayerElement_Get<LayerBackgroundData, Data, int32_t, &LayerBackgroundData::blend>(
        "layer_background_get_blend", 0, result, argc, args);
}
BUILTIN(F_LayerBackgroundGetAlpha)
{
    LayerElement_Get<LayerBackgroundData, Data, float, &LayerBackgroundData::alpha>(
        "layer_background_get_alpha", 0, result, argc, args);
}
BUILTIN(F_LayerBackgroundGetIndex)
{
    LayerElement_Get<LayerBackgroundData, Data, float, &LayerBackgroundData::imageIndex>(
        "layer_background_get_index", -1, result, argc, args);
}
BUILTIN(F_LayerBackgroundGetSpeed)
{
    LayerElement_Get<LayerBackgroundData, Data, float, &LayerBackgroundData::imageSpeed>(
        "layer_background_get_speed", 0, result, argc, args);
}

