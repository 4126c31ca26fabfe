// The main window: its creation and destruction, the device started on it,
// the message pump and the platform's input devices.
#pragma once

#include "script/module.h"

/// The window, device start-up and message pump steps.
extern const KinetModule g_WindowModule;

/// The desktop back end's window step: the game window from the header, its
/// events routed to the display state. A failure is logged, not fatal.
bool Graphics_CreateWindow();
/// The desktop back end's device on that window; false without either.
bool Graphics_StartDevice();
/// The headless back end's window step: a virtual window of the header's
/// size that an off-screen device draws for.
bool Graphics_CreateOffscreenWindow();
/// The headless back end's off-screen device; where no GL context can be
/// made at all, says so once on standard error and goes on without one.
bool Graphics_StartOffscreenDevice();
