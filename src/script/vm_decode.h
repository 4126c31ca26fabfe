// Pre-decoded form of a code buffer for the interpreter's dispatch loop.
//
// Each 4-byte word position of the buffer gets one VMOp. At instruction
// starts the decoder picks a specialised kind for the frequent plain forms
// (constants, dense variable slots, real arithmetic and comparisons,
// branches) with their operand already worked out; everything else, and any
// position that is not an instruction start, is VMOP_GENERIC and runs
// through the handler table as before. Positions at or past the end of the
// code are VMOP_END, so the loop needs no bounds test per instruction.
//
// A few frequent sequences are fused into one op at their first position
// ("x op constant", comparison followed by a branch); the positions inside
// keep their own ops, so a jump into the sequence still works.
//
// Specialised forms check their run-time conditions (value kinds, slot
// ranges, stack room) before touching anything and fall back to the handler
// when one fails, so decoding never changes what an instruction does.
#pragma once

#include <cstdint>

#include "script/code.h"

enum VMOpKind : uint8_t {
    VMOP_GENERIC = 0,
    VMOP_END,
    VMOP_PUSH_D,        ///< push.d constant (8 operand bytes)
    VMOP_PUSH_W,        ///< push.f/.i/.b constant (4 operand bytes)
    VMOP_PUSH_I16,      ///< pushi: imm sign-extended
    VMOP_PUSH_LOCAL,    ///< push.l / push.v local of a dense slot; arg = slot
    VMOP_PUSH_SELF,     ///< push.v self of a dense slot; arg = slot
    VMOP_PUSH_GLOBAL,   ///< push.g of a dense slot; arg = slot
    VMOP_PUSH_ARG,      ///< push.v self.argumentN; arg = N
    VMOP_POP_LOCAL,     ///< pop.v.v local; arg = slot
    VMOP_POP_SELF,      ///< pop.v.v self; arg = slot
    // Arithmetic in plain mode: VMOP_ARITH + VMPAIR_COUNT * operation + pair.
    VMOP_ARITH,
    VMOP_ARITH_LAST = VMOP_ARITH + 4 * 6 - 1,
    // Typed comparison: VMOP_CMP + operand pair; arg = comparison kind 1..6.
    VMOP_CMP,
    VMOP_CMP_LAST = VMOP_CMP + 6 - 1,
    // A comparison followed by bt/bf: VMOP_CMP_BT/BF + operand pair; the
    // branch target is the next op's arg.
    VMOP_CMP_BT,
    VMOP_CMP_BT_LAST = VMOP_CMP_BT + 6 - 1,
    VMOP_CMP_BF,
    VMOP_CMP_BF_LAST = VMOP_CMP_BF + 6 - 1,
    VMOP_CALL_SCRIPT,   ///< call.i of a script; arg = script index, imm = argument count
    VMOP_RET_V,         ///< ret.v
    VMOP_B,             ///< arg = target word index
    VMOP_BT,
    VMOP_BF,
    // "x op constant" fused from push x (local, self or argument: VMSRC_*),
    // push.d c and the .d.v form after it; arg = slot or argument number.
    // VMOP_VC_ARITH + 3 * operation + source pushes the real result.
    VMOP_VC_ARITH,
    VMOP_VC_ARITH_LAST = VMOP_VC_ARITH + 11,
    // ... with a comparison (kind in imm) and the bt/bf after it:
    // VMOP_VC_CMP_BT/BF + source; the branch target is ops[6].arg.
    VMOP_VC_CMP_BT,
    VMOP_VC_CMP_BT_LAST = VMOP_VC_CMP_BT + 2,
    VMOP_VC_CMP_BF,
    VMOP_VC_CMP_BF_LAST = VMOP_VC_CMP_BF + 2,
    // The same with a 16-bit integer constant (push.i/push.e c and the .i.v
    // form): the constant is ops[2].imm and the branch target ops[4].arg.
    VMOP_VK_ARITH,
    VMOP_VK_ARITH_LAST = VMOP_VK_ARITH + 11,
    VMOP_VK_CMP_BT,
    VMOP_VK_CMP_BT_LAST = VMOP_VK_CMP_BT + 2,
    VMOP_VK_CMP_BF,
    VMOP_VK_CMP_BF_LAST = VMOP_VK_CMP_BF + 2,
    // Array elements with the index item on the stack; arg = slot.
    VMOP_PUSH_LOCAL_ELEM,   ///< push.v local[index]
    VMOP_PUSH_SELF_ELEM,    ///< push.v self[index]
    VMOP_POP_LOCAL_ELEM,    ///< pop.v.v local[index]
    VMOP_POP_SELF_ELEM,     ///< pop.v.v self[index]
    // Plain-mode conversions (from.to): .d, .i and .b items to values, real
    // values to .i, .d and .b items.
    VMOP_CONV_DV,
    VMOP_CONV_IV,
    VMOP_CONV_BV,
    VMOP_CONV_VI,
    VMOP_CONV_VD,
    VMOP_CONV_VB,
    // "x = x + string constant" on a local or self slot, fused from push x,
    // push.s c (then conv.s.v and add.v.v, or add.s.v) and pop x: appends in
    // place when x holds the only reference to its text. arg = slot, imm =
    // words of the sequence.
    VMOP_APPEND_LOCAL,
    VMOP_APPEND_SELF,
    // Forms over plain local or self slots, fused at a push of a slot (x);
    // imm bit 0 set means x is a self slot, bit 1 the same for the second
    // slot named below.
    // "x op y": push x, push y (slot ops[2].arg) and a .v.v form:
    // VMOP_SS_ARITH + operation.
    VMOP_SS_ARITH,
    VMOP_SS_ARITH_LAST = VMOP_SS_ARITH + 3,
    // "x cmp y" and the bt/bf after it: the comparison kind is ops[4].arg,
    // the branch target ops[5].arg.
    VMOP_SS_CMP_BT,
    VMOP_SS_CMP_BF,
    // "top op x": push x and a .v.v form on the value already on the stack:
    // VMOP_TS_ARITH + operation.
    VMOP_TS_ARITH,
    VMOP_TS_ARITH_LAST = VMOP_TS_ARITH + 3,
    // An element indexed by x: push x, conv.v.i, then push.v or pop.v.v of
    // an element of the array slot ops[3].arg (bit 1: self).
    VMOP_ELEM_READ_AT,
    VMOP_ELEM_WRITE_AT,
    // A script's return of a plain variable: push x (local, self or
    // argument: VMSRC_* in imm) and ret.v; arg = slot or argument number.
    VMOP_RET_SLOT,
    VMOP_EXIT,          ///< exit: ends the run in its own code (a script's exit goes through the handler)
    VMOP_CALL_BUILTIN,  ///< call.i of a built-in; arg = registry index, imm = argument count
    VMOP_CALL_VALUE,    ///< call.v of a function value; imm = argument count
    VMOP_PUSH_SCOPE_HEAD,  ///< call.i @@GlobalScope@@ 0: the this value of a plain JavaScript-mode call
    // Built-in variables of self, no index (push.v, pop.v.v): arg = built-in
    // id, imm = the operand's scope (self or self-or-global).
    VMOP_PUSH_BUILTIN,
    VMOP_POP_BUILTIN,
    // "b = b op constant" on one built-in variable of self, fused at its
    // push: push b, a push.d or 16-bit push of c, the .d.v or .i.v form and
    // pop b. arg = built-in id; imm bits 0-1 the operation (VMArith), bit 2
    // set for the 16-bit constant, bit 3 set for the self-or-global scope,
    // bit 4 set when b had the accessors of x (bit 5: of y) when decoded,
    // bit 6 set when the update of the other one of x and y follows.
    VMOP_BUILTIN_UPDATE,
    VMOP_POP_LOCAL_D,   ///< pop.v.d local (a .d item into a slot); arg = slot
    VMOP_POP_SELF_D,    ///< pop.v.d self; arg = slot
    // Members of the object value on the stack, no index (push.v, pop.v.v
    // member.x): arg = member id.
    VMOP_PUSH_MEMBER,
    VMOP_POP_MEMBER,
    VMOP_KIND_COUNT
};

/// Operand pairs of binary forms (right item on top), named left then
/// right: VV, DV (left .d), VD (right .d), DD, VI (right .i), IV (left .i).
enum VMOpPair : uint8_t { VMPAIR_VV = 0, VMPAIR_DV, VMPAIR_VD, VMPAIR_DD, VMPAIR_VI, VMPAIR_IV, VMPAIR_COUNT };
/// Sources of the fused "x op constant" forms.
enum VMOpSource : uint8_t { VMSRC_LOCAL = 0, VMSRC_SELF, VMSRC_ARG };
/// Operations of VMOP_ARITH.
enum VMOpArith : uint8_t { VMARITH_ADD = 0, VMARITH_SUB, VMARITH_MUL, VMARITH_DIV };

struct VMOp {
    uint8_t kind;    ///< VMOpKind
    uint8_t words;   ///< instruction length in 4-byte words
    int16_t imm;
    int32_t arg;
};
static_assert(sizeof(VMOp) == 8);

/// Words of the sequence a VMOP_BUILTIN_UPDATE op stands for.
inline int32_t VM_BuiltinUpdateWords(const VMOp& op) { return (op.imm & 4) != 0 ? 6 : 8; }

/// Decoded form of a buffer: one op per word position plus trailing VMOP_END
/// entries. Built on first use and kept with the buffer.
struct VMDecoded {
    int32_t count = 0;   ///< entries in ops
    VMOp* ops = nullptr;
    VMBuffer* buffer = nullptr;  ///< the buffer it was built from
};

/// Builds the decoded form of a buffer; null when the buffer has no code.
VMDecoded* VM_BuildDecoded(VMBuffer* buffer);
/// The decoded form of a buffer, building it on first use; null when the
/// buffer has no code.
inline const VMDecoded* VM_Decoded(VMBuffer* buffer)
{
    if (buffer == nullptr)
        return nullptr;
    return buffer->decoded != nullptr ? buffer->decoded : VM_BuildDecoded(buffer);
}
/// Releases a decoded form (the buffer's destructor calls this).
void VM_FreeDecoded(VMDecoded* decoded);
/// Code words at these addresses were rewritten (breakpoints): the decoded
/// form of every buffer holding one is rebuilt in place, so a fast op never
/// runs over a word that changed. Safe while that code is running.
void VM_CodeWordsChanged(const void* const* addresses, int32_t count);
