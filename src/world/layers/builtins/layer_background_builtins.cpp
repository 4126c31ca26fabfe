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

template <typename T, T LayerBackgroundData::*Field, T (*Read)(const RValue*, int)>
void Set(const char* name, RValue* result, int argc, RValue* args)
{
    if (!LayerElement_SetterArgs(name, result, argc, args))
        return;
    if (LayerBackgroundData* data = Data(args))
        data->*Field = Read(args, 1);
}

template <typename T, T LayerBackgroundData::*Field>
void Get(const char* name, double missing, RValue* result, int argc, RValue* args)
{
    if (!LayerElement_GetterArgs(name, missing, result, argc, args))
        return;
    if (LayerBackgroundData* data = Data(args))
        LayerResult_Set(result, static_cast<double>(data->*Field));
}

}  // namespace

BUILTIN(F_LayerBackgroundGetId)
{
    LayerResult_Set(result, -1);
    if (!LayerArgs_Count("layer_background_get_id", argc, 1))
        return;
    CLayer* layer = LayerArgs_Layer(args, 0);
    if (layer == nullptr || layer->name == nullptr)
        return;
    CLayerElement* element = Layer_FindElementByName(layer, layer->name);
    if (element != nullptr && element->kind == LAYER_ELEMENT_BACKGROUND)
        LayerResult_Set(result, element->id);
}

BUILTIN(F_LayerBackgroundExists)
{
    LayerElement_Exists("layer_background_exists", LAYER_ELEMENT_BACKGROUND, result, argc, args);
}

BUILTIN(F_LayerBackgroundCreate)
{
    LayerResult_Set(result, -1);
    if (!LayerArgs_Count("layer_background_create", argc, 2))
        return;
    CLayer* layer = LayerArgs_Layer(args, 0);
    if (layer == nullptr) {
        Layer_ConsoleLine("layer_background_create", kLayerElementNoLayer);
        return;
    }
    CLayerBackgroundElement* element = Layer_AllocBackgroundElement();
    element->data = LayerBackground_NewData(QVGetInt32(args, 1));
    LayerResult_Set(result, LayerElement_Add(layer, element));
}

BUILTIN(F_LayerBackgroundDestroy) { LayerElement_Destroy("layer_background_destroy", result, argc, args); }

BUILTIN(F_LayerBackgroundVisible)
{
    Set<bool, &LayerBackgroundData::visible, ReadFlag>("layer_background_visible", result, argc, args);
}
BUILTIN(F_LayerBackgroundChange)
{
    Set<int32_t, &LayerBackgroundData::sprite, QVGetInt32>("layer_background_change", result, argc, args);
}
BUILTIN(F_LayerBackgroundHtiled)
{
    Set<bool, &LayerBackgroundData::htiled, ReadFlag>("layer_background_htiled", result, argc, args);
}
BUILTIN(F_LayerBackgroundVtiled)
{
    Set<bool, &LayerBackgroundData::vtiled, ReadFlag>("layer_background_vtiled", result, argc, args);
}
BUILTIN(F_LayerBackgroundXscale)
{
    Set<float, &LayerBackgroundData::xscale, QVGetFloat>("layer_background_xscale", result, argc, args);
}
BUILTIN(F_LayerBackgroundYscale)
{
    Set<float, &LayerBackgroundData::yscale, QVGetFloat>("layer_background_yscale", result, argc, args);
}
BUILTIN(F_LayerBackgroundBlend)
{
    Set<int32_t, &LayerBackgroundData::blend, QVGetInt32>("layer_background_blend", result, argc, args);
}
BUILTIN(F_LayerBackgroundAlpha)
{
    Set<float, &LayerBackgroundData::alpha, QVGetFloat>("layer_background_alpha", result, argc, args);
}
BUILTIN(F_LayerBackgroundIndex)
{
    Set<float, &LayerBackgroundData::imageIndex, QVGetFloat>("layer_background_index", result, argc, args);
}
BUILTIN(F_LayerBackgroundSpeed)
{
    Set<float, &LayerBackgroundData::imageSpeed, QVGetFloat>("layer_background_speed", result, argc, args);
}

BUILTIN(F_LayerBackgroundGetVisible)
{
    Get<bool, &LayerBackgroundData::visible>("layer_background_get_visible", 1, result, argc, args);
}
BUILTIN(F_LayerBackgroundGetSprite)
{
    Get<int32_t, &LayerBackgroundData::sprite>("layer_background_get_sprite", -1, result, argc, args);
}
BUILTIN(F_LayerBackgroundGetHtiled)
{
    Get<bool, &LayerBackgroundData::htiled>("layer_background_get_htiled", 0, result, argc, args);
}
BUILTIN(F_LayerBackgroundGetVtiled)
{
    Get<bool, &LayerBackgroundData::vtiled>("layer_background_get_vtiled", 0, result, argc, args);
}
BUILTIN(F_LayerBackgroundGetXscale)
{
    Get<float, &LayerBackgroundData::xscale>("layer_background_get_xscale", 1, result, argc, args);
}
BUILTIN(F_LayerBackgroundGetYscale)
{
    Get<float, &LayerBackgroundData::yscale>("layer_background_get_yscale", 1, result, argc, args);
}
BUILTIN(F_LayerBackgroundGetBlend)
{
    Get<int32_t, &LayerBackgroundData::blend>("layer_background_get_blend", 0, result, argc, args);
}
BUILTIN(F_LayerBackgroundGetAlpha)
{
    Get<float, &LayerBackgroundData::alpha>("layer_background_get_alpha", 0, result, argc, args);
}
BUILTIN(F_LayerBackgroundGetIndex)
{
    Get<float, &LayerBackgroundData::imageIndex>("layer_background_get_index", -1, result, argc, args);
}
BUILTIN(F_LayerBackgroundGetSpeed)
{
    Get<float, &LayerBackgroundData::imageSpeed>("layer_background_get_speed", 0, result, argc, args);
}
