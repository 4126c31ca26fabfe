// The platform side of input: window events into the input state, the SDL
// event pump and synthetic keys, SDL controllers and joysticks behind the
// pad table, and the virtual buttons' drawing.
#pragma once

struct WindowHooks;

/// Points the key, character, mouse and device-change hooks of the window at
/// the input state's handlers.
void PlatformInput_SetWindowHooks(WindowHooks* hooks);
/// Starts the SDL devices and builds the pad table (part of window creation).
void PlatformInput_StartGamepads();
/// Installs the input platform hooks, the cursor reader and the virtual
/// buttons' drawing.
void PlatformInput_Install();
