// The current-event built-in variables ("event_type", "event_number",
// "event_object"), installed over the registry's placeholders.
#include "script/builtin_variables.h"
#include "world/event_dispatch.h"
#include "world/world_setup.h"

namespace {

template <int32_t CurrentEvent::*Field>
bool GV_Event(CInstance*, int32_t, RValue* out)
{
    BuiltinVar_SetReal(out, static_cast<double>(g_CurrentEvent.*Field));
    return true;
}

void Replace(const char* name, TBuiltinGetter getter)
{
    const int32_t index = Variable_BuiltIn_Find(name);
    if (index >= 0)
        g_BuiltinVariables[index].getter = getter;
}

}  // namespace

void World_InstallBuiltinVariables()
{
    Replace("event_type", GV_Event<&CurrentEvent::type>);
    Replace("event_number", GV_Event<&CurrentEvent::number>);
    Replace("event_object", GV_Event<&CurrentEvent::object>);
}
