// The script call stack that the "-memlog" allocation log records with each
// allocation made while code runs.
#pragma once

#include <cstdint>

#include "core/alloc_log.h"

/// The running code and each frame calling it, innermost first, with the
/// source line of its position (-1 without a line table); at most `max`.
/// None while no code runs.
int32_t VM_AllocCallStack(MemLogFrame* frames, int32_t max);
