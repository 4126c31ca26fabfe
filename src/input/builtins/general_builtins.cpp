// Clearing and waiting built-ins of the interaction family, and the rows that
// have no effect on this platform.
#include <chrono>
#include <cmath>
#include <thread>

#include "input/builtins/input_builtins.h"
#include "input/input_backend.h"
#include "input/input_state.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"

namespace {

// Pumps until `done` holds, sleeping 50 ms between pumps; also ends when the
// process is told to stop, so a closed window cannot leave it waiting.
template <typename Done>
void WaitFor(Done done)
{
    for (;;) {
        Input_Pump();
        if (done())
            return;
        if (Input_StopWaiting())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace

BUILTIN(F_KeyboardClear)
{
    BuiltinReader<1> a(argc, args);
    Input_Pump();
    IO_ClearKey(a.OptI(0, 0));
}

BUILTIN(F_MouseClear)
{
    BuiltinReader<1> a(argc, args);
    Input_Pump();
    int32_t button = a.OptI(0, 0);
    if (button == -1) {
        for (int32_t b = 1; b <= IO_MOUSE_BUTTONS; ++b)
            IO_ClearMouseButton(b, 0);
    } else {
        IO_ClearMouseButton(button, 0);
    }
}

BUILTIN(F_IoClear)
{
    Input_Pump();
    IO_Clear();
}

BUILTIN(F_IoHandle) { Input_Pump(); }

BUILTIN(F_KeyboardWait)
{
    IO_SetLastKey(0);
    WaitFor([] { return IO_Window().lastKey != 0; });
}

BUILTIN(F_MouseWait)
{
    IO_Frame().mouse[0].lastButton = 0;
    IO_Window().mouse.lastButton = 0;
    WaitFor([] { return IO_Window().mouse.lastButton != 0; });
}

BUILTIN(F_NoEffect) {}

namespace {

const BuiltinRegistration kGeneralFunctions[] = {
    {"keyboard_clear", F_KeyboardClear, 1, 0},
    {"mouse_clear", F_MouseClear, 1, 0},
    {"io_clear", F_IoClear, 0, 0},
    {"io_handle", F_IoHandle, 0, 0},
    {"device_mouse_dbclick_enable", F_NoEffect, 0, 0},
    {"keyboard_wait", F_KeyboardWait, 0, 0},
    {"mouse_wait", F_MouseWait, 0, 0},
    {"browser_input_capture", F_NoEffect, 1, 0},
    {"gpio_set", F_NoEffect, 2, 0},
    {"gpio_clear", F_NoEffect, 1, 0},
    {"gpio_get", F_NoEffect, 1, 0},
    {"gpio_set_mode", F_NoEffect, 2, 0},
    {"F_GPIO_Set_Function", F_NoEffect, 2, 0},
};

}  // namespace

void Input_RegisterGeneralFunctions() { Function_AddTable(kGeneralFunctions); }
