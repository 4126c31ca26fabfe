// Watches from the debugger (command 10): each record's code is patched
// with the game's variable and function numbers, checked by the bytecode
// verifier and run with an instruction budget and errors trapped.
#pragma once

#include "debug/debug_commands.h"
#include "debug/debug_wire.h"

/// Instructions a watch may run before it answers "Unable to evaluate".
constexpr int64_t DEBUG_WATCH_BUDGET = 1000000;

/// Reads the watch records and appends u32 n, then (id, value) per watch.
DebugReadResult Debug_Watches(DebugReader& args, DebugWriter& out);
/// Frees the instance watches run for while no code runs.
void Debug_FreeWatchInstance();
