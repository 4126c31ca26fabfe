// Breakpoints from the debugger and the paused loop the interpreter enters
// when it meets one. Addresses are decoded to (code entry, byte offset) and
// accepted only on an instruction word of a loaded entry.
#pragma once

#include <cstdint>
#include <functional>

#include "debug/debug_wire.h"

struct VMExec;

/// The word `address` names (code identifier + offset), or null when it is
/// not the start of an instruction of a loaded code entry.
uint32_t* DebugBreakpoint_Decode(uint64_t address);
/// Sets or clears each (address, on) pair of command 9.
void Debug_SetBreakpoints(DebugReader& args);
/// Clears every breakpoint the debugger set (its code words restored).
void DebugBreakpoints_Clear();
bool DebugBreakpoints_Any();
/// Runs `serve` with the breakpoints out of the code.
void DebugBreakpoints_Serve(const std::function<void()>& serve);
/// Polls the link with the breakpoints out of the code.
void DebugBreakpoints_PollLink();
/// Entered by the interpreter at a breakpoint: serves the debugger until it
/// resumes or steps (or goes away).
void Debug_PausedLoop(VMExec* ctx);
/// The code stopped at while the paused loop runs, else null.
VMExec* Debug_PausedContext();
