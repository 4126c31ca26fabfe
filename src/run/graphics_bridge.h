// Connects start-up and the main loop to the renderer and the main window:
// window and device steps, the frame cycle of each tick, the message pump,
// the texture pages and the drawing built-ins.
#pragma once

#include "script/module.h"

/// The window, graphics, texture-page and frame steps.
extern const KinetModule g_GraphicsModule;

/// The desktop back end's window step: the game window from the header, its
/// events routed to the display state. A failure is logged, not fatal.
bool Graphics_CreateWindow();
/// The desktop back end's device on that window; false without either.
bool Graphics_StartDevice();
