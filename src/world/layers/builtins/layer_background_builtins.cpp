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
LayerBackgroundData* Data(const ArgReader& a)
{
    // The downcast holds because LayerArgs_Element gives only elements of the background kind; its
    // null passes through the cast unchanged.
    auto* element = static_cast<CLayerBackgroundElement*>(LayerArgs_Element(a, 0, LAYER_ELEMENT_BACKGROUND));
    return element != nullptr ? element->data : nullptr;
}

// A free function because LayerElement_Set takes its reader as a template argument, in the same
// shape as LayerArgs_Int.
bool ReadFlag(const ArgReader& a, int index) { return a.B(index); }
// a colour given signed or unsigned keeps its 32 bits
int32_t ReadBlend(const ArgReader& a, int index) { return static_cast<int32_t>(LayerArgs_Word(a, index)); }

}  // namespace

BUILTIN(F_LayerBackgroundGetId)
{
    BuiltinReader<1> a(argc, args);
    // Set before the checks, so that a wrong count or an unknown layer leaves -1 as the answer.
    LayerResult_Set(result, -1);
    if (!LayerArgs_Count("layer_background_get_id", argc, 1))
        return;
    // only backgrounds read from the package carry their layer's name
    if (CLayer* layer = LayerArgs_Layer(a, 0))
        LayerResult_Set(result, LayerElement_IdByName(layer, layer->name, LAYER_ELEMENT_BACKGROUND));
}

// Both arguments are read by the shared test; this built-in adds only its name and the background
// kind.
BUILTIN(F_LayerBackgroundExists)
{
    BuiltinReader<2> a(argc, args);
    LayerElement_Exists("layer_background_exists", LAYER_ELEMENT_BACKGROUND, result, a);
}

BUILTIN(F_LayerBackgroundCreate)
{
    BuiltinReader<2> a(argc, args);
    // The helper gets the result and the wanted count of 2. A null layer ends the call before
    // anything is allocated.
    CLayer* layer = LayerElement_CreateTarget("layer_background_create", result, a, 2);
    if (layer == nullptr)
        return;
    CLayerBackgroundElement* element = Layer_AllocBackgroundElement();
    // The data is attached before the element joins the layer, so the layer does not receive a
    // background without data from here.
    element->data = LayerBackground_NewData(a.I(1));
    LayerResult_Set(result, LayerElement_Add(layer, element));
}

BUILTIN(F_LayerBackgroundDestroy) { BuiltinReader<1> a(argc, args); LayerElement_Destroy("layer_background_destroy", result, a); }

// The pattern of the setters below: Data finds the target from argument 0, the member pointer
// picks the field, and the last template argument reads the new value. A new setting needs a field
// and a reader that yields the field's type.
BUILTIN(F_LayerBackgroundVisible)
{
    BuiltinReader<2> a(argc, args);
    LayerElement_Set<LayerBackgroundData, Data, bool, &LayerBackgroundData::visible, ReadFlag>(
        "layer_background_visible", result, a);
}
// Names only the sprite field, so the frame, speed, scales and tiling set earlier are not reset
// here.
BUILTIN(F_LayerBackgroundChange)
{
    BuiltinReader<2> a(argc, args);
    LayerElement_Set<LayerBackgroundData, Data, int32_t, &LayerBackgroundData::sprite, LayerArgs_Int>(
        "layer_background_change", result, a);
}
// Horizontal and vertical tiling are separate flags, so a background can repeat along one axis
// alone.
BUILTIN(F_LayerBackgroundHtiled)
{
    BuiltinReader<2> a(argc, args);
    LayerElement_Set<LayerBackgroundData, Data, bool, &LayerBackgroundData::htiled, ReadFlag>(
        "layer_background_htiled", result, a);
}
BUILTIN(F_LayerBackgroundVtiled)
{
    BuiltinReader<2> a(argc, args);
    LayerElement_Set<LayerBackgroundData, Data, bool, &LayerBackgroundData::vtiled, ReadFlag>(
        "layer_background_vtiled", result, a);
}
// The scale is kept in single precision: a script's 0.1 is stored as about 0.1000000015, so an
// exact comparison with the value given may fail.
BUILTIN(F_LayerBackgroundXscale)
{
    BuiltinReader<2> a(argc, args);
    LayerElement_Set<LayerBackgroundData, Data, float, &LayerBackgroundData::xscale, LayerArgs_Float>(
        "layer_background_xscale", result, a);
}
BUILTIN(F_LayerBackgroundYscale)
{
    BuiltinReader<2> a(argc, args);
    LayerElement_Set<LayerBackgroundData, Data, float, &LayerBackgroundData::yscale, LayerArgs_Float>(
        "layer_background_yscale", result, a);
}
// Uses ReadBlend rather than LayerArgs_Int so that both forms of a colour store the same bits:
// 4294967295 and -1 both end up as -1.
BUILTIN(F_LayerBackgroundBlend)
{
    BuiltinReader<2> a(argc, args);
    LayerElement_Set<LayerBackgroundData, Data, int32_t, &LayerBackgroundData::blend, ReadBlend>(
        "layer_background_blend", result, a);
}
BUILTIN(F_LayerBackgroundAlpha)
{
    BuiltinReader<2> a(argc, args);
    LayerElement_Set<LayerBackgroundData, Data, float, &LayerBackgroundData::alpha, LayerArgs_Float>(
        "layer_background_alpha", result, a);
}
// The frame is held as a float, so 2.5 is kept as it is and not cut to 2.
BUILTIN(F_LayerBackgroundIndex)
{
    BuiltinReader<2> a(argc, args);
    LayerElement_Set<LayerBackgroundData, Data, float, &LayerBackgroundData::imageIndex, LayerArgs_Float>(
        "layer_background_index", result, a);
}
BUILTIN(F_LayerBackgroundSpeed)
{
    BuiltinReader<2> a(argc, args);
    LayerElement_Set<LayerBackgroundData, Data, float, &LayerBackgroundData::imageSpeed, LayerArgs_Float>(
        "layer_background_speed", result, a);
}

// The pattern of the getters below: the same Data lookup and member pointer as the setters, with
// the number after the name as the fallback answer when there is no background to read.
BUILTIN(F_LayerBackgroundGetVisible)
{
    BuiltinReader<1> a(argc, args);
    LayerElement_Get<LayerBackgroundData, Data, bool, &LayerBackgroundData::visible>(
        "layer_background_get_visible", 1, result, a);
}
// Falls back to -1, since 0 can be the index of a real sprite.
BUILTIN(F_LayerBackgroundGetSprite)
{
    BuiltinReader<1> a(argc, args);
    LayerElement_Get<LayerBackgroundData, Data, int32_t, &LayerBackgroundData::sprite>(
        "layer_background_get_sprite", -1, result, a);
}
// The fallback of 0 reads the same as a background that is not tiled; layer_background_exists
// tells the two apart.
BUILTIN(F_LayerBackgroundGetHtiled)
{
    BuiltinReader<1> a(argc, args);
    LayerElement_Get<LayerBackgroundData, Data, bool, &LayerBackgroundData::htiled>(
        "layer_background_get_htiled", 0, result, a);
}
BUILTIN(F_LayerBackgroundGetVtiled)
{
    BuiltinReader<1> a(argc, args);
    LayerElement_Get<LayerBackgroundData, Data, bool, &LayerBackgroundData::vtiled>(
        "layer_background_get_vtiled", 0, result, a);
}
// The scales fall back to 1, the factor that leaves a size unchanged.
BUILTIN(F_LayerBackgroundGetXscale)
{
    BuiltinReader<1> a(argc, args);
    LayerElement_Get<LayerBackgroundData, Data, float, &LayerBackgroundData::xscale>(
        "layer_background_get_xscale", 1, result, a);
}
BUILTIN(F_LayerBackgroundGetYscale)
{
    BuiltinReader<1> a(argc, args);
    LayerElement_Get<LayerBackgroundData, Data, float, &LayerBackgroundData::yscale>(
        "layer_background_get_yscale", 1, result, a);
}
// The field is signed, so a colour word with its top bit set is held as a negative number:
// 0xFF000000 is -16777216.
BUILTIN(F_LayerBackgroundGetBlend)
{
    BuiltinReader<1> a(argc, args);
    LayerElement_Get<LayerBackgroundData, Data, int32_t, &LayerBackgroundData::blend>(
        "layer_background_get_blend", 0, result, a);
}
BUILTIN(F_LayerBackgroundGetAlpha)
{
    BuiltinReader<1> a(argc, args);
    LayerElement_Get<LayerBackgroundData, Data, float, &LayerBackgroundData::alpha>(
        "layer_background_get_alpha", 0, result, a);
}
// Falls back to -1, which cannot be mistaken for the first frame, 0.
BUILTIN(F_LayerBackgroundGetIndex)
{
    BuiltinReader<1> a(argc, args);
    LayerElement_Get<LayerBackgroundData, Data, float, &LayerBackgroundData::imageIndex>(
        "layer_background_get_index", -1, result, a);
}
// A fallback of 0 looks like a background standing still, so a script that must know the
// difference has to ask whether the element exists.
BUILTIN(F_LayerBackgroundGetSpeed)
{
    BuiltinReader<1> a(argc, args);
    LayerElement_Get<LayerBackgroundData, Data, float, &LayerBackgroundData::imageSpeed>(
        "layer_background_get_speed", 0, result, a);
}

