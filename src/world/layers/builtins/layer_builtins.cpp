// Built-ins over the layers of the current room: lookup, creation and
// destruction, instances on layers, visibility, scroll offsets, scripts and
// shaders.
#include "world/layers/builtins/layer_builtins.h"

#include "script/builtin_args.h"
#include "world/instance.h"
#include "world/layers/builtins/layer_args.h"
#include "world/layers/layer.h"
#include "world/layers/layer_order.h"

namespace {

// Serves the script calls that act on whole layers and on the instances they hold. Each built-in
// wraps its arguments in a reader, puts a default answer into the result, then checks the argument
// count and looks up what the arguments name. The result changes again only on success, so an
// early return simply leaves the default for the script. LayerOf and LayerAndInstance hold that
// common start, and SetField and GetField build on LayerOf to turn a plain layer field into a pair
// of built-ins.
constexpr const char* kInstanceMissing = "() - could not find specified instance";
constexpr const char* kNotInRoom = "() - layer not found in current room\n";

// The layer of argument 0 of a built-in taking `want` arguments; null after
// a failed count or when there is no such layer. `missing` is the console
// line for a missing layer (none when null).
CLayer* LayerOf(const char* name, RValue* result, double start, const ArgReader& a, int want,
                const char* missing = nullptr)
{
    // The answer goes in before the first check, so a wrong count and a missing layer both leave
    // `start` behind; callers overwrite it only when they get a layer.
    LayerResult_Set(result, start);
    if (!LayerArgs_Count(name, a.Count(), want))
        return nullptr;
    CLayer* layer = LayerArgs_Layer(a, 0);
    // Built-ins that pass no text, such as layer_exists and the field getters, stay silent when
    // the layer is missing.
    if (layer == nullptr && missing != nullptr)
        Layer_ConsoleLine(name, missing);
    return layer;
}

// Layer and instance of the instance built-ins; a missing one is reported
// through `report` (the error report or the console).
bool LayerAndInstance(const char* name, RValue* result, const ArgReader& a, void (*report)(const char*, const char*),
                      CLayer** layer, CInstance** instance)
{
    // Success also leaves -1 here; a caller with something else to answer must set it after this
    // returns true.
    LayerResult_Set(result, -1);
    if (!LayerArgs_Count(name, a.Count(), 2))
        return false;
    *layer = LayerArgs_Layer(a, 0);
    // The layer is resolved before the instance, so when both are missing only the layer is
    // reported.
    if (*layer == nullptr) {
        report(name, kLayerNotFound);
        return false;
    }
    *instance = LayerArgs_Instance(a, 1);
    if (*instance == nullptr) {
        report(name, kInstanceMissing);
        return false;
    }
    // Both out pointers are non-null only on this path; after false either may still be null, so
    // callers must return without using them.
    return true;
}

// Setter of one layer field from argument 1.
template <typename T, T CLayer::*Field, T (*Read)(const ArgReader&, int)>
void SetField(const char* name, RValue* result, const ArgReader& a)
{
    // Argument 1 is read only once the layer is found. The result stays -1 even when the store
    // succeeds, so a script cannot use it to tell whether the field changed.
    if (CLayer* layer = LayerOf(name, result, -1, a, 2))
        layer->*Field = Read(a, 1);
}

// Getter of one layer field; `missing` is the answer without the layer.
template <typename T, T CLayer::*Field>
void GetField(const char* name, double missing, RValue* result, const ArgReader& a)
{
    // LayerOf has already stored `missing`, so only a found layer replaces it. Both field types in
    // use, float and int32_t, convert to double without loss.
    if (CLayer* layer = LayerOf(name, result, missing, a, 1))
        LayerResult_Set(result, static_cast<double>(layer->*Field));
}

}  // namespace

// Argument 0 is a layer name here, not a layer reference, so this does its own checks instead of
// going through LayerOf.
BUILTIN(F_LayerGetId)
{
    BuiltinReader<1> a(argc, args);
    LayerResult_Set(result, -1);
    if (!LayerArgs_Count("layer_get_id", argc, 1))
        return;
    // The kind is tested before a.S(0) reads the argument as a string. An unknown name is not
    // reported; it just leaves -1.
    if (a.V(0)->kind != VALUE_STRING) {
        Layer_ShowError("layer_get_id", kLayerWrongType);
        return;
    }
    if (CLayer* layer = Room_FindLayerByName(LayerArgs_Room(), a.S(0)))
        LayerResult_Set(result, layer->id);
}

BUILTIN(F_LayerGetDepth)
{
    BuiltinReader<1> a(argc, args);
    if (CLayer* layer = LayerOf("layer_get_depth", result, -1, a, 1, kNotInRoom))
        LayerResult_Set(result, layer->depth);
}

BUILTIN(F_LayerCreate)
{
    BuiltinReader<1> a(argc, args);
    LayerResult_Set(result, -1);
    // The count test comes first and short-circuits, so argument 0 is inspected only when exactly
    // one argument was passed. The two zeros are the first and last argument to check.
    if (!LayerArgs_Count("layer_create", argc, 1) || !LayerArgs_Reals("layer_create", a, 0, 0, kLayerWrongType))
        return;
    // If the room yields no layer, the -1 set above remains the answer.
    if (CLayer* layer = Room_CreateLayer(LayerArgs_Room(), a.I(0)))
        LayerResult_Set(result, layer->id);
}

BUILTIN(F_LayerDestroy)
{
    BuiltinReader<1> a(argc, args);
    // Only the id is handed over, and the layer pointer is not touched after the call. The result
    // is -1 whether or not a layer was destroyed.
    if (CLayer* layer = LayerOf("layer_destroy", result, -1, a, 1, kNotInRoom))
        Room_DestroyLayer(LayerArgs_Room(), layer->id);
}

BUILTIN(F_LayerAddInstance)
{
    BuiltinReader<2> a(argc, args);
    CLayer* layer = nullptr;
    CInstance* instance = nullptr;
    if (!LayerAndInstance("layer_add_instance", result, a, Layer_ShowError, &layer, &instance))
        return;
    // The target goes by id: taking the instance off a managed layer it
    // alone occupies releases that layer, so no layer pointer is kept across
    // the move.
    Layer_MoveInstanceToLayer(LayerArgs_Room(), layer->id, instance);
}

BUILTIN(F_LayerRemoveInstance)
{
    BuiltinReader<2> a(argc, args);
    CLayer* layer = nullptr;
    CInstance* instance = nullptr;
    if (!LayerAndInstance("layer_remove_instance", result, a, Layer_ShowError, &layer, &instance))
        return;
    // The layerId comparison below is reached only for an instance that is on a layer, so an
    // instance on none gets its own message.
    if (!instance->onLayer) {
        Layer_ConsoleLine("layer_remove_instance", "() - instance not on any layer");
        return;
    }
    // The script must name the layer that really holds the instance: with the instance on layer 3
    // and layer 5 passed, a line is printed and nothing is removed.
    if (instance->layerId != layer->id) {
        Layer_ConsoleLine("layer_remove_instance", "() - instance not on specified layer");
        return;
    }
    Layer_RemoveElement(LayerArgs_Room(), layer, instance);
}

BUILTIN(F_LayerHasInstance)
{
    BuiltinReader<2> a(argc, args);
    CLayer* layer = nullptr;
    CInstance* instance = nullptr;
    // A missing layer or instance goes to the console here, while the add and remove built-ins
    // pass the error report.
    if (!LayerAndInstance("layer_has_instance", result, a, Layer_ConsoleLine, &layer, &instance))
        return;
    if (instance->onLayer && instance->layerId == layer->id)
        LayerResult_Set(result, 1);
}

BUILTIN(F_LayerSetVisible)
{
    BuiltinReader<2> a(argc, args);
    if (CLayer* layer = LayerOf("layer_set_visible", result, -1, a, 2, kLayerNotFound))
        layer->visible = a.B(1);
}

BUILTIN(F_LayerGetVisible)
{
    BuiltinReader<1> a(argc, args);
    // A missing layer answers 0, the same as a hidden one; only the console line tells them apart.
    if (CLayer* layer = LayerOf("layer_get_visible", result, 0, a, 1, kLayerNotFound))
        LayerResult_Set(result, layer->visible ? 1 : 0);
}

BUILTIN(F_LayerExists)
{
    BuiltinReader<1> a(argc, args);
    if (LayerOf("layer_exists", result, 0, a, 1) != nullptr)
        LayerResult_Set(result, 1);
}

// The offset is held as a float, so layer_get_x can return a slightly different number: 0.1 comes
// back as about 0.10000000149.
BUILTIN(F_LayerX) { BuiltinReader<2> a(argc, args); SetField<float, &CLayer::xoffset, LayerArgs_Float>("layer_x", result, a); }
BUILTIN(F_LayerY) { BuiltinReader<2> a(argc, args); SetField<float, &CLayer::yoffset, LayerArgs_Float>("layer_y", result, a); }
// Without the layer the answer is 0, which is also what a layer with no offset gives.
BUILTIN(F_LayerGetX) { BuiltinReader<1> a(argc, args); GetField<float, &CLayer::xoffset>("layer_get_x", 0, result, a); }
BUILTIN(F_LayerGetY) { BuiltinReader<1> a(argc, args); GetField<float, &CLayer::yoffset>("layer_get_y", 0, result, a); }
BUILTIN(F_LayerScriptBegin) { BuiltinReader<2> a(argc, args); SetField<int32_t, &CLayer::beginScript, LayerArgs_Int>("layer_script_begin", result, a); }
BUILTIN(F_LayerScriptEnd) { BuiltinReader<2> a(argc, args); SetField<int32_t, &CLayer::endScript, LayerArgs_Int>("layer_script_end", result, a); }
BUILTIN(F_LayerShader) { BuiltinReader<2> a(argc, args); SetField<int32_t, &CLayer::shader, LayerArgs_Int>("layer_shader", result, a); }
// The script and shader getters answer -1 without the layer, unlike the offset getters, which
// answer 0.
BUILTIN(F_LayerGetScriptBegin) { BuiltinReader<1> a(argc, args); GetField<int32_t, &CLayer::beginScript>("layer_get_script_begin", -1, result, a); }
BUILTIN(F_LayerGetScriptEnd) { BuiltinReader<1> a(argc, args); GetField<int32_t, &CLayer::endScript>("layer_get_script_end", -1, result, a); }
BUILTIN(F_LayerGetShader) { BuiltinReader<1> a(argc, args); GetField<int32_t, &CLayer::shader>("layer_get_shader", -1, result, a); }
