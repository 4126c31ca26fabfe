// Window events into the input state and the virtual buttons' drawing.
#pragma once

struct WindowHooks;

/// Points the key, character, mouse and device-change hooks of the window at
/// the input state's handlers.
void PlatformInput_SetWindowHooks(WindowHooks* hooks);
/// Installs the virtual buttons' drawing.
void PlatformInput_Install();
