// Input and gamepads as modules: their start-up and shutdown steps, built-in
// families and variables, the input update phase and the virtual-button
// pass of the tick. The platform's devices come from the platform back
// end's input row.
#pragma once

#include "script/module.h"

extern const KinetModule g_InputModule;
extern const KinetModule g_GamepadModule;
