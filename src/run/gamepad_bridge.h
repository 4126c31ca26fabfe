// Gamepads as start-up and the event pump use them: the SDL devices behind
// the pad table, the gamepad built-in family, the legacy joysticks and the
// connection events.
#pragma once

#include "script/module.h"

extern const KinetModule g_GamepadModule;
/// Starts the devices and builds the pad table (part of window creation).
void GamepadBridge_Start();
