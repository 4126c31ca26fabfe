// The older joystick built-ins: two joysticks read through their capability
// and position records; an absent joystick gives the neutral results.
#include <cmath>

#include "input/builtins/input_builtins.h"
#include "input/input_backend.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"

namespace {

// Answers script queries about a joystick by taking a fresh snapshot of its state on each call and
// reducing it to one number or string. Nothing is kept between calls. The queries go through Read,
// which picks the device and tells whether it is there, and the snapshot is used only when that
// succeeds. The table at the end ties the script names to the functions.
constexpr int32_t DIRECTION_CENTRE = 101;

// Argument 0 names joystick 2 by the value 2; anything else is joystick 1.
bool Read(int argc, RValue* args, LegacyJoystickState* state)
{
    BuiltinReader<1> a(argc, args);
    int32_t which = argc > 0 && a.I(0) == 2 ? 1 : 0;
    return Input_ReadJoystick(which, state);
}

// Raw 0 gives -1, 32767 gives 0 and 65534 gives 1, so a raw 65535 lands just above 1.
double Position(uint32_t raw) { return static_cast<double>(raw) / 32767.0 - 1.0; }

template <int Axis>
void AxisPosition(RValue* result, int argc, RValue* args)
{
    LegacyJoystickState s;
    // An absent joystick leaves result as the caller set it, since val is written only after a
    // successful read.
    if (Read(argc, args, &s))
        result->val = Position(s.position[Axis]);
}

}  // namespace

// Splits each axis into three bands and adds a column number to a row offset, so results run from
// 97 to 105. Low y takes the offset 6, high y takes 0. A stick at 32767 on both axes gives 98 + 3
// = 101, the same as no joystick.
int32_t Joystick_Direction(const LegacyJoystickState* state)
{
    if (state == nullptr)
        return DIRECTION_CENTRE;
    uint32_t x = state->position[0], y = state->position[1];
    int32_t row = y <= 19999 ? 6 : y < 44001 ? 3 : 0;
    return (x < 20000 ? 97 : x < 44001 ? 98 : 99) + row;
}

BUILTIN(F_JoystickExists)
{
    LegacyJoystickState s;
    result->val = Read(argc, args, &s) ? 1.0 : 0.0;
}

BUILTIN(F_JoystickDirection)
{
    LegacyJoystickState s;
    result->val = Joystick_Direction(Read(argc, args, &s) ? &s : nullptr);
}

BUILTIN(F_JoystickName)
{
    LegacyJoystickState s;
    RValue_SetString(result, Read(argc, args, &s) ? s.name : "");
}

BUILTIN(F_JoystickAxes)
{
    LegacyJoystickState s;
    if (Read(argc, args, &s))
        result->val = s.axes;
}

BUILTIN(F_JoystickButtons)
{
    LegacyJoystickState s;
    if (Read(argc, args, &s))
        result->val = s.buttons;
}

BUILTIN(F_JoystickHasPov)
{
    LegacyJoystickState s;
    result->val = Read(argc, args, &s) && s.hasPov ? 1.0 : 0.0;
}

BUILTIN(F_JoystickCheckButton)
{
    BuiltinReader<2> a(argc, args);
    LegacyJoystickState s;
    double n = argc > 1 ? std::nearbyint(a.R(1)) : 0.0;
    // The range is tested on the rounded double before the cast, which keeps the shift below
    // within 0 to 31.
    if (n < 1.0 || n > 32.0 || !Read(argc, args, &s))
        return;
    // Button 1 is bit 0, so button 3 shifts the mask by 2.
    result->val = (s.buttonMask >> (static_cast<int>(n) - 1)) & 1u ? 1.0 : 0.0;
}

BUILTIN(F_JoystickXpos) { AxisPosition<0>(result, argc, args); }
BUILTIN(F_JoystickYpos) { AxisPosition<1>(result, argc, args); }
BUILTIN(F_JoystickZpos) { AxisPosition<2>(result, argc, args); }
BUILTIN(F_JoystickRpos) { AxisPosition<3>(result, argc, args); }
BUILTIN(F_JoystickUpos) { AxisPosition<4>(result, argc, args); }
BUILTIN(F_JoystickVpos) { AxisPosition<5>(result, argc, args); }

BUILTIN(F_JoystickPov)
{
    LegacyJoystickState s;
    // Readings are in hundredths of a degree: 9000 gives 90. An absent joystick takes 655.35,
    // which is over 360 and so ends as -1, just like a raw 65535.
    double degrees = Read(argc, args, &s) ? s.pov / 100.0 : 655.35;
    result->val = degrees > 360.0 ? -1.0 : degrees;
}

namespace {

const BuiltinRegistration kJoystickFunctions[] = {
    {"joystick_exists", F_JoystickExists, 1, 0},
    {"joystick_direction", F_JoystickDirection, 1, 0},
    {"joystick_name", F_JoystickName, 1, 0},
    {"joystick_axes", F_JoystickAxes, 1, 0},
    {"joystick_buttons", F_JoystickButtons, 1, 0},
    {"joystick_has_pov", F_JoystickHasPov, 1, 0},
    {"joystick_check_button", F_JoystickCheckButton, 2, 0},
    {"joystick_xpos", F_JoystickXpos, 1, 0},
    {"joystick_ypos", F_JoystickYpos, 1, 0},
    {"joystick_zpos", F_JoystickZpos, 1, 0},
    {"joystick_rpos", F_JoystickRpos, 1, 0},
    {"joystick_upos", F_JoystickUpos, 1, 0},
    {"joystick_vpos", F_JoystickVpos, 1, 0},
    {"joystick_pov", F_JoystickPov, 1, 0},
};

}  // namespace

void Input_RegisterJoystickFunctions() { Function_AddTable(kJoystickFunctions); }
