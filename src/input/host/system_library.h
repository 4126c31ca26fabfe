// Whether the system's library search would find a library named without a
// folder, answered without loading it (loading runs its constructors).
#pragma once

/// True when `name` (no folder in it) is a library the dynamic loader finds:
/// already loaded, in a folder of its search path, or in its cache.
bool SystemLibrary_Exists(const char* name);
