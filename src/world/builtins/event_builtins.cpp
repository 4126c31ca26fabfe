// Events performed by hand: event_perform, event_user, event_perform_object
// and event_inherited.
#include "world/builtins/event_builtins.h"

#include "script/builtin_args.h"
#include "script/function_registry.h"
#include "script/object_base.h"
#include "world/event.h"
#include "world/event_dispatch.h"

namespace {

// Runs events on the calling instance at a script's request. AsInstance turns a self that is not
// an instance into null, and the built-ins then do nothing; otherwise they hand the instance and
// the unchanged other to the event dispatcher.
CInstance* AsInstance(CInstance* self) { return Instance_IfInstance(self) != nullptr ? self : nullptr; }

BUILTIN(F_EventPerform)
{
    BuiltinReader<2> a(argc, args);
    if (CInstance* instance = AsInstance(self); instance != nullptr && argc >= 2)
        PerformInstanceEvent(instance, other, a.I(0), a.I(1));
}

BUILTIN(F_EventUser)
{
    BuiltinReader<1> a(argc, args);
    // User events are numbered from OTHER_USER0, so argument 3 performs OTHER_USER0 + 3.
    if (CInstance* instance = AsInstance(self); instance != nullptr && argc >= 1)
        PerformInstanceEvent(instance, other, EVENT_OTHER, OTHER_USER0 + a.I(0));
}

BUILTIN(F_EventPerformObject)
{
    BuiltinReader<3> a(argc, args);
    if (CInstance* instance = AsInstance(self); instance != nullptr && argc >= 3)
        PerformEventObject(instance, other, a.I(0), a.I(1), a.I(2));
}

BUILTIN(F_EventInherited)
{
    if (CInstance* instance = AsInstance(self))
        PerformEventInherited(instance, other);
}

// The first number in each row matches the argument count its function needs before it performs
// the event.
const BuiltinRegistration kEventFunctions[] = {
    {"event_inherited", F_EventInherited, 0, 1},
    {"event_perform", F_EventPerform, 2, 1},
    {"event_user", F_EventUser, 1, 1},
    {"event_perform_object", F_EventPerformObject, 3, 1},
};

}  // namespace

void Event_RegisterFunctions() { Function_AddTable(kEventFunctions); }
