// Window events into the input state, the virtual buttons' drawing and the
// host services over the window and the system.
#pragma once

struct WindowHooks;

/// Points the key, character, mouse and device-change hooks of the window at
/// the input state's handlers.
void PlatformInput_SetWindowHooks(WindowHooks* hooks);
/// Installs the virtual buttons' drawing and the host services' hooks.
void PlatformInput_Install();
