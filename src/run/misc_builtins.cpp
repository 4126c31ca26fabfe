// The "Misc.." built-in family, registered in its fixed order: events by
// hand, external calls (when allowed), the window, debug output, priority
// and title, alarms, variables by name, the clipboard, the date built-ins,
// then the game speed.
#include "run/misc_builtins.h"

#include "run/builtins/misc_alarm.h"
#include "run/builtins/misc_events.h"
#include "run/builtins/misc_external.h"
#include "input/host/os_services.h"
#include "run/builtins/misc_variables.h"
#include "core/console.h"
#include "core/value_text.h"
#include "dates/date_builtins.h"
#include "dates/date_time.h"
#include "script/function_registry.h"

void F_ShowDebugMessage(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    (void)result;
    if (argc < 1)
        return;
    if (RValue_Kind(args[0]) == VALUE_STRING) {
        const char* text = RValue_GetString(&args[0]);
        OutputConsole->Output("%s\n", text != nullptr ? text : "");
        return;
    }
    char* text = RValue_TextForm(&args[0]);
    OutputConsole->Output("%s\n", text != nullptr ? text : "");
    VM_Free(text);
}

namespace {
const BuiltinRegistration kDebugMessage[] = {{"show_debug_message", F_ShowDebugMessage, 1, 1}};
}  // namespace

void InitMiscFunctions()
{
    Misc_RegisterEventFunctions();
    Misc_RegisterExternalFunctions();
    Host_RegisterWindowFunctions();
    Function_AddTable(kDebugMessage);
    Misc_RegisterDebugFunctions();
    Host_RegisterProcessFunctions();
    Misc_RegisterAlarmFunctions();
    Misc_RegisterVariableFunctions();
    Host_RegisterClipboardFunctions();
    // Every run starts in local time.
    Date_SetUtc(false);
    Misc_RegisterDateFunctions();
    Misc_RegisterSpeedFunctions();
}

namespace {
const ModuleStep kSteps[] = {
    {StartupStep::InitMiscFunctions, AlwaysStep<InitMiscFunctions>},
};
}  // namespace

const KinetModule g_MiscModule = MakeModule("misc", nullptr, kSteps);
