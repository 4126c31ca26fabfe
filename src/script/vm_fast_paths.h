// Shared pieces of the interpreter's fast instruction forms: the argument
// variables, operand bits and type pairs the decoder matches, and the branch
// helpers.
#pragma once

#include <cmath>
#include <cstring>

#include "script/builtin_variables.h"
#include "script/object_base.h"
#include "script/vm_ops_common.h"
#include "script/opcodes.h"
#include "script/variable_access.h"
#include "script/variable_names.h"
#include "script/vm_exec.h"

/// Hook run every 4096 branches (defined with the branch handlers).
extern void (*g_VMPumpMessages)();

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

namespace vm_fast {

// Bits of a variable operand (see the variable operand decoder).
constexpr uint32_t kRefIdMask = 0x0FFFFFFFu;
constexpr uint32_t kRefScopeInWord = 0x20000000u;
constexpr uint32_t kRefAddInstanceBase = 0x40000000u;
constexpr uint32_t kRefNoIndex = 0x80000000u;

// Type pairs as they sit in bits 16-23 of the word (type 2 high, type 1 low).
constexpr uint32_t kPairVV = VT_VARIABLE << 4 | VT_VARIABLE;
constexpr uint32_t kPairDV = VT_DOUBLE << 4 | VT_VARIABLE;   // left .d, right .v
constexpr uint32_t kPairVD = VT_VARIABLE << 4 | VT_DOUBLE;   // left .v, right .d
constexpr uint32_t kPairDD = VT_DOUBLE << 4 | VT_DOUBLE;
constexpr uint32_t kPairVI = VT_VARIABLE << 4 | VT_INT;      // left .v, right .i
constexpr uint32_t kPairIV = VT_INT << 4 | VT_VARIABLE;      // left .i, right .v

}  // namespace vm_fast

/// Counts a taken or untaken branch; pumps messages every 4096 of them.
inline void VM_CountBranch()
{
    if ((g_VMBranchCount++ & 0xFFF) == 0xFFF && g_VMPumpMessages != nullptr) [[unlikely]]
        g_VMPumpMessages();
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
