// The gamepad_* built-ins over the pad table.
#include "input/builtins/input_builtins.h"
#include "input/gamepad.h"
#include "input/gamepad_backend.h"
#include "input/input_backend.h"
#include "core/console.h"
#include "script/builtin_args.h"
#include "script/error_report.h"
#include "script/function_registry.h"

namespace {

// Gives scripts access to the pad table. Most calls go through Pad, which asks for gamepad input
// to be in use, may print the missing-support note and looks up the slot of argument 0. When there
// is no such pad, the number queries leave result as it was handed in, the description becomes
// empty text and the setters change nothing. Button and axis numbers are mapped for the slot
// before the pad is asked.
bool s_warned = false;

// The once-per-run note that controller slots have no back end.
void WarnUnsupported()
{
    // With a back end present this returns without setting s_warned, so the note can still appear
    // later in the run if the back end is gone by then.
    if (s_warned || Gamepad_BackendAvailable())
        return;
    s_warned = true;
    DebugConsole->Output("!!!!! xinput1_3.dll not found. Gamepad support disabled\n");
}

// The pad of argument 0 (after the warning for reading built-ins), or null.
CGamepad* Pad(int argc, RValue* args, bool warn)
{
    BuiltinReader<1> a(argc, args);
    // Comes before the warning and the lookup, so both see the state after gamepad input was asked
    // for.
    Input_UseGamepads();
    if (warn)
        WarnUnsupported();
    // A missing argument is looked up as slot -1.
    return Gamepad_Get(a.OptI(0, -1));
}

// Writes the number alone and leaves the other fields of result as the caller set them.
void SetFlag(RValue* result, bool on) { result->val = on ? 1.0 : 0.0; }

}  // namespace

BUILTIN(F_GamepadIsSupported)
{
    Input_UseGamepads();
    SetFlag(result, Gamepad_BackendAvailable());
}

BUILTIN(F_GamepadGetDeviceCount)
{
    Input_UseGamepads();
    // This is the size of the whole table, not a count of connected pads.
    result->val = static_cast<double>(Gamepad_Table().size());
}

BUILTIN(F_GamepadIsConnected)
{
    if (CGamepad* pad = Pad(argc, args, true))
        SetFlag(result, pad->IsConnected());
}

BUILTIN(F_GamepadGetDescription)
{
    CGamepad* pad = Pad(argc, args, true);
    RValue_SetString(result, pad != nullptr ? pad->GetDescription() : "");
}

BUILTIN(F_GamepadGetButtonThreshold)
{
    if (CGamepad* pad = Pad(argc, args, true))
        result->val = pad->threshold;
}

namespace {

// Stores argument 1 in a pad's field when it lies in 0..1; otherwise shows
// the error and keeps the old value.
void SetUnitField(float CGamepad::*field, const char* error, int argc, RValue* args)
{
    BuiltinReader<2> a(argc, args);
    CGamepad* pad = Pad(argc, args, true);
    double v = a.OptR(1, 0.0);
    // Without a pad the value is not judged, so a bad number for an unknown slot shows no range
    // error.
    if (pad == nullptr)
        return;
    // Both ends are allowed: 0.0 and 1.0 are stored, 1.5 shows the error. A missing value counts
    // as 0.0.
    if (v < 0.0 || v > 1.0) {
        Error_Report(error, false);
        return;
    }
    pad->*field = static_cast<float>(v);
}

}  // namespace

BUILTIN(F_GamepadSetButtonThreshold)
{
    // The field is passed as a member pointer, so threshold and dead zone share one range test.
    SetUnitField(&CGamepad::threshold, "Button threshold is outside the accepted range", argc, args);
}

BUILTIN(F_GamepadGetAxisDeadzone)
{
    if (CGamepad* pad = Pad(argc, args, true))
        result->val = pad->deadZone;
}

BUILTIN(F_GamepadSetAxisDeadzone)
{
    SetUnitField(&CGamepad::deadZone, "Axis dead zone is outside the accepted range", argc, args);
}

BUILTIN(F_GamepadButtonCount)
{
    if (CGamepad* pad = Pad(argc, args, true))
        result->val = pad->GetButtonCount();
}

BUILTIN(F_GamepadAxisCount)
{
    if (CGamepad* pad = Pad(argc, args, true))
        result->val = pad->GetAxisCount();
}

namespace {

// The test is a template argument, so down, pressed and released share the same argument reading
// and mapping.
template <bool (CGamepad::*Test)(int32_t) const>
void ButtonTest(RValue* result, int argc, RValue* args)
{
    BuiltinReader<2> a(argc, args);
    int32_t slot = a.OptI(0, -1);
    // The mapping needs the slot as well as the button, and runs only once a pad was found. A
    // missing button is mapped as -1.
    if (CGamepad* pad = Pad(argc, args, true))
        SetFlag(result, (pad->*Test)(Gamepad_MapButton(slot, a.OptI(1, -1))));
}

}  // namespace

BUILTIN(F_GamepadButtonCheck) { ButtonTest<&CGamepad::ButtonCheck>(result, argc, args); }
BUILTIN(F_GamepadButtonCheckPressed) { ButtonTest<&CGamepad::ButtonPressed>(result, argc, args); }
BUILTIN(F_GamepadButtonCheckReleased) { ButtonTest<&CGamepad::ButtonReleased>(result, argc, args); }

BUILTIN(F_GamepadButtonValue)
{
    BuiltinReader<2> a(argc, args);
    int32_t slot = a.OptI(0, -1);
    if (CGamepad* pad = Pad(argc, args, true))
        result->val = pad->ButtonValue(Gamepad_MapButton(slot, a.OptI(1, -1)));
}

BUILTIN(F_GamepadAxisValue)
{
    BuiltinReader<2> a(argc, args);
    int32_t slot = a.OptI(0, -1);
    // Axes have their own mapping function; a button mapping must not be used here.
    if (CGamepad* pad = Pad(argc, args, true))
        result->val = pad->AxisValue(Gamepad_MapAxis(slot, a.OptI(1, -1)));
}

BUILTIN(F_GamepadSetVibration)
{
    BuiltinReader<3> a(argc, args);
    // A strength left out counts as 0.0.
    if (CGamepad* pad = Pad(argc, args, true))
        pad->SetVibration(static_cast<float>(a.OptR(1, 0.0)), static_cast<float>(a.OptR(2, 0.0)));
}

BUILTIN(F_GamepadSetColour)
{
    BuiltinReader<2> a(argc, args);
    CGamepad* pad = Pad(argc, args, true);
    uint32_t bgr = static_cast<uint32_t>(a.OptI(1, -1));
    // Swaps the outer two bytes and sets bit 24: 0x112233 becomes 0x01332211. A missing colour is
    // read as -1 and gives 0x01FFFFFF.
    uint32_t rgb = 0x01000000u | ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
    // Printed even when the slot has no pad.
    DebugConsole->Output("setting pad color to 0x%x\n", rgb);
    if (pad != nullptr)
        pad->SetColour(static_cast<int32_t>(rgb));
}

namespace {

// Both spellings of the colour call lead to one handler.
const BuiltinRegistration kGamepadFunctions[] = {
    {"gamepad_is_supported", F_GamepadIsSupported, 0, 1},
    {"gamepad_get_device_count", F_GamepadGetDeviceCount, 0, 1},
    {"gamepad_is_connected", F_GamepadIsConnected, 1, 1},
    {"gamepad_get_description", F_GamepadGetDescription, 1, 1},
    {"gamepad_get_button_threshold", F_GamepadGetButtonThreshold, 1, 1},
    {"gamepad_set_button_threshold", F_GamepadSetButtonThreshold, 2, 1},
    {"gamepad_get_axis_deadzone", F_GamepadGetAxisDeadzone, 1, 1},
    {"gamepad_set_axis_deadzone", F_GamepadSetAxisDeadzone, 2, 1},
    {"gamepad_button_count", F_GamepadButtonCount, 1, 1},
    {"gamepad_button_check", F_GamepadButtonCheck, 2, 1},
    {"gamepad_button_check_pressed", F_GamepadButtonCheckPressed, 2, 1},
    {"gamepad_button_check_released", F_GamepadButtonCheckReleased, 2, 1},
    {"gamepad_button_value", F_GamepadButtonValue, 2, 1},
    {"gamepad_axis_count", F_GamepadAxisCount, 1, 1},
    {"gamepad_axis_value", F_GamepadAxisValue, 2, 1},
    {"gamepad_set_vibration", F_GamepadSetVibration, 3, 1},
    {"gamepad_set_color", F_GamepadSetColour, 2, 1},
    {"gamepad_set_colour", F_GamepadSetColour, 2, 1},
};

}  // namespace

void Input_RegisterGamepadFunctions() { Function_AddTable(kGamepadFunctions); }
