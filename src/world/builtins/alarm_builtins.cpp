// alarm_set (index, value) and alarm_get (index) on self's alarms.
#include "world/builtins/alarm_builtins.h"

#include "script/builtin_args.h"
#include "script/builtin_variables.h"
#include "script/function_registry.h"
#include "script/object_base.h"

namespace {

// Gives scripts read and write access to the calling instance's alarms, numbered 0 to 11. A write
// with an index outside that range, too few arguments or no instance changes nothing.
BUILTIN(F_AlarmSet)
{
    BuiltinReader<2> a(argc, args);
    CInstanceBase* instance = Instance_IfInstance(self);
    if (instance == nullptr || argc < 2)
        return;
    int32_t index = a.I(0);
    if (index >= 0 && index < 12)
        instance->SetAlarm(index, a.I(1));
}

BUILTIN(F_AlarmGet)
{
    BuiltinReader<1> a(argc, args);
    CInstanceBase* instance = Instance_IfInstance(self);
    // An omitted index becomes -1 and fails the range test below, so it answers -1 just as a
    // missing instance does.
    int32_t index = a.OptI(0, -1);
    BuiltinVar_SetReal(result, instance != nullptr && index >= 0 && index < 12 ? instance->alarms[index] : -1);
}

}  // namespace

const BuiltinRegistration kAlarmFunctions[] = {
    {"alarm_set", F_AlarmSet, 2, 1},
    {"alarm_get", F_AlarmGet, 1, 1},
};

void Alarm_RegisterFunctions() { Function_AddTable(kAlarmFunctions); }
