// Connects start-up and the main loop to the renderer and the main window:
// window and device steps, the frame cycle of each tick, the message pump,
// the texture pages and the drawing built-ins.
#pragma once

#include "script/module.h"

/// The window, graphics, texture-page and frame steps.
extern const KinetModule g_GraphicsModule;
