// The world's game-wide built-in variables: the event being performed
// ("event_type", "event_number", "event_object") and the action-relative flag.
#include "script/builtin_variables.h"
#include "world/event_dispatch.h"
#include "world/event_globals.h"
#include "world/world_setup.h"

namespace {

// Answers script reads of the event being performed and of the argument-relative flag, fetching
// the global's value at the moment of the read. One template serves the three event fields: the
// field is a compile-time member pointer, so each table row gets its own plain function.
template <int32_t CurrentEvent::*Field>
bool GV_Event(CInstance*, int32_t, RValue* out)
{
    BuiltinVar_SetReal(out, static_cast<double>(g_CurrentEvent.*Field));
    return true;
}

bool GV_ArgumentRelative(CInstance*, int32_t, RValue* out)
{
    BuiltinVar_SetReal(out, g_ArgumentRelative ? 1.0 : 0.0);
    return true;
}

const BuiltinAccessor kVariables[] = {
    {"argument_relative", GV_ArgumentRelative, nullptr},
    {"event_type", GV_Event<&CurrentEvent::type>, nullptr},
    {"event_number", GV_Event<&CurrentEvent::number>, nullptr},
    {"event_object", GV_Event<&CurrentEvent::object>, nullptr},
};

}  // namespace

// The span only views the static table, so it stays valid after the call.
std::span<const BuiltinAccessor> World_BuiltinVariables() { return kVariables; }
