// The keyboard, mouse and joystick event phases of the frame step.
#pragma once

void HandleKeyboard();
/// The mouse rows: those of the instances under the mouse, those that fire
/// on every instance, and mouse enter and leave.
void HandleMouse();
/// Joystick direction and button rows for joysticks 1 and 2.
void HandleJoystick();
