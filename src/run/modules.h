// The fixed list of subsystem modules that start-up walks, in start-up order.
#pragma once

#include <cstddef>

#include "script/module.h"

/// The modules in the order their hooks, steps and readers are installed.
const KinetModule* const* Modules_List(size_t* count);
/// Installs every module once (later calls return the first result): hooks
/// first, then steps and chunk readers; the Variable_Init step fills the
/// built-in variable registry and installs every module's accessors. False, with a message naming the
/// step or tag on stderr, when two modules provide the same one.
bool Modules_Install();
/// The row of the module chunk tables for a tag ("SPRT"); null when no
/// module has a row for that chunk.
const ChunkRow* Modules_FindChunk(const char* tag);
