// The instruction handlers of the dispatch table (one per handler index).
#pragma once

#include "script/vm_exec.h"
#include "script/vm_variable_ops.h"

uint8_t* DoPush(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx);
uint8_t* DoPushI(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx);
uint8_t* DoDup(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx);
uint8_t* DoConv(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx);
uint8_t* DoMul(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx);
uint8_t* DoDiv(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx);
uint8_t* DoRem(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx);
uint8_t* DoMod(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx);
uint8_t* DoAdd(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx);
uint8_t* DoSub(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx);
uint8_t* DoAnd(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx);
uint8_t* DoOr(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx);
uint8_t* DoXor(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx);
uint8_t* DoNeg(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx);
uint8_t* DoNot(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx);
uint8_t* DoShl(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx);
uint8_t* DoShr(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx);
uint8_t* DoSet(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx);
uint8_t* DoB(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx);
uint8_t* DoBT(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx);
uint8_t* DoBF(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx);
uint8_t* DoCall(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx);
uint8_t* DoRet(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx);
uint8_t* DoExit(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx);
uint8_t* DoPopNull(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx);
uint8_t* DoBreak(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx, bool reexecute);

/// Dispatch table indexed by opcode AND 0x1F.
extern const VMHandler g_VMHandlers[32];

/// Script-frame return used by the end of code, exit and unwinding.
uint8_t* VM_ReturnFromScript(uint8_t* sp, VMExec* ctx);

/// Pumps window messages (PumpMessages) unless it did so less than a
/// millisecond ago.
void VM_PumpMessagesPaced();
/// What the interpreter runs every 4096 branches to keep the window
/// responsive. Nothing installs another: the null row is the interpreter's
/// own paced pump (tests count the calls).
struct VMMessageHooks {
    static constexpr const char* kName = "interpreter message pump";
    void (*pump)() = VM_PumpMessagesPaced;
};
extern VMMessageHooks g_VMMessageHooks;

// Breakpoints (debugger commands).
void Breakpoint_Set(uint32_t* address);
void Breakpoint_Clear(uint32_t* address);
void Breakpoint_ApplyAll();
void Breakpoint_RemoveAll();
/// The debugger's side of the interpreter; the null row has no debugger: a
/// breakpoint reached pauses nothing and polling does nothing.
struct DebugPauseHooks {
    static constexpr const char* kName = "debugger pause";
    /// The paused loop, run when a breakpoint is reached.
    void (*pausedLoop)(VMExec* ctx) = [](VMExec*) {};
    /// Debug polling: run every 4096 branches.
    void (*poll)() = [] {};
};
extern DebugPauseHooks g_VMDebugPause;
/// What the debugger's check (g_VMState.debugStepCheck) makes of the next
/// instruction; while a check is set the loop leaves its fast paths.
enum class VMDebugAction { Run, Stop, End };
/// The break word a step stop runs in place of the instruction (once; the
/// code is not changed).
constexpr uint32_t VM_STEP_BREAK_WORD = 0xFF0F0000u;
/// Main initialisation: every breakpoint entry free (the addresses of an
/// earlier run's package are gone).
void VM_Init();
