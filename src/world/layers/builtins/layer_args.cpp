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

// Gives the layer built-ins one way to check arguments, report errors and turn arguments into
// layers, elements and instances. The checks show their message themselves before giving false, so
// a caller need only return. The lookups give null and add no message, which leaves the wording to
// the caller. Layers and elements are sought in the current room.
void LayerResult_Set(RValue* result, double value) { BuiltinVar_SetReal(result, value); }

void Layer_ShowError(const char* name, const char* text) { Error_Show((std::string(name) + text).c_str(), false); }

void Layer_ConsoleLine(const char* name, const char* text)
{
    // The length is tested first, so an empty text never reads the byte before its start; it gets
    // a line end like other texts.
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

bool LayerArgs_Reals(const char* name, const ArgReader& a, int first, int last, const char* text, LayerKindCheck check)
{
    for (int i = first; i <= last; ++i) {
        // Exact compares the whole kind word, so a real with further bits set in it fails; the
        // other choice compares only what RValue_Kind keeps.
        uint32_t kind = check == LayerKindCheck::Exact ? a.V(i)->kind : RValue_Kind(*a.V(i));
        if (kind != VALUE_REAL) {
            Layer_ShowError(name, text);
            return false;
        }
    }
    return true;
}

uint32_t LayerArgs_Word(const ArgReader& a, int index) { return a.U32(index); }

float LayerArgs_Float(const ArgReader& a, int index) { return a.F(index); }

int32_t LayerArgs_Int(const ArgReader& a, int index) { return a.I(index); }

CRoom* LayerArgs_Room() { return Run_GetCurrentRoom(); }

CLayer* LayerArgs_Layer(const ArgReader& a, int index)
{
    CRoom* room = Run_GetCurrentRoom();
    if (room == nullptr)
        return nullptr;
    // The argument's kind decides, not its content: the string "12" is looked up as a name, the
    // number 12 as an id.
    if (RValue_Kind(*a.V(index)) == VALUE_STRING)
        return Room_FindLayerByName(room, a.S(index));
    return Room_GetLayer(room, a.I(index));
}

CLayerElement* LayerArgs_Element(const ArgReader& a, int index, int32_t kind)
{
    CLayerElement* element = Layer_FindElement(Run_GetCurrentRoom(), a.I(index), nullptr);
    // Callers downcast the result by its kind, so an element of another kind must come back as
    // null.
    return element != nullptr && element->kind == kind ? element : nullptr;
}

CInstance* LayerArgs_Instance(const ArgReader& a, int index)
{
    return Instance_Find(a.I(index));
}

float LayerArgs_CallerDepth(CInstance* self)
{
    CInstanceBase* instance = Instance_IfInstance(self);
    return instance != nullptr ? instance->depth : 0.0f;
}
