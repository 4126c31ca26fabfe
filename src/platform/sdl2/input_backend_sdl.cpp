// The platform's input row over SDL: events, keyboard state, cursor, controllers.
#include "platform/sdl2/input_backend_sdl.h"

#include <cstdio>

#include "input/input_backend.h"
#include "platform/sdl2/gamepad_sdl.h"
#include "platform/sdl2/input_sdl.h"

namespace {

// Copies the SDL layer's record into the input layer's own state. On failure it returns before
// touching the caller's state.
bool ReadJoystick(int32_t which, LegacyJoystickState* out)
{
    LegacyJoystickRecord r{};
    if (!GamepadSDL_ReadLegacyJoystick(which, &r))
        return false;
    // The name is copied because SDL's string lives only as long as the open joystick. A long name
    // is cut to fit and still terminated; a missing one becomes empty.
    snprintf(out->name, sizeof out->name, "%s", r.name != nullptr ? r.name : "");
    out->axes = r.axes;
    out->buttons = r.buttons;
    out->hasPov = r.hats > 0;
    out->buttonMask = r.buttonMask;
    for (int i = 0; i < 6; ++i)
        out->position[i] = r.position[i];
    out->pov = r.pov;
    return true;
}

const InputBackend kSdlInput = {
    .name = "sdl2",
    .start = InputSDL_Init,
    .pushKey = InputSDL_PushKey,
    .keyDirect = InputSDL_KeyDirect,
    .numLock = InputSDL_NumLock,
    .setNumLock = InputSDL_SetNumLock,
    .cursorPosition = InputSDL_CursorPosition,
    .readJoystick = ReadJoystick,
    .startGamepads = GamepadSDL_Init,
    .gamepads =
        {
            .scanControllers = GamepadSDL_ScanControllers,
            .readController = GamepadSDL_ReadController,
            .rumbleController = GamepadSDL_RumbleController,
            .controllerName = GamepadSDL_ControllerName,
            .listJoysticks = GamepadSDL_ListJoysticks,
            .readJoystick = GamepadSDL_ReadJoystick,
            .joystickName = GamepadSDL_JoystickName,
            .close = GamepadSDL_Shutdown,
        },
};

// The same devices, started when the game first uses them.
const InputBackend kSdlInputOnFirstUse = [] {
    // Copying the row above means both rows share the same functions and differ only in this flag,
    // so an entry added there reaches this one too.
    InputBackend row = kSdlInput;
    row.startOnFirstUse = true;
    return row;
}();

}  // namespace

// Both rows are static objects that last for the whole run, so callers do not free them.
const InputBackend* InputSDL_Backend() { return &kSdlInput; }
const InputBackend* InputSDL_BackendOnFirstUse() { return &kSdlInputOnFirstUse; }
