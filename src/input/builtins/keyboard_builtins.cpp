// keyboard_* and mouse_* built-ins over the frame-side input state.
#include <cmath>

#include "input/builtins/input_builtins.h"
#include "input/input_backend.h"
#include "input/input_state.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"

namespace {

// Answers script questions about keys and mouse buttons, mostly from the marks held for the
// current frame. Down, pressed and released each have their own array, and one shared test for
// keys and one for buttons reads whichever array it is given. The direct key check and the Num
// Lock functions ask the backend instead, and simulated keys are pushed in as input. Mouse queries
// look at device 0 only.
constexpr int32_t VK_NUMLOCK = 144;

void SetFlag(RValue* result, bool on) { result->val = on ? 1.0 : 0.0; }

// Picks the array by number: 0 for down, 1 for pressed, other values for released.
const uint8_t* MouseMarks(int which)
{
    MouseDeviceState& m = IO_Frame().mouse[0];
    return which == 0 ? m.down : which == 1 ? m.pressed : m.released;
}

}  // namespace

// Keys 0 and 1 are questions, not real keys: 0 asks whether no key is marked, 1 whether some key
// is. Other numbers index marks directly, and negative ones or those from IO_KEY_COUNT up give
// false. The scan needs marks to hold IO_KEY_COUNT entries.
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

// Button 0 asks for no marked button and -1 for some marked one. Real buttons start at 1, so
// button 2 reads marks[1]; numbers outside the range give false.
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
    // While the key itself is held the answer is off, even if the toggle is on.
    SetFlag(result, on && !held);
}

BUILTIN(F_KeyboardSetNumlock)
{
    BuiltinReader<1> a(argc, args);
    const InputBackend& p = Input_Backend();
    // A missing argument counts as off, and 0.5 is the lowest value that counts as on.
    bool want = argc > 0 && a.R(0) >= 0.5;
    // When the toggle already matches, no key events are pushed, so the game sees no needless Num
    // Lock press.
    if (want == p.numLock())
        return;
    // The press and release reach the game as a real key's would; the
    // toggle they stand for is set directly, as pushed events leave it.
    Input_PushKey(VK_NUMLOCK, true);
    Input_PushKey(VK_NUMLOCK, false);
    p.setNumLock(want);
}

BUILTIN(F_KeyboardKeyPress)
{
    BuiltinReader<1> a(argc, args);
    // Pushes the press alone, with key 0 for a missing argument; the release is a separate
    // built-in.
    Input_PushKey(a.Passed(0) ? a.IRounded(0) : 0, true);
}

BUILTIN(F_KeyboardKeyRelease)
{
    BuiltinReader<1> a(argc, args);
    Input_PushKey(a.Passed(0) ? a.IRounded(0) : 0, false);
}

BUILTIN(F_KeyboardSetMap)
{
    BuiltinReader<2> a(argc, args);
    IO_SetKeyMap(a.OptI(0, 0), a.OptI(1, 0));
}
BUILTIN(F_KeyboardGetMap)
{
    BuiltinReader<1> a(argc, args);
    result->val = IO_GetKeyMap(a.OptI(0, 0));
}
BUILTIN(F_KeyboardUnsetMap) { IO_ResetKeyMap(); }
BUILTIN(F_KeyboardCheck)
{
    BuiltinReader<1> a(argc, args);
    SetFlag(result, IO_KeyboardCheck(IO_Frame().keyDown, a.OptI(0, 0)));
}
BUILTIN(F_KeyboardCheckPressed)
{
    BuiltinReader<1> a(argc, args);
    SetFlag(result, IO_KeyboardCheck(IO_Frame().keyPressed, a.OptI(0, 0)));
}
BUILTIN(F_KeyboardCheckReleased)
{
    BuiltinReader<1> a(argc, args);
    SetFlag(result, IO_KeyboardCheck(IO_Frame().keyReleased, a.OptI(0, 0)));
}

BUILTIN(F_KeyboardCheckDirect)
{
    BuiltinReader<1> a(argc, args);
    // Asks the backend at the time of the call instead of reading the frame's marks, so it can
    // disagree with keyboard_check.
    SetFlag(result, Input_Backend().keyDirect(a.OptI(0, 0)));
}

BUILTIN(F_MouseCheckButton)
{
    BuiltinReader<1> a(argc, args);
    SetFlag(result, IO_CheckMouseButton(MouseMarks(0), a.OptI(0, 0)));
}
BUILTIN(F_MouseCheckButtonPressed)
{
    BuiltinReader<1> a(argc, args);
    SetFlag(result, IO_CheckMouseButton(MouseMarks(1), a.OptI(0, 0)));
}
BUILTIN(F_MouseCheckButtonReleased)
{
    BuiltinReader<1> a(argc, args);
    SetFlag(result, IO_CheckMouseButton(MouseMarks(2), a.Passed(0) ? a.IRounded(0) : 0));
}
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
