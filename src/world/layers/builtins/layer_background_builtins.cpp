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

#define BACKGROUND_SET(fn, name, type, field, read)                                                           \
    BUILTIN(fn) { LayerElement_Set<LayerBackgroundData, Data, type, &LayerBackgroundData::field, read>(name, result, argc, args); }
#define BACKGROUND_GET(fn, name, missing, type, field)                                                        \
    BUILTIN(fn) { LayerElement_Get<LayerBackgroundData, Data, type, &LayerBackgroundData::field>(name, missing, result, argc, args); }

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

BACKGROUND_SET(F_LayerBackgroundVisible, "layer_background_visible", bool, visible, ReadFlag)
BACKGROUND_SET(F_LayerBackgroundChange, "layer_background_change", int32_t, sprite, QVGetInt32)
BACKGROUND_SET(F_LayerBackgroundHtiled, "layer_background_htiled", bool, htiled, ReadFlag)
BACKGROUND_SET(F_LayerBackgroundVtiled, "layer_background_vtiled", bool, vtiled, ReadFlag)
BACKGROUND_SET(F_LayerBackgroundXscale, "layer_background_xscale", float, xscale, QVGetFloat)
BACKGROUND_SET(F_LayerBackgroundYscale, "layer_background_yscale", float, yscale, QVGetFloat)
BACKGROUND_SET(F_LayerBackgroundBlend, "layer_background_blend", int32_t, blend, ReadBlend)
BACKGROUND_SET(F_LayerBackgroundAlpha, "layer_background_alpha", float, alpha, QVGetFloat)
BACKGROUND_SET(F_LayerBackgroundIndex, "layer_background_index", float, imageIndex, QVGetFloat)
BACKGROUND_SET(F_LayerBackgroundSpeed, "layer_background_speed", float, imageSpeed, QVGetFloat)

BACKGROUND_GET(F_LayerBackgroundGetVisible, "layer_background_get_visible", 1, bool, visible)
BACKGROUND_GET(F_LayerBackgroundGetSprite, "layer_background_get_sprite", -1, int32_t, sprite)
BACKGROUND_GET(F_LayerBackgroundGetHtiled, "layer_background_get_htiled", 0, bool, htiled)
BACKGROUND_GET(F_LayerBackgroundGetVtiled, "layer_background_get_vtiled", 0, bool, vtiled)
BACKGROUND_GET(F_LayerBackgroundGetXscale, "layer_background_get_xscale", 1, float, xscale)
BACKGROUND_GET(F_LayerBackgroundGetYscale, "layer_background_get_yscale", 1, float, yscale)
BACKGROUND_GET(F_LayerBackgroundGetBlend, "layer_background_get_blend", 0, int32_t, blend)
BACKGROUND_GET(F_LayerBackgroundGetAlpha, "layer_background_get_alpha", 0, float, alpha)
BACKGROUND_GET(F_LayerBackgroundGetIndex, "layer_background_get_index", -1, float, imageIndex)
BACKGROUND_GET(F_LayerBackgroundGetSpeed, "layer_background_get_speed", 0, float, imageSpeed)

#undef BACKGROUND_SET
#undef BACKGROUND_GET
