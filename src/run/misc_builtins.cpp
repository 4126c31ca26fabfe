// The "Misc.." built-in family in its fixed order: events by hand, external
// calls (when allowed), the window, debug output, priority and title,
// alarms, variables by name, the clipboard, the date built-ins (every run
// starts in local time), then the game speed. Each group lives with its
// subsystem; this list is the only place that orders them.
#include "run/misc_builtins.h"

#include "dates/date_builtins.h"
#include "dates/date_time.h"
#include "input/host/external_builtins.h"
#include "input/host/os_services.h"
#include "run/builtins/speed_builtins.h"
#include "script/builtins/debug_output_builtins.h"
#include "script/builtins/variable_name_builtins.h"
#include "world/builtins/alarm_builtins.h"
#include "world/builtins/event_builtins.h"

namespace {

void DateFunctionsInLocalTime()
{
    Date_SetUtc(false);
    Date_RegisterFunctions();
}

void (*const kMiscRegistrars[])() = {
    Event_RegisterFunctions,
    External_RegisterFunctions,
    Host_RegisterWindowFunctions,
    DebugOutput_RegisterMessageFunction,
    DebugOutput_RegisterFunctions,
    Host_RegisterProcessFunctions,
    Alarm_RegisterFunctions,
    VariableName_RegisterFunctions,
    Host_RegisterClipboardFunctions,
    DateFunctionsInLocalTime,
    Speed_RegisterFunctions,
};

}  // namespace

void InitMiscFunctions()
{
    for (void (*registrar)() : kMiscRegistrars)
        registrar();
}

namespace {
const ModuleStep kSteps[] = {
    {StartupStep::InitMiscFunctions, AlwaysStep<InitMiscFunctions>},
};
}  // namespace

const KinetModule g_MiscModule = MakeModule("misc", nullptr, kSteps);
