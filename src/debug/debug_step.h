// Stepping from the debugger: the origin of a step (code, line, call depth)
// and the check the interpreter runs before each instruction while a step
// is under way.
#pragma once

#include "debug/debug_wire.h"

/// Command 6: starts a step of mode 0 (into), 1 (over) or 2 (out) from the
/// stopped code, or from no code when the game is paused between frames.
void Debug_Step(DebugReader& args);
/// Ends any step under way (resume, pause, disconnect).
void Debug_StopStepping();
