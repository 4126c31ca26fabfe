// The "Misc.." built-in family. show_debug_message and the date built-ins are
// registered so far; the rest of the family joins with the miscellaneous
// built-ins.
#include "run/misc_builtins.h"

#include "core/console.h"
#include "core/value_text.h"
#include "run/builtins/date_builtins.h"
#include "run/dates/date_time.h"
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

void InitMiscFunctions()
{
    Function_Add("show_debug_message", F_ShowDebugMessage, 1, 1);
    // Every run starts in local time.
    Date_SetUtc(false);
    Misc_RegisterDateFunctions();
}
