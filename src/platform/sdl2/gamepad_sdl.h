// Game controllers and joysticks over SDL: up to four controllers read as
// the controller slots hold them (a 16-bit button word's buttons, triggers
// and four stick axes) and every other joystick read as raw buttons, axes
// and hats.
#pragma once

#include <cstdint>

/// Starts SDL's controller and joystick support; false when SDL cannot.
bool GamepadSDL_Init();
void GamepadSDL_ScanControllers();
/// buttons: 16 values, axes: 4 values (up on the sticks is positive).
bool GamepadSDL_ReadController(int32_t index, float* buttons, float* axes);
void GamepadSDL_RumbleController(int32_t index, float left, float right);
const char* GamepadSDL_ControllerName(int32_t index);
/// Instance ids of attached joysticks that are not controllers.
int32_t GamepadSDL_ListJoysticks(int32_t* ids, int32_t max);
/// buttons: 128 values, axes: 40 values (hats on 32..39).
bool GamepadSDL_ReadJoystick(int32_t id, float* buttons, float* axes);
const char* GamepadSDL_JoystickName(int32_t id);
/// The first or second joystick of any kind, as the legacy joystick records
/// give it: positions 0..65535 (x, y, z, r, u, v), point of view in
/// hundredths of a degree (65535 centred). False when there is none.
struct LegacyJoystickRecord {
    const char* name;
    int32_t axes, buttons, hats;
    uint32_t buttonMask;
    uint32_t position[6];
    uint32_t pov;
};
bool GamepadSDL_ReadLegacyJoystick(int32_t which, LegacyJoystickRecord* out);
/// Closes every device this layer opened.
void GamepadSDL_Shutdown();
