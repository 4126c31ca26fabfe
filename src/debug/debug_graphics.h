// The graphics blocks of the stopped state: the render states with the
// draw colour, alpha and 3D mode, and the surface list.
#pragma once

#include "debug/debug_wire.h"

/// u32 35, render states 1 to 32, draw colour, draw alpha (0..255), 3D
/// mode; u32 0 when `on` is false.
void VMDebug_WriteStatus(DebugWriter& out, bool on);
/// s32 surface count, then the application surface id and each surface id;
/// u32 0 when `on` is false.
void Debug_WriteSurfaces(DebugWriter& out, bool on);
