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

constexpr const char* kInstanceMissing = "() - could not find specified instance";
constexpr const char* kNotInRoom = "() - layer not found in current room\n";

// The layer of argument 0 of a built-in taking `want` arguments; null after
// a failed count or when there is no such layer. `missing` is the console
// line for a missing layer (none when null).
CLayer* LayerOf(const char* name, RValue* result, double start, int argc, RValue* args, int want,
                const char* missing = nullptr)
{
    LayerResult_Set(result, start);
    if (!LayerArgs_Count(name, argc, want))
        return nullptr;
    CLayer* layer = LayerArgs_Layer(args, 0);
    if (layer == nullptr && missing != nullptr)
        Layer_ConsoleLine(name, missing);
    return layer;
}

// Layer and instance of the instance built-ins; a missing one is reported
// through `report` (the error report or the console).
bool LayerAndInstance(const char* name, RValue* result, int argc, RValue* args, void (*report)(const char*, const char*),
                      CLayer** layer, CInstance** instance)
{
    LayerResult_Set(result, -1);
    if (!LayerArgs_Count(name, argc, 2))
        return false;
    *layer = LayerArgs_Layer(args, 0);
    if (*layer == nullptr) {
        report(name, kLayerNotFound);
        return false;
    }
    *instance = LayerArgs_Instance(args, 1);
    if (*instance == nullptr) {
        report(name, kInstanceMissing);
        return false;
    }
    return true;
}

// Setter of one layer field from argument 1.
template <typename T, T CLayer::*Field, T (*Read)(const RValue*, int)>
void SetField(const char* name, RValue* result, int argc, RValue* args)
{
    if (CLayer* layer = LayerOf(name, result, -1, argc, args, 2))
        layer->*Field = Read(args, 1);
}

// Getter of one layer field; `missing` is the answer without the layer.
template <typename T, T CLayer::*Field>
void GetField(const char* name, double missing, RValue* result, int argc, RValue* args)
{
    if (CLayer* layer = LayerOf(name, result, missing, argc, args, 1))
        LayerResult_Set(result, static_cast<double>(layer->*Field));
}

}  // namespace

BUILTIN(F_LayerGetId)
{
    LayerResult_Set(result, -1);
    if (!LayerArgs_Count("layer_get_id", argc, 1))
        return;
    if (args[0].kind != VALUE_STRING) {
        Layer_ShowError("layer_get_id", kLayerWrongType);
        return;
    }
    if (CLayer* layer = Room_FindLayerByName(LayerArgs_Room(), QVGetString(args, 0)))
        LayerResult_Set(result, layer->id);
}

BUILTIN(F_LayerGetDepth)
{
    if (CLayer* layer = LayerOf("layer_get_depth", result, -1, argc, args, 1, kNotInRoom))
        LayerResult_Set(result, layer->depth);
}

BUILTIN(F_LayerCreate)
{
    LayerResult_Set(result, -1);
    if (!LayerArgs_Count("layer_create", argc, 1) || !LayerArgs_Reals("layer_create", args, 0, 0, kLayerWrongType))
        return;
    if (CLayer* layer = Room_CreateLayer(LayerArgs_Room(), QVGetInt32(args, 0)))
        LayerResult_Set(result, layer->id);
}

BUILTIN(F_LayerDestroy)
{
    if (CLayer* layer = LayerOf("layer_destroy", result, -1, argc, args, 1, kNotInRoom))
        Room_DestroyLayer(LayerArgs_Room(), layer->id);
}

BUILTIN(F_LayerAddInstance)
{
    CLayer* layer = nullptr;
    CInstance* instance = nullptr;
    if (!LayerAndInstance("layer_add_instance", result, argc, args, Layer_ShowError, &layer, &instance))
        return;
    // The target goes by id: taking the instance off a managed layer it
    // alone occupies releases that layer, so no layer pointer is kept across
    // the move.
    Layer_MoveInstanceToLayer(LayerArgs_Room(), layer->id, instance);
}

BUILTIN(F_LayerRemoveInstance)
{
    CLayer* layer = nullptr;
    CInstance* instance = nullptr;
    if (!LayerAndInstance("layer_remove_instance", result, argc, args, Layer_ShowError, &layer, &instance))
        return;
    if (!instance->onLayer) {
        Layer_ConsoleLine("layer_remove_instance", "() - instance not on any layer");
        return;
    }
    if (instance->layerId != layer->id) {
        Layer_ConsoleLine("layer_remove_instance", "() - instance not on specified layer");
        return;
    }
    Layer_RemoveElement(LayerArgs_Room(), layer, instance);
}

BUILTIN(F_LayerHasInstance)
{
    CLayer* layer = nullptr;
    CInstance* instance = nullptr;
    if (!LayerAndInstance("layer_has_instance", result, argc, args, Layer_ConsoleLine, &layer, &instance))
        return;
    if (instance->onLayer && instance->layerId == layer->id)
        LayerResult_Set(result, 1);
}

BUILTIN(F_LayerSetVisible)
{
    if (CLayer* layer = LayerOf("layer_set_visible", result, -1, argc, args, 2, kLayerNotFound))
        layer->visible = QVGetBool(args, 1);
}

BUILTIN(F_LayerGetVisible)
{
    if (CLayer* layer = LayerOf("layer_get_visible", result, 0, argc, args, 1, kLayerNotFound))
        LayerResult_Set(result, layer->visible ? 1 : 0);
}

BUILTIN(F_LayerExists)
{
    if (LayerOf("layer_exists", result, 0, argc, args, 1) != nullptr)
        LayerResult_Set(result, 1);
}

BUILTIN(F_LayerX) { SetField<float, &CLayer::xoffset, QVGetFloat>("layer_x", result, argc, args); }
BUILTIN(F_LayerY) { SetField<float, &CLayer::yoffset, QVGetFloat>("layer_y", result, argc, args); }
BUILTIN(F_LayerGetX) { GetField<float, &CLayer::xoffset>("layer_get_x", 0, result, argc, args); }
BUILTIN(F_LayerGetY) { GetField<float, &CLayer::yoffset>("layer_get_y", 0, result, argc, args); }
BUILTIN(F_LayerScriptBegin) { SetField<int32_t, &CLayer::beginScript, QVGetInt32>("layer_script_begin", result, argc, args); }
BUILTIN(F_LayerScriptEnd) { SetField<int32_t, &CLayer::endScript, QVGetInt32>("layer_script_end", result, argc, args); }
BUILTIN(F_LayerShader) { SetField<int32_t, &CLayer::shader, QVGetInt32>("layer_shader", result, argc, args); }
BUILTIN(F_LayerGetScriptBegin) { GetField<int32_t, &CLayer::beginScript>("layer_get_script_begin", -1, result, argc, args); }
BUILTIN(F_LayerGetScriptEnd) { GetField<int32_t, &CLayer::endScript>("layer_get_script_end", -1, result, argc, args); }
BUILTIN(F_LayerGetShader) { GetField<int32_t, &CLayer::shader>("layer_get_shader", -1, result, argc, args); }
