// keyboard_* and mouse_* built-ins over the frame-side input state.
#include <cmath>

#include "input/builtins/input_builtins.h"
#include "input/input_backend.h"
#include "input/input_state.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"

namespace {

constexpr int32_t VK_NUMLOCK = 144;

void SetFlag(RValue* result, bool on) { result->val = on ? 1.0 : 0.0; }

int32_t IntArg(int argc, RValue* args, int index)
{
    return index < argc ? QVGetInt32(args, index) : 0;
}

int32_t RoundedArg(int argc, RValue* args, int index)
{
    if (index >= argc)
        return 0;
    double d = std::nearbyint(QVGetReal(args, index));
    return d >= -2147483648.0 && d <= 2147483647.0 ? static_cast<int32_t>(d) : 0;
}

const uint8_t* MouseMarks(int which)
{
    MouseDeviceState& m = IO_Frame().mouse[0];
    return which == 0 ? m.down : which == 1 ? m.pressed : m.released;
}

}  // namespace

bool IO_KeyboardCheck(const uint8_t* marks, int32_t key)
{
    if (key == 0 || key == 1) {
        bool any = false;
        for (int k = 0; k < IO_KEY_COUNT && !any; ++k)
            any = marks[k] != 0;
        return key == 0 ? !any : any;
    }
    return key > 1 && key < IO_KEY_COUNT && marks[key] != 0;
}

bool IO_CheckMouseButton(const uint8_t* marks, int32_t button)
{
    bool any = marks[0] != 0 || marks[1] != 0 || marks[2] != 0;
    if (button == 0)
        return !any;
    if (button == -1)
        return any;
    return button >= 1 && button <= IO_MOUSE_BUTTONS && marks[button - 1] != 0;
}

BUILTIN(F_KeyboardGetNumlock)
{
    const InputBackend& p = Input_Backend();
    bool on = p.numLock();
    bool held = p.keyDirect(VK_NUMLOCK);
    SetFlag(result, on && !held);
}

BUILTIN(F_KeyboardSetNumlock)
{
    const InputBackend& p = Input_Backend();
    bool want = argc > 0 && QVGetReal(args, 0) >= 0.5;
    if (want == p.numLock())
        return;
    Input_PushKey(VK_NUMLOCK, true);
    Input_PushKey(VK_NUMLOCK, false);
}

BUILTIN(F_KeyboardKeyPress)
{
    Input_PushKey(RoundedArg(argc, args, 0), true);
}

BUILTIN(F_KeyboardKeyRelease)
{
    Input_PushKey(RoundedArg(argc, args, 0), false);
}

BUILTIN(F_KeyboardSetMap) { IO_SetKeyMap(IntArg(argc, args, 0), IntArg(argc, args, 1)); }
BUILTIN(F_KeyboardGetMap) { result->val = IO_GetKeyMap(IntArg(argc, args, 0)); }
BUILTIN(F_KeyboardUnsetMap) { IO_ResetKeyMap(); }
BUILTIN(F_KeyboardCheck) { SetFlag(result, IO_KeyboardCheck(IO_Frame().keyDown, IntArg(argc, args, 0))); }
BUILTIN(F_KeyboardCheckPressed) { SetFlag(result, IO_KeyboardCheck(IO_Frame().keyPressed, IntArg(argc, args, 0))); }
BUILTIN(F_KeyboardCheckReleased) { SetFlag(result, IO_KeyboardCheck(IO_Frame().keyReleased, IntArg(argc, args, 0))); }

BUILTIN(F_KeyboardCheckDirect)
{
    SetFlag(result, Input_Backend().keyDirect(IntArg(argc, args, 0)));
}

BUILTIN(F_MouseCheckButton) { SetFlag(result, IO_CheckMouseButton(MouseMarks(0), IntArg(argc, args, 0))); }
BUILTIN(F_MouseCheckButtonPressed) { SetFlag(result, IO_CheckMouseButton(MouseMarks(1), IntArg(argc, args, 0))); }
BUILTIN(F_MouseCheckButtonReleased) { SetFlag(result, IO_CheckMouseButton(MouseMarks(2), RoundedArg(argc, args, 0))); }
BUILTIN(F_MouseWheelUp) { SetFlag(result, IO_MouseWheelUp(0)); }
BUILTIN(F_MouseWheelDown) { SetFlag(result, IO_MouseWheelDown(0)); }

namespace {

const BuiltinRegistration kKeyboardMouseFunctions[] = {
    {"keyboard_get_numlock", F_KeyboardGetNumlock, 0, 0},
    {"keyboard_set_numlock", F_KeyboardSetNumlock, 1, 0},
    {"keyboard_key_press", F_KeyboardKeyPress, 1, 0},
    {"keyboard_key_release", F_KeyboardKeyRelease, 1, 0},
    {"keyboard_set_map", F_KeyboardSetMap, 2, 0},
    {"keyboard_get_map", F_KeyboardGetMap, 1, 0},
    {"keyboard_unset_map", F_KeyboardUnsetMap, 0, 0},
    {"keyboard_check", F_KeyboardCheck, 1, 0},
    {"keyboard_check_pressed", F_KeyboardCheckPressed, 1, 0},
    {"keyboard_check_released", F_KeyboardCheckReleased, 1, 0},
    {"keyboard_check_direct", F_KeyboardCheckDirect, 1, 0},
    {"mouse_check_button", F_MouseCheckButton, 1, 0},
    {"mouse_check_button_pressed", F_MouseCheckButtonPressed, 1, 0},
    {"mouse_check_button_released", F_MouseCheckButtonReleased, 1, 0},
    {"mouse_wheel_up", F_MouseWheelUp, 0, 0},
    {"mouse_wheel_down", F_MouseWheelDown, 0, 0},
};

}  // namespace

void Input_RegisterKeyboardMouseFunctions() { Function_AddTable(kKeyboardMouseFunctions); }
