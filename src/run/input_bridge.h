// The input module as start-up, the window pump and the frame step use it:
// its steps, its built-in family, the window event handlers and the keyboard
// and mouse event phases.
#pragma once

struct WindowHooks;

void InputBridge_Install();
/// Points the key, character and mouse hooks of the window at the input
/// module's handlers.
void InputBridge_SetWindowHooks(WindowHooks* hooks);
