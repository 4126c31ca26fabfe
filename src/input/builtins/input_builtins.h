// The keyboard, mouse and joystick built-ins of the interaction family.
#pragma once

#include "core/rvalue.h"
#include "script/function_registry.h"

class CInstance;

/// Registers the keyboard and mouse rows up to the wheel built-ins.
void Input_RegisterKeyboardMouseFunctions();
/// Registers the joystick rows.
void Input_RegisterJoystickFunctions();
/// Registers the clearing, waiting and no-effect rows that end the family.
void Input_RegisterGeneralFunctions();

/// Key 0 none down, 1 any down, 2..255 that key, over one mark array.
bool IO_KeyboardCheck(const uint8_t* marks, int32_t key);
/// Button 0 none, -1 any, 1..3 that button, over device 0's marks.
bool IO_CheckMouseButton(const uint8_t* marks, int32_t button);
/// Registers the 18 gamepad built-ins (the gamepad family).
void Input_RegisterGamepadFunctions();

struct LegacyJoystickState;
/// The numeric-keypad key laid out like the stick (97..105); 101, the
/// centre, for a joystick that could not be read (null).
int32_t Joystick_Direction(const LegacyJoystickState* state);
