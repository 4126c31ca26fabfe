// Built-ins over the window handle and title, device, clipboard and process priority.
#include "input/host/os_services.h"

#include <cmath>

#include "input/host/host_platform.h"

#include "script/builtin_args.h"
#include "script/function_registry.h"

namespace {

BUILTIN(F_WindowHandle) { *result = RValue_Ptr(Host_Platform().windowHandle()); }

BUILTIN(F_WindowDevice) { *result = RValue_Ptr(Host_Platform().windowDevice()); }

BUILTIN(F_SetProgramPriority)
{
    BuiltinReader<1> a(argc, args);
    if (argc < 1)
        return;
    Host_Platform().setPriority(Host_PriorityNice(static_cast<int>(std::lround(a.R(0)))));
}

BUILTIN(F_SetApplicationTitle)
{
    BuiltinReader<1> a(argc, args);
    // A value of another kind leaves the title unchanged, while a string whose text pointer is
    // null sets an empty title.
    if (a.Kind(0) != VALUE_STRING)
        return;
    const char* text = a.S(0);
    Host_Platform().setWindowTitle(text != nullptr ? text : "");
}

BUILTIN(F_ClipboardHasText) { *result = RValue_Real(Host_Platform().clipboardHasText() ? 1.0 : 0.0); }

BUILTIN(F_ClipboardGetText)
{
    std::string text;
    // A failed read still gives a string result, built from a null pointer, so the text fetched so
    // far is not used.
    if (Host_Platform().clipboardGetText(&text))
        *result = RValue_String(text.c_str());
    else
        *result = RValue_String(nullptr);
}

// An empty text empties the clipboard.
BUILTIN(F_ClipboardSetText)
{
    BuiltinReader<1> a(argc, args);
    if (a.Kind(0) != VALUE_STRING)
        return;
    const char* text = a.S(0);
    if (text != nullptr)
        Host_Platform().clipboardSetText(text);
}

// The built-ins are split into three tables because the header asks for the groups to be
// registered at different points.
const BuiltinRegistration kWindowFunctions[] = {
    {"window_handle", F_WindowHandle, 0, 1},
    {"window_device", F_WindowDevice, 0, 1},
};

const BuiltinRegistration kProcessFunctions[] = {
    {"set_program_priority", F_SetProgramPriority, 1, 1},
    {"set_application_title", F_SetApplicationTitle, 1, 1},
};

const BuiltinRegistration kClipboardFunctions[] = {
    {"clipboard_has_text", F_ClipboardHasText, 0, 1},
    {"clipboard_set_text", F_ClipboardSetText, 1, 1},
    {"clipboard_get_text", F_ClipboardGetText, 0, 1},
};

}  // namespace


// Nice values run against the script's scale: a lower one means a higher priority. Level 2 gives
// -10 and level -2 gives 10. Level -3 stops at 19, the top of the nice range, and a level such as
// 4 falls back to 0.
int Host_PriorityNice(int level)
{
    switch (level) {
    case 1: return -5;
    case 2: return -10;
    case 3: return -20;
    case -1: return 5;
    case -2: return 10;
    case -3: return 19;
    default: return 0;
    }
}

void Host_RegisterWindowFunctions() { Function_AddTable(kWindowFunctions); }
void Host_RegisterProcessFunctions() { Function_AddTable(kProcessFunctions); }
void Host_RegisterClipboardFunctions() { Function_AddTable(kClipboardFunctions); }
