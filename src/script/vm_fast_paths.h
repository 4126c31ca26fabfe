// Shared pieces of the interpreter's fast instruction forms: the argument
// variables the decoder recognises and the branch helpers.
#pragma once

#include "script/builtin_variables.h"
#include "script/opcodes.h"
#include "script/vm_exec.h"

/// Id of argument0 (-1 until found) and the getters of argument0..15.
extern int32_t g_VMFirstArgumentId;
extern TBuiltinGetter g_VMArgumentGetters[16];
/// Looks the argument variables up in the built-in registry; false if absent.
bool VM_FindArgumentVariables();

/// Argument number of built-in variable id when it is one of argument0..15
/// (checked against their getters, so a re-registered table cannot mislead),
/// else -1.
inline int32_t VM_ArgumentVariableNumber(int32_t id)
{
    if (id < 0 || id >= g_BuiltinVariableCount)
        return -1;
    if (g_VMFirstArgumentId < 0 && !VM_FindArgumentVariables())
        return -1;
    int32_t n = id - g_VMFirstArgumentId;
    if (n < 0 || n >= 16 || g_BuiltinVariables[id].getter != g_VMArgumentGetters[n])
        return -1;
    return n;
}

/// Periodic part of VM_CountBranch: pumps messages; true when the run must
/// end because a stop was requested.
bool VM_PeriodicCheck();
/// Counts a taken or untaken branch; every 4096 of them pumps messages and
/// checks for a stop request. True when the running code must end now.
inline bool VM_CountBranch()
{
    if ((g_VMBranchCount++ & 0xFFF) == 0xFFF) [[unlikely]]
        return VM_PeriodicCheck();
    return false;
}

/// Moves pc to the branch target of the instruction now running; a target
/// outside the code ends the run with an error.
void VM_BranchFault(VMExec* ctx, int64_t target);
inline void VM_Jump(uint32_t word, VMExec* ctx)
{
    int64_t target = int64_t(ctx->instructionPc) + 4 * int64_t(VM_BranchOffset(word));
    if (target < 0 || target > ctx->codeSize) [[unlikely]] {
        VM_BranchFault(ctx, target);
        return;
    }
    ctx->pc = static_cast<int32_t>(target);
}
