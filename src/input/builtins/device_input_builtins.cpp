// device_mouse_* over the frame-side mouse state: buttons by device, the
// pointer in the room (through the views), in window pixels and in the GUI
// layer (the room and GUI mappings come from room drawing).
#include "input/builtins/device_input_builtins.h"

#include <cmath>

#include "core/rvalue.h"
#include "input/builtins/input_builtins.h"
#include "input/input_state.h"
#include "input/mouse_mapping.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"

namespace {

// Answers script queries about the mouse devices from the frame's input state. Script numbers pass
// through Rounded, which gives -1 for NaN or a value outside the 32-bit range; as a device number,
// -1 is refused by ValidDevice. Button queries then go to CheckButton and window positions to
// RawPosition, whose result the GUI queries convert further, while room positions come straight
// from IO_DeviceRoomPosition.
int32_t Rounded(double d) { return d >= -2147483648.0 && d <= 2147483647.0 ? static_cast<int32_t>(std::nearbyint(d)) : -1; }

// Has to hold before a device number is used as an index into the frame's mouse array.
bool ValidDevice(int32_t device) { return device >= 0 && device < IO_MOUSE_DEVICES; }

// The check of one mark array (0 down, 1 pressed, 2 released) of a device.
void CheckButton(RValue* result, int argc, RValue* args, int which)
{
    BuiltinReader<2> a(argc, args);
    int32_t device = Rounded(a.R(0)), button = Rounded(a.R(1));
    // An unknown device reports "not pressed" and raises no error.
    bool on = false;
    if (ValidDevice(device)) {
        const MouseDeviceState& m = IO_Frame().mouse[device];
        // The mark array is picked here, so the three button built-ins differ only in the number
        // they pass.
        on = IO_CheckMouseButton(which == 0 ? m.down : which == 1 ? m.pressed : m.released, button);
    }
    *result = RValue_Real(on ? 1 : 0);
}

// The device's latched pointer in window client pixels; false outside 0..9.
bool RawPosition(int argc, RValue* args, int32_t* x, int32_t* y)
{
    BuiltinReader<1> a(argc, args);
    int32_t device = Rounded(a.R(0));
    *x = *y = 0;
    // Both outputs are already 0 at this point, which lets callers ignore the returned flag.
    if (!ValidDevice(device))
        return false;
    IO_DeviceWindowPosition(device, x, y);
    return true;
}

BUILTIN(F_DeviceMouseCheckButton) { CheckButton(result, argc, args, 0); }
BUILTIN(F_DeviceMouseCheckButtonPressed) { CheckButton(result, argc, args, 1); }
BUILTIN(F_DeviceMouseCheckButtonReleased) { CheckButton(result, argc, args, 2); }

BUILTIN(F_DeviceMouseX)
{
    int x = 0, y = 0;
    // The device number is not tested here, unlike in RawPosition; x and y start at 0 in case the
    // call leaves them unset.
    IO_DeviceRoomPosition(Rounded(BuiltinReader<1>(argc, args).R(0)), &x, &y);
    *result = RValue_Real(x);
}

BUILTIN(F_DeviceMouseY)
{
    int x = 0, y = 0;
    IO_DeviceRoomPosition(Rounded(BuiltinReader<1>(argc, args).R(0)), &x, &y);
    *result = RValue_Real(y);
}

BUILTIN(F_DeviceMouseRawX)
{
    int32_t x, y;
    // The flag can be dropped because RawPosition sets x and y in either case.
    RawPosition(argc, args, &x, &y);
    *result = RValue_Real(x);
}

BUILTIN(F_DeviceMouseRawY)
{
    int32_t x, y;
    RawPosition(argc, args, &x, &y);
    *result = RValue_Real(y);
}

BUILTIN(F_DeviceMouseXToGui)
{
    int32_t x, y, gx = 0, gy = 0;
    // The mapping takes both window coordinates even though one result is returned. For an unknown
    // device it is skipped and the answer stays 0.
    if (RawPosition(argc, args, &x, &y))
        IO_WindowToGui(x, y, &gx, &gy);
    *result = RValue_Real(gx);
}

BUILTIN(F_DeviceMouseYToGui)
{
    int32_t x, y, gx = 0, gy = 0;
    if (RawPosition(argc, args, &x, &y))
        IO_WindowToGui(x, y, &gx, &gy);
    *result = RValue_Real(gy);
}

// No tilt sensor and no on-screen keypad here.
BUILTIN(F_DeviceZero) { *result = RValue_Real(0); }

// Two names in a pair lead to the same handler, so a change to it shows under both. The two GUI
// rows have one name each, and the tilt and keypad rows share F_DeviceZero.
const BuiltinRegistration kDeviceInputFunctions[] = {
    {"Quova_MouseCheckButton", F_DeviceMouseCheckButton, 2, 0},
    {"device_mouse_check_button", F_DeviceMouseCheckButton, 2, 0},
    {"Quova_MouseCheckButtonPressed", F_DeviceMouseCheckButtonPressed, 2, 0},
    {"device_mouse_check_button_pressed", F_DeviceMouseCheckButtonPressed, 2, 0},
    {"Quova_MouseCheckButtonReleased", F_DeviceMouseCheckButtonReleased, 2, 0},
    {"device_mouse_check_button_released", F_DeviceMouseCheckButtonReleased, 2, 0},
    {"Quova_MouseX", F_DeviceMouseX, 1, 0},
    {"device_mouse_x", F_DeviceMouseX, 1, 0},
    {"Quova_MouseY", F_DeviceMouseY, 1, 0},
    {"device_mouse_y", F_DeviceMouseY, 1, 0},
    {"Quova_MouseXRaw", F_DeviceMouseRawX, 1, 0},
    {"device_mouse_raw_x", F_DeviceMouseRawX, 1, 0},
    {"Quova_MouseYRaw", F_DeviceMouseRawY, 1, 0},
    {"device_mouse_raw_y", F_DeviceMouseRawY, 1, 0},
    {"Quova_GetTiltX", F_DeviceZero, 0, 0},
    {"device_get_tilt_x", F_DeviceZero, 0, 0},
    {"Quova_GetTiltY", F_DeviceZero, 0, 0},
    {"device_get_tilt_y", F_DeviceZero, 0, 0},
    {"Quova_GetTiltZ", F_DeviceZero, 0, 0},
    {"device_get_tilt_z", F_DeviceZero, 0, 0},
    {"Quova_IsKeypadOpen", F_DeviceZero, 0, 0},
    {"device_is_keypad_open", F_DeviceZero, 0, 0},
    {"device_mouse_x_to_gui", F_DeviceMouseXToGui, 1, 0},
    {"device_mouse_y_to_gui", F_DeviceMouseYToGui, 1, 0},
};

}  // namespace

void DeviceInput_RegisterFunctions() { Function_AddTable(kDeviceInputFunctions); }
