// The keyboard and mouse built-in variables over the frame-side input.
#pragma once

/// Gives the registered mouse_* and keyboard_* variables their accessors.
void Input_InstallVariables();
