// The renderer as a module: its start-up and shutdown steps, the frame
// cycle of each tick, the texture pages and the drawing built-ins.
#pragma once

#include "script/module.h"

extern const KinetModule g_GraphicsModule;
