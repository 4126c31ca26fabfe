// The keyboard, mouse and joystick event phases of the frame step.
#pragma once

void HandleKeyboard();
/// The rows that fire on every instance.
void HandleMouse();
/// Joystick direction and button rows for joysticks 1 and 2.
void HandleJoystick();
