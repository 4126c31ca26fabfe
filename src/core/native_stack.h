// Room left on the calling thread's native stack, so that code which may
// nest without bound (script runs started from built-ins) can stop before
// the stack runs out instead of crashing.
#pragma once

#include <cstddef>

/// Bytes of native stack left below the caller's frame on this thread. The
/// thread's stack bounds are read once per thread.
size_t NativeStack_Room();
