// show_debug_message on the output console, the debug overlay switch and
// debug_event in the allocation log.
#include "script/builtins/debug_output_builtins.h"

#include "core/alloc_log.h"
#include "core/console.h"
#include "core/value_text.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"

DebugOutputHooks g_DebugOutputHooks;

namespace {

// show_debug_message(value): the value's text and a line break on the output console.
BUILTIN(F_ShowDebugMessage)
{
    (void)result;
    if (argc < 1)
        return;
    BuiltinReader<1> a(argc, args);
    if (a.Kind(0) == VALUE_STRING) {
        const char* text = a.S(0);
        OutputConsole->Output("%s\n", text != nullptr ? text : "");
        return;
    }
    char* text = RValue_TextForm(a.V(0));
    OutputConsole->Output("%s\n", text != nullptr ? text : "");
    VM_Free(text);
}

// show_debug_overlay(on): the frame-rate line of the renderer's overlay.
BUILTIN(F_ShowDebugOverlay)
{
    BuiltinReader<1> a(argc, args);
    if (argc >= 1)
        g_DebugOutputHooks.overlaySwitch(a.B(0));
}

// An event record with the text in the "-memlog" allocation log, when it is on.
BUILTIN(F_DebugEvent)
{
    BuiltinReader<1> a(argc, args);
    if (argc < 1)
        return;
    if (const char* text = a.S(0))
        MemLog_Event("%s", text);
}

const BuiltinRegistration kDebugMessage[] = {{"show_debug_message", F_ShowDebugMessage, 1, 1}};

const BuiltinRegistration kDebugFunctions[] = {
    {"show_debug_overlay", F_ShowDebugOverlay, 1, 1},
    {"debug_event", F_DebugEvent, 1, 1},
};

}  // namespace

void DebugOutput_RegisterMessageFunction() { Function_AddTable(kDebugMessage); }
void DebugOutput_RegisterFunctions() { Function_AddTable(kDebugFunctions); }
