// Gamepads as start-up and the event pump use them: the SDL devices behind
// the pad table, the gamepad built-in family and the connection events.
#pragma once

void GamepadBridge_Install();
/// Starts the devices and builds the pad table (part of window creation).
void GamepadBridge_Start();
