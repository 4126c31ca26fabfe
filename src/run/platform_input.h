// Window events into the input state.
#pragma once

#include "platform/sdl2/window_sdl.h"

/// The window's events row with its key, character, mouse and device-change
/// hooks pointed at the input state's handlers (the rest at the null row).
WindowHooks PlatformInput_WindowRow();
