// Command 18: pixels of texture pages and surfaces read back for the
// debugger.
#pragma once

#include "debug/debug_commands.h"
#include "debug/debug_wire.h"

/// Largest image (in pixels) sent; a bigger one answers -1.
constexpr int64_t DEBUG_IMAGE_MAX_PIXELS = 4096 * 4096;

DebugReadResult Debug_Images(DebugReader& args, DebugWriter& out);
