// Inline fast forms of the most frequent instructions, tried by the dispatch
// loop before the handler table. Each one handles only plain cases (reals,
// values that hold no references, set slots) with exactly the handler's
// result, and returns false to leave everything else to the handler.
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

inline uint32_t Pair(uint32_t word) { return (word >> 16) & 0xFF; }

/// A real of either item type: a .d item or a .v value of kind real.
inline bool ReadReal(int32_t type, const uint8_t* p, double* out)
{
    if (type == VT_DOUBLE) {
        *out = VM_Load<double>(p);
        return true;
    }
    RValue v = VM_LoadValue(p);
    if (RValue_Kind(v) != VALUE_REAL)
        return false;
    *out = v.val;
    return true;
}

/// The slot of a self (-1) or local (-7) ordinary variable named in the
/// instruction, without index; null for every other operand form.
inline RValue* PlainSlot(uint32_t word, const uint8_t* operand, VMExec* ctx)
{
    if (!VM_HasExtraOperand(word))
        return nullptr;
    uint32_t bits = VM_Load<uint32_t>(operand);
    if ((bits & (kRefNoIndex | kRefScopeInWord | kRefAddInstanceBase)) != (kRefNoIndex | kRefScopeInWord))
        return nullptr;
    int32_t id = static_cast<int32_t>(bits & kRefIdMask);
    int32_t scope = VM_Imm16(word);
    if (id < VARIABLE_ID_BASE || (scope != -1 && scope != -7))
        return nullptr;
    QVObjectBase* o = scope == -1 ? static_cast<QVObjectBase*>(Instance_Base(ctx->self)) : ctx->locals;
    return o != nullptr ? o->FindSlot(id - VARIABLE_ID_BASE) : nullptr;
}

/// push.v of argument0..15 through self without index: a set, non-array,
/// reference-free argument is pushed as it is.
inline bool PushArgument(int32_t id, uint8_t*& sp)
{
    int32_t n = VM_ArgumentVariableNumber(id);
    if (n < 0)
        return false;
    RValue v = n < g_VMArgCount && g_VMArgPointer != nullptr ? VM_ArgumentGet(n) : RValue_Undefined();
    if (VM_HoldsRef(v) || RValue_Kind(v) == VALUE_UNSET)
        return false;
    g_InstanceNotFound = false;
    g_ArrayError.recorded = false;
    sp -= 16;
    VM_StoreValue(sp, v);
    return true;
}

/// Pushes a copy of a set, reference-free slot; false for any other.
inline bool PushPlainValue(const RValue* slot, uint8_t*& sp)
{
    if (slot == nullptr || VM_HoldsRef(*slot) || RValue_Kind(*slot) == VALUE_UNSET)
        return false;
    sp -= 16;
    std::memcpy(sp, slot, sizeof(RValue));
    return true;
}

/// push.v of a set, reference-free, non-array self or local variable.
inline bool PushVariable(uint32_t word, uint8_t*& sp, const uint8_t* operand, VMExec* ctx)
{
    if (VM_HasExtraOperand(word) && VM_Imm16(word) == -1) {
        uint32_t bits = VM_Load<uint32_t>(operand);
        int32_t id = static_cast<int32_t>(bits & kRefIdMask);
        if ((bits & (kRefNoIndex | kRefScopeInWord | kRefAddInstanceBase)) == (kRefNoIndex | kRefScopeInWord) &&
            id < VARIABLE_ID_BASE)
            return PushArgument(id, sp);
    }
    const RValue* slot = PlainSlot(word, operand, ctx);
    return PushPlainValue(slot, sp);
}

/// push.l of a set, reference-free local slot.
inline bool PushLocal(uint32_t word, uint8_t*& sp, const uint8_t* operand, VMExec* ctx)
{
    if (!VM_HasExtraOperand(word) || ctx->locals == nullptr)
        return false;
    int32_t id = static_cast<int32_t>(VM_Load<uint32_t>(operand) & kRefIdMask);
    const RValue* slot = ctx->locals->FindSlot(id - VARIABLE_ID_BASE);
    return PushPlainValue(slot, sp);
}

/// push of a .d, .i or .e constant, or a plain variable.
inline bool Push(uint32_t word, uint8_t*& sp, const uint8_t* operand, VMExec* ctx)
{
    switch (VM_Type1(word)) {
    case VT_DOUBLE: sp -= 8; std::memcpy(sp, operand, 8); return true;
    case VT_INT: sp -= 4; std::memcpy(sp, operand, 4); return true;
    case VT_VARIABLE: return PushVariable(word, sp, operand, ctx);
    default: return false;
    }
}

/// pop.v.v of a reference-free value into a reference-free plain slot.
inline bool PopVariable(uint32_t word, uint8_t*& sp, const uint8_t* operand, VMExec* ctx)
{
    if (Pair(word) != kPairVV)
        return false;
    RValue* slot = PlainSlot(word, operand, ctx);
    if (slot == nullptr || VM_HoldsRef(*slot))
        return false;
    RValue v = VM_LoadValue(sp);
    if (VM_HoldsRef(v) || (RValue_Kind(v) == VALUE_UNSET && g_VMJSMode))
        return false;
    g_ArrayError.recorded = false;
    *slot = v;
    sp += 16;
    return true;
}

/// The two operands of a binary instruction when both are reals (.d items
/// or real values); size receives the bytes they take together.
inline bool ReadRealPair(uint32_t word, const uint8_t* sp, double* l, double* r, int32_t* size)
{
    uint32_t pair = Pair(word);
    if (pair != kPairVV && pair != kPairDV && pair != kPairVD && pair != kPairDD)
        return false;
    int32_t rt = VM_Type1(word), lt = VM_Type2(word);
    int32_t rs = rt == VT_DOUBLE ? 8 : 16;
    *size = rs + (lt == VT_DOUBLE ? 8 : 16);
    return ReadReal(rt, sp, r) && ReadReal(lt, sp + rs, l);
}

enum class Arith { Add, Sub, Mul, Div };

inline double Apply(Arith op, double l, double r)
{
    switch (op) {
    case Arith::Add: return l + r;
    case Arith::Sub: return l - r;
    case Arith::Mul: return l * r;
    default: return l / r;
    }
}

/// add/sub/mul/div of two reals (.d items or real values) in the plain mode.
inline bool Arithmetic(Arith op, uint32_t word, uint8_t*& sp)
{
    if (VM_Mode(word) != 0)
        return false;
    double l, r;
    int32_t size;
    if (!ReadRealPair(word, sp, &l, &r, &size))
        return false;
    double v = Apply(op, l, r);
    sp += size;
    if (Pair(word) == kPairDD) {
        sp -= 8;
        VM_Store<double>(sp, v);
    } else {
        sp -= 16;
        VM_StoreValue(sp, RValue_Real(v));
    }
    return true;
}

/// set (typed comparison 1..6) of two reals.
inline bool Compare(uint32_t word, uint8_t*& sp)
{
    int32_t kind = VM_Mode(word);
    if (kind < 1 || kind > 6)
        return false;
    double l, r;
    int32_t size;
    if (!ReadRealPair(word, sp, &l, &r, &size))
        return false;
    sp += size - 4;
    VM_Store<int32_t>(sp, VM_CompareDecide(kind, l - r, g_MathEpsilon));
    return true;
}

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
