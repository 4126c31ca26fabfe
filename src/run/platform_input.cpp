// The window's key, character, mouse and device events routed to the input
// state. The input devices and the host services themselves are rows of the
// platform back end.
#include "run/platform_input.h"

#include "input/gamepad_backend.h"
#include "input/input_state.h"
#include "input/window_input.h"

WindowHooks PlatformInput_WindowRow()
{
    WindowHooks hooks;
    hooks.keyDown = IO_OnWindowKeyDown;
    hooks.keyUp = IO_OnWindowKeyUp;
    hooks.character = IO_OnWindowCharacter;
    hooks.mouseMove = IO_OnMouseMove;
    hooks.mouseDown = IO_OnMouseDown;
    hooks.mouseUp = IO_OnMouseUp;
    hooks.wheel = IO_OnWindowWheel;
    hooks.deviceChange = Gamepad_DeviceChange;
    return hooks;
}
