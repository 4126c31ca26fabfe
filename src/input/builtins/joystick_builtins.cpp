// The older joystick built-ins. This platform has no multimedia joystick
// interface, so every joystick reads as absent and gives the neutral results.
#include "input/builtins/input_builtins.h"
#include "script/function_registry.h"

INPUT_BUILTIN(F_JoystickExists) {}
INPUT_BUILTIN(F_JoystickDirection) { result->val = 101; }  // numeric-keypad centre
INPUT_BUILTIN(F_JoystickName) { RValue_SetString(result, ""); }
INPUT_BUILTIN(F_JoystickZero) {}
INPUT_BUILTIN(F_JoystickPov) { result->val = -1; }  // centred

namespace {

const BuiltinRegistration kJoystickFunctions[] = {
    {"joystick_exists", F_JoystickExists, 1, 0},
    {"joystick_direction", F_JoystickDirection, 1, 0},
    {"joystick_name", F_JoystickName, 1, 0},
    {"joystick_axes", F_JoystickZero, 1, 0},
    {"joystick_buttons", F_JoystickZero, 1, 0},
    {"joystick_has_pov", F_JoystickZero, 1, 0},
    {"joystick_check_button", F_JoystickZero, 2, 0},
    {"joystick_xpos", F_JoystickZero, 1, 0},
    {"joystick_ypos", F_JoystickZero, 1, 0},
    {"joystick_zpos", F_JoystickZero, 1, 0},
    {"joystick_rpos", F_JoystickZero, 1, 0},
    {"joystick_upos", F_JoystickZero, 1, 0},
    {"joystick_vpos", F_JoystickZero, 1, 0},
    {"joystick_pov", F_JoystickPov, 1, 0},
};

}  // namespace

void Input_RegisterJoystickFunctions() { Function_AddTable(kJoystickFunctions); }
