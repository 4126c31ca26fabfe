// The keyboard, mouse and joystick event phases: rows fired from the
// frame-side input state on every instance whose object has them.
#include "world/input_events.h"

#include "input/input_state.h"
#include "input/input_platform.h"
#include "run/base/command_line.h"
#include "world/event.h"
#include "world/frame_events.h"
#include "world/object_event_lists.h"

void HandleKeyboard()
{
    const InputState& f = IO_Frame();
    bool anyHeld = false, anyPressed = false, anyReleased = false;
    for (int32_t k = 8; k < IO_KEY_COUNT; ++k) {
        bool pressed = f.keyPressed[k] != 0;
        if (f.keyDown[k] != 0 || pressed) {
            anyHeld = true;
            Dispatch_Row(EVENT_KEYBOARD, k);
        }
        if (pressed) {
            anyPressed = true;
            Dispatch_Row(EVENT_KEYPRESS, k);
        }
        if (f.keyReleased[k] != 0) {
            anyReleased = true;
            Dispatch_Row(EVENT_KEYRELEASE, k);
        }
    }
    Dispatch_Row(EVENT_KEYBOARD, anyHeld ? 1 : 0);
    Dispatch_Row(EVENT_KEYPRESS, anyPressed ? 1 : 0);
    Dispatch_Row(EVENT_KEYRELEASE, anyReleased ? 1 : 0);
}

// The rows that fire on every instance; the rows of the instance under the
// mouse need the instance collision test, which this build does not have.
void HandleMouse()
{
    for (int32_t b = 1; b <= IO_MOUSE_BUTTONS; ++b)
        if (IO_MouseDown(b, 0) || IO_MousePressed(b, 0))
            Dispatch_Row(EVENT_MOUSE, 49 + b);
    for (int32_t b = 1; b <= IO_MOUSE_BUTTONS; ++b)
        if (IO_MousePressed(b, 0)) {
            Dispatch_Row(EVENT_MOUSE, 12);
            Dispatch_Row(EVENT_MOUSE, b + 52);
        }
    for (int32_t b = 1; b <= IO_MOUSE_BUTTONS; ++b)
        if (IO_MouseReleased(b, 0)) {
            Dispatch_Row(EVENT_MOUSE, 13);
            Dispatch_Row(EVENT_MOUSE, b + 55);
        }
    if (IO_MouseWheelUp(0))
        Dispatch_Row(EVENT_MOUSE, 60);
    if (IO_MouseWheelDown(0))
        Dispatch_Row(EVENT_MOUSE, 61);
}

// Joystick events, for objects that have any: the stick's direction and
// buttons 1..8 of joysticks 1 and 2 as mouse rows 16..43.
void HandleJoystick()
{
    static int used = -1;
    if (CommandLine_Options().noDirectInput)
        return;
    if (used < 0) {
        int32_t count = 0;
        for (int32_t row : {16, 17, 18, 19, 31, 32, 33, 34})
            count += ObjectLists_Row(EVENT_MOUSE, row).count;
        for (int32_t k = 1; k <= 8; ++k)
            count += ObjectLists_Row(EVENT_MOUSE, 20 + k).count + ObjectLists_Row(EVENT_MOUSE, 35 + k).count;
        used = count > 0 ? 1 : 0;
    }
    if (used == 0)
        return;
    for (int32_t which = 0; which < 2; ++which) {
        LegacyJoystickState s;
        if (!Input_ReadJoystick(which, &s))
            continue;
        int32_t base = which == 0 ? 16 : 31;
        if (s.position[0] < 20000)
            Dispatch_Row(EVENT_MOUSE, base);
        if (s.position[0] > 44000)
            Dispatch_Row(EVENT_MOUSE, base + 1);
        if (s.position[1] < 20000)
            Dispatch_Row(EVENT_MOUSE, base + 2);
        if (s.position[1] > 44000)
            Dispatch_Row(EVENT_MOUSE, base + 3);
        for (int32_t k = 1; k <= 8; ++k)
            if ((s.buttonMask >> (k - 1)) & 1u)
                Dispatch_Row(EVENT_MOUSE, base + 4 + k);
    }
}
