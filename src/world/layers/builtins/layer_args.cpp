// The shared argument checks and messages of the layer family.
#include "world/layers/builtins/layer_args.h"

#include <cstring>
#include <string>

#include "core/console.h"
#include "script/builtin_args.h"
#include "script/builtin_variables.h"
#include "script/error_report.h"
#include "script/object_base.h"
#include "world/instance_registry.h"
#include "world/layers/layer.h"
#include "world/room_state.h"

void LayerResult_Set(RValue* result, double value) { BuiltinVar_SetReal(result, value); }

void Layer_ShowError(const char* name, const char* text) { Error_Show((std::string(name) + text).c_str(), false); }

void Layer_ConsoleLine(const char* name, const char* text)
{
    size_t n = std::strlen(text);
    const char* end = n > 0 && text[n - 1] == '\n' ? "" : "\n";
    DebugConsole->Output("%s%s%s", name, text, end);
}

bool LayerArgs_Count(const char* name, int argc, int want)
{
    if (argc == want)
        return true;
    Layer_ShowError(name, kLayerWrongCount);
    return false;
}

bool LayerArgs_Reals(const char* name, const RValue* args, int first, int last, const char* text, LayerKindCheck check)
{
    for (int i = first; i <= last; ++i) {
        uint32_t kind = check == LayerKindCheck::Exact ? args[i].kind : RValue_Kind(args[i]);
        if (kind != VALUE_REAL) {
            Layer_ShowError(name, text);
            return false;
        }
    }
    return true;
}

uint32_t LayerArgs_Word(const RValue* args, int index) { return QVGetUint32(args, index); }

CRoom* LayerArgs_Room() { return Run_GetCurrentRoom(); }

CLayer* LayerArgs_Layer(const RValue* args, int index)
{
    CRoom* room = Run_GetCurrentRoom();
    if (room == nullptr)
        return nullptr;
    if (RValue_Kind(args[index]) == VALUE_STRING)
        return Room_FindLayerByName(room, QVGetString(args, index));
    return Room_GetLayer(room, QVGetInt32(args, index));
}

CLayerElement* LayerArgs_Element(const RValue* args, int index, int32_t kind)
{
    CLayerElement* element = Layer_FindElement(Run_GetCurrentRoom(), QVGetInt32(args, index), nullptr);
    return element != nullptr && element->kind == kind ? element : nullptr;
}

CInstance* LayerArgs_Instance(const RValue* args, int index)
{
    return Instance_Find(QVGetInt32(args, index));
}

float LayerArgs_CallerDepth(CInstance* self)
{
    CInstanceBase* instance = Instance_IfInstance(self);
    return instance != nullptr ? instance->depth : 0.0f;
}
