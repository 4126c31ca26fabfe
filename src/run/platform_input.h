// Window events into the input state.
#pragma once

struct WindowHooks;

/// Points the key, character, mouse and device-change hooks of the window at
/// the input state's handlers.
void PlatformInput_SetWindowHooks(WindowHooks* hooks);
