// The input module as start-up, the window pump and the frame step use it:
// its steps, its built-in family and variables, the window event handlers
// and the keyboard and mouse event phases.
#pragma once

#include "script/module.h"

struct WindowHooks;

/// Keyboard, mouse, record and playback, and virtual-button steps.
extern const KinetModule g_InputModule;
/// Points the key, character, mouse and device-change hooks of the window at
/// the input module's handlers.
void InputBridge_SetWindowHooks(WindowHooks* hooks);
