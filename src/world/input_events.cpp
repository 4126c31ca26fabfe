// The keyboard, mouse and joystick event phases: rows fired from the
// frame-side input state on the instances of the objects that have them.
#include "world/input_events.h"

#include "input/input_state.h"
#include "input/input_backend.h"
#include "input/mouse_mapping.h"
#include "base/command_line.h"
#include "world/event.h"
#include "world/event_dispatch.h"
#include "world/frame_events.h"
#include "world/instance.h"
#include "world/instance_registry.h"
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

namespace {

// The mouse in room coordinates, read once per mouse phase.
float s_mouseX = 0, s_mouseY = 0;

bool UnderMouse(CInstance* instance) { return instance->CollisionPoint(s_mouseX, s_mouseY, true); }

// A row fired only on the instances the mouse lies on (precise test).
void Dispatch_MouseInstanceRow(int32_t row)
{
    Dispatch_ForRow(EVENT_MOUSE, row, EventPass_Begin(), [row](CInstance* instance) {
        if (UnderMouse(instance))
            PerformInstanceEvent(instance, instance, EVENT_MOUSE, row);
    });
}

// Updates the over / not-over state of every instance with an enter or
// leave handler (bits 0-1 the state, 1 over and 2 not over; bits 2-3 the
// bits that changed since the last phase), then fires the enter and leave
// rows on the instances whose state just changed.
void Dispatch_MouseEnterLeave()
{
    uint64_t pass = EventPass_Begin();
    auto update = [pass](CInstance* instance) {
        // The stamp keeps an instance whose object is in both rows to one update.
        if (instance->i_serial >= pass)
            return;
        instance->i_serial = pass;
        int32_t now = UnderMouse(instance) ? 1 : 2;
        instance->i_mouseover = ((now ^ (instance->i_mouseover & 3)) << 2) | now;
    };
    Dispatch_ForRow(EVENT_MOUSE, 10, pass, update);
    Dispatch_ForRow(EVENT_MOUSE, 11, pass, update);
    Dispatch_ForRow(EVENT_MOUSE, 10, EventPass_Begin(), [](CInstance* instance) {
        if ((instance->i_mouseover & 5) == 5)
            PerformInstanceEvent(instance, instance, EVENT_MOUSE, 10);
    });
    Dispatch_ForRow(EVENT_MOUSE, 11, EventPass_Begin(), [](CInstance* instance) {
        if ((instance->i_mouseover & 10) == 10)
            PerformInstanceEvent(instance, instance, EVENT_MOUSE, 11);
    });
}

}  // namespace

void HandleMouse()
{
    int x = 0, y = 0;
    IO_MouseRoomPosition(&x, &y);
    s_mouseX = static_cast<float>(x);
    s_mouseY = static_cast<float>(y);
    bool anyHeld = false;
    for (int32_t b = 1; b <= IO_MOUSE_BUTTONS; ++b)
        if (IO_MouseDown(b, 0) || IO_MousePressed(b, 0)) {
            anyHeld = true;
            Dispatch_MouseInstanceRow(b - 1);
            Dispatch_Row(EVENT_MOUSE, 49 + b);
        }
    if (!anyHeld)
        Dispatch_MouseInstanceRow(3);
    for (int32_t b = 1; b <= IO_MOUSE_BUTTONS; ++b)
        if (IO_MousePressed(b, 0)) {
            Dispatch_MouseInstanceRow(b + 3);
            Dispatch_Row(EVENT_MOUSE, 12);
            Dispatch_Row(EVENT_MOUSE, b + 52);
        }
    for (int32_t b = 1; b <= IO_MOUSE_BUTTONS; ++b)
        if (IO_MouseReleased(b, 0)) {
            Dispatch_MouseInstanceRow(b + 6);
            Dispatch_Row(EVENT_MOUSE, 13);
            Dispatch_Row(EVENT_MOUSE, b + 55);
        }
    Dispatch_MouseEnterLeave();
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
