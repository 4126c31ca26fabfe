// Builds the pre-decoded form of code buffers (see vm_decode.h).
#include "script/vm_decode.h"

#include <cstring>
#include <new>
#include <unordered_set>

#include "script/builtin_variables.h"
#include "script/code.h"
#include "script/function_registry.h"
#include "script/opcodes.h"
#include "script/variable_names.h"
#include "script/variable_scope.h"
#include "script/vm_exec.h"
#include "script/vm_fast_paths.h"
#include "script/vm_variable_ops.h"

namespace {

// Type pairs as they sit in bits 16-23 of the word (type 2 high, type 1 low).
constexpr uint32_t kPairVV = VT_VARIABLE << 4 | VT_VARIABLE;
constexpr uint32_t kPairDV = VT_DOUBLE << 4 | VT_VARIABLE;   // left .d, right .v
constexpr uint32_t kPairVD = VT_VARIABLE << 4 | VT_DOUBLE;   // left .v, right .d
constexpr uint32_t kPairDD = VT_DOUBLE << 4 | VT_DOUBLE;
constexpr uint32_t kPairVI = VT_VARIABLE << 4 | VT_INT;      // left .v, right .i
constexpr uint32_t kPairIV = VT_INT << 4 | VT_VARIABLE;      // left .i, right .v

// Operand pair of a binary instruction in bits 16-23, or -1 when the forms
// are not ones the fast paths take (.d/.v pairs, .v with .i).
int32_t PairOf(uint32_t word)
{
    switch ((word >> 16) & 0xFF) {
    case kPairVV: return VMPAIR_VV;
    case kPairDV: return VMPAIR_DV;
    case kPairVD: return VMPAIR_VD;
    case kPairDD: return VMPAIR_DD;
    case kPairVI: return VMPAIR_VI;
    case kPairIV: return VMPAIR_IV;
    default: return -1;
    }
}

// Variable id of a plain operand (no index, scope in the word, no instance
// base) of the given scope; -1 for any other operand.
int32_t PlainIdOf(uint32_t word, uint32_t bits, int32_t scope)
{
    if ((bits & (REF_NO_INDEX | REF_SCOPE_IN_WORD | REF_ADD_INSTANCE_BASE)) != (REF_NO_INDEX | REF_SCOPE_IN_WORD) ||
        VM_Imm16(word) != scope)
        return -1;
    return static_cast<int32_t>(bits & REF_ID_MASK);
}

// Gives op the built-in kind when the operand is a plain built-in variable
// of self or self-or-global: arg = the id, imm = the scope.
bool SetBuiltinKind(VMOp* op, uint32_t word, uint32_t bits, VMOpKind kind)
{
    for (int32_t scope : {SCOPE_SELF, SCOPE_SELF_OR_GLOBAL}) {
        int32_t id = PlainIdOf(word, bits, scope);
        if (id >= 0 && id < VARIABLE_ID_BASE) {
            op->kind = kind;
            op->arg = id;
            op->imm = static_cast<int16_t>(scope);
            return true;
        }
    }
    return false;
}

// Slot of a plain ordinary-variable operand of the given scope; -1 for any
// other operand.
int32_t PlainSlotOf(uint32_t word, uint32_t bits, int32_t scope)
{
    int32_t id = PlainIdOf(word, bits, scope);
    return id >= VARIABLE_ID_BASE ? id - VARIABLE_ID_BASE : -1;
}

// Slot of an array-element operand (index item on the stack, scope in the
// word, no instance base) of the given scope; -1 for any other operand.
int32_t ElementSlotOf(uint32_t word, uint32_t bits, int32_t scope)
{
    if ((bits & REF_NO_INDEX) != 0)
        return -1;
    return PlainSlotOf(word, bits | REF_NO_INDEX, scope);
}

// Gives op the self or local kind when the operand is a plain variable (or,
// with `element`, an array element) of self (-1) or the locals (-7), with
// the slot as arg.
bool SetSlotKind(VMOp* op, uint32_t word, uint32_t bits, VMOpKind selfKind, VMOpKind localKind, bool element = false)
{
    for (int32_t scope : {-1, -7}) {
        int32_t slot = element ? ElementSlotOf(word, bits, scope) : PlainSlotOf(word, bits, scope);
        if (slot >= 0) {
            op->kind = scope == -1 ? selfKind : localKind;
            op->arg = slot;
            return true;
        }
    }
    return false;
}

// The built-in that pushes the scope chain's head, which compiled
// JavaScript-mode code calls for the this value of every plain call.
bool IsScopeHeadBuiltin(int32_t index)
{
    const BuiltinFunctionEntry* entry = Function_GetEntryRecord(index);
    return entry != nullptr && std::strcmp(entry->name, "@@GlobalScope@@") == 0;
}

// Picks the specialised kind of the complete instruction at pc; leaves op as
// VMOP_GENERIC when no fast form applies.
void DecodeOne(VMOp* op, uint32_t word, const uint8_t* operand, int32_t pc, int32_t codeSize)
{
    bool extra = VM_HasExtraOperand(word);
    uint32_t bits = extra ? VM_Load<uint32_t>(operand) : 0;
    switch (VM_Opcode(word)) {
    case OP_PUSH:
        switch (VM_Type1(word)) {
        case VT_DOUBLE: op->kind = VMOP_PUSH_D; return;
        case VT_FLOAT: case VT_INT: case VT_BOOL: op->kind = VMOP_PUSH_W; return;
        case VT_ERROR:
            op->kind = VMOP_PUSH_I16;
            op->imm = static_cast<int16_t>(VM_Imm16(word));
            return;
        case VT_VARIABLE: {
            if (SetSlotKind(op, word, bits, VMOP_PUSH_SELF, VMOP_PUSH_LOCAL) ||
                SetSlotKind(op, word, bits, VMOP_PUSH_SELF_ELEM, VMOP_PUSH_LOCAL_ELEM, true))
                return;
            // push.v global.x reads the same slot as push.g
            if (int32_t slot = PlainSlotOf(word, bits, SCOPE_GLOBAL); slot >= 0) {
                op->kind = VMOP_PUSH_GLOBAL;
                op->arg = slot;
                return;
            }
            // argument0..15 read through self or as built-in variables
            int32_t n = VM_ArgumentVariableNumber(PlainIdOf(word, bits, -1));
            if (n < 0)
                n = VM_ArgumentVariableNumber(PlainIdOf(word, bits, -6));
            if (n >= 0) {
                op->kind = VMOP_PUSH_ARG;
                op->arg = n;
            } else if (int32_t id = PlainIdOf(word, bits, SCOPE_MEMBER); id >= 0) {
                op->kind = VMOP_PUSH_MEMBER;
                op->arg = id;
            } else {
                SetBuiltinKind(op, word, bits, VMOP_PUSH_BUILTIN);
            }
            return;
        }
        default: return;
        }
    case OP_PUSHLOC:
    case OP_PUSHGLB: {
        if (!extra)
            return;
        int32_t id = static_cast<int32_t>(bits & REF_ID_MASK);
        op->kind = VM_Opcode(word) == OP_PUSHLOC ? VMOP_PUSH_LOCAL : VMOP_PUSH_GLOBAL;
        op->arg = id - VARIABLE_ID_BASE;
        return;
    }
    case OP_PUSHI:
        op->kind = VMOP_PUSH_I16;
        op->imm = static_cast<int16_t>(VM_Imm16(word));
        return;
    case OP_POP: {
        // pop.v.d: a .d item (type 2) into a variable (type 1)
        if (((word >> 16) & 0xFF) == kPairDV) {
            SetSlotKind(op, word, bits, VMOP_POP_SELF_D, VMOP_POP_LOCAL_D);
            return;
        }
        if (((word >> 16) & 0xFF) != kPairVV)
            return;
        if (SetSlotKind(op, word, bits, VMOP_POP_SELF, VMOP_POP_LOCAL) ||
            SetSlotKind(op, word, bits, VMOP_POP_SELF_ELEM, VMOP_POP_LOCAL_ELEM, true))
            return;
        // a store that clears the deletable flag stays with the handler
        if ((bits & REF_CLEAR_DELETABLE) != 0)
            return;
        if (int32_t id = PlainIdOf(word, bits, SCOPE_MEMBER); id >= 0) {
            op->kind = VMOP_POP_MEMBER;
            op->arg = id;
            return;
        }
        SetBuiltinKind(op, word, bits, VMOP_POP_BUILTIN);
        return;
    }
    case OP_CONV: {
        if (VM_Mode(word) != 0)
            return;
        int32_t from = VM_Type1(word), to = VM_Type2(word);
        if (to == VT_VARIABLE)
            op->kind = from == VT_DOUBLE ? VMOP_CONV_DV : from == VT_INT ? VMOP_CONV_IV
                     : from == VT_BOOL ? VMOP_CONV_BV : VMOP_GENERIC;
        else if (from == VT_VARIABLE)
            op->kind = to == VT_INT ? VMOP_CONV_VI : to == VT_DOUBLE ? VMOP_CONV_VD
                     : to == VT_BOOL ? VMOP_CONV_VB : VMOP_GENERIC;
        return;
    }
    case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV: {
        // JavaScript-mode forms (mode 1; 2 is add's numeric form) give the
        // same real as the plain ones when both operands are reals, and go
        // to their handler otherwise. On two .d items they push a value where
        // the plain form leaves an 8-byte double, so they keep their handler.
        int32_t pair = PairOf(word);
        int32_t mode = VM_Mode(word);
        if (pair < 0 || (mode != 0 && mode != 1 && !(mode == 2 && VM_Opcode(word) == OP_ADD)) ||
            (mode != 0 && pair == VMPAIR_DD))
            return;
        int32_t arith = VM_Opcode(word) == OP_ADD ? VMARITH_ADD : VM_Opcode(word) == OP_SUB ? VMARITH_SUB
                      : VM_Opcode(word) == OP_MUL ? VMARITH_MUL : VMARITH_DIV;
        op->kind = static_cast<uint8_t>(VMOP_ARITH + VMPAIR_COUNT * arith + pair);
        return;
    }
    case OP_SET: {
        int32_t pair = PairOf(word);
        // 1..6 plain, 7..10 the JavaScript-mode relational comparisons
        int32_t compare = VM_Mode(word);
        if (pair < 0 || compare < 1 || compare > 10)
            return;
        op->kind = static_cast<uint8_t>(VMOP_CMP + pair);
        op->arg = compare;
        return;
    }
    case OP_CALL: {
        // Built-ins and script calls by index; script_execute and extensions
        // stay with the handler.
        int32_t argc = static_cast<int32_t>(word & 0xFFFF);
        int32_t index = static_cast<int32_t>(bits);
        if (VM_Type1(word) != VT_INT || !extra || argc > 0x7FFF || index < 0 ||
            index >= FUNCTION_SCRIPT_EXECUTE || index > FUNCTION_EXTENSION_BASE)
            return;
        bool builtin = index < FUNCTION_SCRIPT_BASE;
        if (builtin && argc == 0 && IsScopeHeadBuiltin(index)) {
            op->kind = VMOP_PUSH_SCOPE_HEAD;
            return;
        }
        op->kind = builtin ? VMOP_CALL_BUILTIN : VMOP_CALL_SCRIPT;
        op->arg = builtin ? index : index - FUNCTION_SCRIPT_BASE;
        op->imm = static_cast<int16_t>(argc);
        return;
    }
    case OP_CALLV: {
        int32_t argc = static_cast<int32_t>(word & 0xFFFF);
        if (VM_Type1(word) == VT_VARIABLE && !extra && argc <= 0x7FFF) {
            op->kind = VMOP_CALL_VALUE;
            op->imm = static_cast<int16_t>(argc);
        }
        return;
    }
    case OP_RET:
        if (((word >> 16) & 0xFF) == VT_VARIABLE)
            op->kind = VMOP_RET_V;
        return;
    case OP_EXIT:
        if (!extra)
            op->kind = VMOP_EXIT;
        return;
    case OP_B: case OP_BT: case OP_BF: {
        // Targets outside the code stay with the handler, which reports them.
        int64_t target = int64_t(pc) + 4 * int64_t(VM_BranchOffset(word));
        if (target < 0 || target > codeSize)
            return;
        op->kind = VM_Opcode(word) == OP_B ? VMOP_B : VM_Opcode(word) == OP_BT ? VMOP_BT : VMOP_BF;
        op->arg = static_cast<int32_t>(target / 4);
        return;
    }
    default: return;
    }
}

void Fuse(VMDecoded* decoded);
void FuseAppends(VMDecoded* decoded, const uint8_t* code);

VMDecoded* Build(const VMBuffer* buffer)
{
    int32_t size = buffer->size;
    // One entry per word position, then END entries so that every position
    // a fast form can reach (up to the code size) is covered.
    int32_t words = (size + 3) / 4;
    auto* decoded = new (std::nothrow) VMDecoded;
    if (decoded == nullptr)
        return nullptr;
    decoded->count = words + 1;
    decoded->ops = new (std::nothrow) VMOp[static_cast<size_t>(decoded->count)]();
    if (decoded->ops == nullptr) {
        delete decoded;
        return nullptr;
    }
    for (int32_t i = 0; i < decoded->count; ++i)
        decoded->ops[i].kind = 4 * i >= size ? VMOP_END : VMOP_GENERIC;
    const uint8_t* code = buffer->data;
    for (int32_t pc = 0; pc + 4 <= size;) {
        uint32_t word = VM_Load<uint32_t>(code + pc);
        int32_t length = 4 + (VM_HasExtraOperand(word) ? g_VMOperandSize[VM_Type1(word)] : 0);
        VMOp* op = &decoded->ops[pc / 4];
        op->words = static_cast<uint8_t>(length / 4);
        // An instruction cut off by the end of the code stays with its handler.
        if (pc + length <= size)
            DecodeOne(op, word, code + pc + 4, pc, size);
        pc += length;
    }
    FuseAppends(decoded, code);
    Fuse(decoded);
    return decoded;
}

// The word at a word index is a plain-mode `opcode` with these item types.
bool IsWord(const uint8_t* code, int32_t index, uint8_t opcode, int32_t type1, int32_t type2)
{
    uint32_t word = VM_Load<uint32_t>(code + 4 * index);
    return VM_Opcode(word) == opcode && VM_Mode(word) == 0 && VM_Type1(word) == type1 && VM_Type2(word) == type2;
}

bool IsStringConstant(const uint8_t* code, int32_t index)
{
    uint32_t word = VM_Load<uint32_t>(code + 4 * index);
    return VM_Opcode(word) == OP_PUSH && VM_Type1(word) == VT_STRING && VM_HasExtraOperand(word);
}

// "x = x + string constant": push x (local or self, 2 words), push.s c (2
// words), add.s.v or conv.s.v then add.v.v, pop.v.v x (2 words).
void FuseAppends(VMDecoded* decoded, const uint8_t* code)
{
    VMOp* ops = decoded->ops;
    int32_t count = decoded->count;
    for (int32_t i = 0; i + 7 < count; ++i) {
        VMOp& push = ops[i];
        if ((push.kind != VMOP_PUSH_LOCAL && push.kind != VMOP_PUSH_SELF) || push.words != 2)
            continue;
        const VMOp& constant = ops[i + 2];
        if (constant.words != 2 || !IsStringConstant(code, i + 2))
            continue;
        int32_t pop = -1;
        if (ops[i + 4].words == 1 && IsWord(code, i + 4, OP_ADD, VT_STRING, VT_VARIABLE))
            pop = i + 5;
        else if (ops[i + 4].words == 1 && IsWord(code, i + 4, OP_CONV, VT_STRING, VT_VARIABLE) &&
                 ops[i + 5].words == 1 && IsWord(code, i + 5, OP_ADD, VT_VARIABLE, VT_VARIABLE))
            pop = i + 6;
        if (pop < 0 || pop + 2 > count)
            continue;
        VMOpKind popKind = push.kind == VMOP_PUSH_LOCAL ? VMOP_POP_LOCAL : VMOP_POP_SELF;
        if (ops[pop].kind != popKind || ops[pop].words != 2 || ops[pop].arg != push.arg)
            continue;
        push.kind = push.kind == VMOP_PUSH_LOCAL ? VMOP_APPEND_LOCAL : VMOP_APPEND_SELF;
        push.imm = static_cast<int16_t>(pop + 2 - i);
    }
}

// The source of a fused "x op constant" for a push op, or -1.
int32_t SourceOf(const VMOp& op)
{
    if (op.words != 2)
        return -1;
    switch (op.kind) {
    case VMOP_PUSH_LOCAL: return VMSRC_LOCAL;
    case VMOP_PUSH_SELF: return VMSRC_SELF;
    case VMOP_PUSH_ARG: return VMSRC_ARG;
    default: return -1;
    }
}

// VMSRC_LOCAL (0) or VMSRC_SELF (1) for a plain push of a slot, else -1.
int32_t SlotSourceOf(const VMOp& op)
{
    int32_t source = SourceOf(op);
    return source == VMSRC_ARG ? -1 : source;
}

// The operation of a plain arithmetic op on the operand pair `pair`, or -1.
int32_t ArithOf(const VMOp& op, int32_t pair)
{
    if (op.words != 1 || op.kind < VMOP_ARITH || op.kind > VMOP_ARITH_LAST ||
        (op.kind - VMOP_ARITH) % VMPAIR_COUNT != pair)
        return -1;
    return (op.kind - VMOP_ARITH) / VMPAIR_COUNT;
}

// A plain comparison on the operand pair `pair` at `at`, followed by a bt/bf.
bool IsCompareBranch(const VMOp* ops, int32_t at, int32_t pair)
{
    uint8_t branch = ops[at + 1].kind;
    return ops[at].words == 1 && ops[at].kind == VMOP_CMP + pair && (branch == VMOP_BT || branch == VMOP_BF);
}

// Forms over slots, starting at a push of a local or self slot x: "x op y",
// "x cmp y" with its branch, "top op x", and an element indexed by x. Runs
// before comparisons are fused with their branches.
void FuseSlotForms(VMDecoded* decoded)
{
    VMOp* ops = decoded->ops;
    int32_t count = decoded->count;
    for (int32_t i = 0; i + 3 < count; ++i) {
        int32_t x = SlotSourceOf(ops[i]);
        if (x < 0)
            continue;
        const VMOp& next = ops[i + 2];
        if (int32_t arith = ArithOf(next, VMPAIR_VV); arith >= 0) {
            ops[i].kind = static_cast<uint8_t>(VMOP_TS_ARITH + arith);
            ops[i].imm = static_cast<int16_t>(x);
            continue;
        }
        if (int32_t y = SlotSourceOf(next); y >= 0) {
            if (i + 5 >= count)
                continue;
            const VMOp& operation = ops[i + 4];
            uint8_t branch = ops[i + 5].kind;
            if (int32_t arith = ArithOf(operation, VMPAIR_VV); arith >= 0) {
                ops[i].kind = static_cast<uint8_t>(VMOP_SS_ARITH + arith);
                ops[i].imm = static_cast<int16_t>(x | y << 1);
            } else if (IsCompareBranch(ops, i + 4, VMPAIR_VV)) {
                ops[i].kind = branch == VMOP_BT ? VMOP_SS_CMP_BT : VMOP_SS_CMP_BF;
                ops[i].imm = static_cast<int16_t>(x | y << 1);
            }
            continue;
        }
        if (next.kind != VMOP_CONV_VI || next.words != 1 || ops[i + 3].words != 2)
            continue;
        uint8_t element = ops[i + 3].kind;
        bool selfArray = element == VMOP_PUSH_SELF_ELEM || element == VMOP_POP_SELF_ELEM;
        if (element == VMOP_PUSH_LOCAL_ELEM || element == VMOP_PUSH_SELF_ELEM)
            ops[i].kind = VMOP_ELEM_READ_AT;
        else if (element == VMOP_POP_LOCAL_ELEM || element == VMOP_POP_SELF_ELEM)
            ops[i].kind = VMOP_ELEM_WRITE_AT;
        else
            continue;
        ops[i].imm = static_cast<int16_t>(x | (selfArray ? 2 : 0));
    }
}

// "b = b op constant" on a built-in variable: push b (2 words), push.d c (3
// words) and a .d.v form, or a 16-bit push of c (1 word) and a .i.v form,
// then pop b (2 words) with the same operand.
void FuseBuiltinUpdates(VMDecoded* decoded)
{
    VMOp* ops = decoded->ops;
    int32_t count = decoded->count;
    for (int32_t i = 0; i + 2 < count; ++i) {
        const VMOp& push = ops[i];
        if (push.kind != VMOP_PUSH_BUILTIN || push.words != 2)
            continue;
        bool real = ops[i + 2].kind == VMOP_PUSH_D && ops[i + 2].words == 3;
        bool small = ops[i + 2].kind == VMOP_PUSH_I16 && ops[i + 2].words == 1;
        int32_t at = i + 2 + (real ? 3 : 1);   // the operation
        if ((!real && !small) || at + 1 >= count)
            continue;
        int32_t arith = ArithOf(ops[at], real ? VMPAIR_VD : VMPAIR_VI);
        const VMOp& pop = ops[at + 1];
        if (arith < 0 || pop.kind != VMOP_POP_BUILTIN || pop.words != 2 || pop.arg != push.arg || pop.imm != push.imm)
            continue;
        int32_t position = 0;
        if (push.arg < g_BuiltinVariableCount)
            for (int32_t axis : {0, 1})
                if (g_BuiltinVariables[push.arg].getter == g_PositionGetters[axis] &&
                    g_BuiltinVariables[push.arg].setter == g_PositionSetters[axis])
                    position = 16 << axis;
        ops[i].kind = VMOP_BUILTIN_UPDATE;
        ops[i].imm = static_cast<int16_t>(arith | (small ? 4 : 0) | (push.imm == SCOPE_SELF_OR_GLOBAL ? 8 : 0) | position);
    }
    // x then y (or y then x), one right after the other: the first moves
    // both at once.
    for (int32_t i = 0; i < count; ++i) {
        VMOp& first = ops[i];
        if (first.kind != VMOP_BUILTIN_UPDATE || (first.imm & 0x30) == 0)
            continue;
        int32_t next = i + VM_BuiltinUpdateWords(first);
        if (next < count && ops[next].kind == VMOP_BUILTIN_UPDATE &&
            (ops[next].imm & 0x30) == ((first.imm & 0x30) ^ 0x30))
            first.imm = static_cast<int16_t>(first.imm | 0x40);
    }
}

void Fuse(VMDecoded* decoded)
{
    VMOp* ops = decoded->ops;
    int32_t count = decoded->count;
    FuseBuiltinUpdates(decoded);
    // x op constant: push x (2 words), then push.d c (3 words) and a .d.v
    // form, or a 16-bit push of c (1 word) and a .i.v form; an arithmetic
    // form, or a comparison followed by a fast bt/bf. Done before the
    // comparison fusion below changes the comparison ops.
    for (int32_t i = 0; i + 2 < count; ++i) {
        int32_t source = SourceOf(ops[i]);
        if (source < 0)
            continue;
        bool real = ops[i + 2].kind == VMOP_PUSH_D && ops[i + 2].words == 3;
        bool small = ops[i + 2].kind == VMOP_PUSH_I16 && ops[i + 2].words == 1;
        int32_t at = i + 2 + (real ? 3 : 1);   // the operation
        if ((!real && !small) || at + 1 >= count || ops[at].words != 1)
            continue;
        int32_t pair = real ? VMPAIR_VD : VMPAIR_VI;
        uint8_t branch = ops[at + 1].kind;
        if (int32_t arith = ArithOf(ops[at], pair); arith >= 0) {
            ops[i].kind = static_cast<uint8_t>((real ? VMOP_VC_ARITH : VMOP_VK_ARITH) + 3 * arith + source);
        } else if (IsCompareBranch(ops, at, pair)) {
            int32_t base = real ? (branch == VMOP_BT ? VMOP_VC_CMP_BT : VMOP_VC_CMP_BF)
                                : (branch == VMOP_BT ? VMOP_VK_CMP_BT : VMOP_VK_CMP_BF);
            ops[i].kind = static_cast<uint8_t>(base + source);
            ops[i].imm = static_cast<int16_t>(ops[at].arg);
        }
    }
    FuseSlotForms(decoded);
    // return x: push x (2 words) and ret.v.
    for (int32_t i = 0; i + 2 < count; ++i) {
        int32_t source = SourceOf(ops[i]);
        if (source >= 0 && ops[i + 2].kind == VMOP_RET_V && ops[i + 2].words == 1) {
            ops[i].kind = VMOP_RET_SLOT;
            ops[i].imm = static_cast<int16_t>(source);
        }
    }
    // A comparison whose next instruction is a fast bt/bf becomes one op
    // that branches on the result directly. The branch keeps its own op for
    // jumps that land on it.
    for (int32_t i = 0; i + 1 < count; ++i) {
        VMOp* op = &ops[i];
        if (op->kind < VMOP_CMP || op->kind > VMOP_CMP_LAST || op->words != 1)
            continue;
        const VMOp& next = ops[i + 1];
        if (next.kind == VMOP_BT || next.kind == VMOP_BF)
            op->kind = static_cast<uint8_t>((next.kind == VMOP_BT ? VMOP_CMP_BT : VMOP_CMP_BF) + (op->kind - VMOP_CMP));
    }
}

// Buffers that have a decoded form, for finding the ones a rewritten code
// word belongs to.
std::unordered_set<VMBuffer*>& DecodedBuffers()
{
    static auto* buffers = new std::unordered_set<VMBuffer*>;
    return *buffers;
}

}  // namespace

VMDecoded* VM_BuildDecoded(VMBuffer* buffer)
{
    if (buffer == nullptr || buffer->data == nullptr || buffer->size <= 0)
        return nullptr;
    if (buffer->decoded == nullptr) {
        buffer->decoded = Build(buffer);
        if (buffer->decoded != nullptr) {
            buffer->decoded->buffer = buffer;
            DecodedBuffers().insert(buffer);
        }
    }
    return buffer->decoded;
}

void VM_FreeDecoded(VMDecoded* decoded)
{
    if (decoded == nullptr)
        return;
    if (decoded->buffer != nullptr)
        DecodedBuffers().erase(decoded->buffer);
    delete[] decoded->ops;
    delete decoded;
}

void VM_CodeWordsChanged(const void* const* addresses, int32_t count)
{
    for (VMBuffer* buffer : DecodedBuffers()) {
        VMDecoded* decoded = buffer->decoded;
        bool holds = false;
        for (int32_t i = 0; i < count && !holds; ++i) {
            auto* at = static_cast<const uint8_t*>(addresses[i]);
            holds = at >= buffer->data && at < buffer->data + buffer->size;
        }
        if (decoded == nullptr || !holds)
            continue;
        // The ops array stays where it is (a running loop holds it); only
        // its entries are replaced by those of the code as it is now.
        VMDecoded* fresh = Build(buffer);
        if (fresh == nullptr || fresh->count != decoded->count) {
            // No memory for a fresh form: every op goes through its handler.
            for (int32_t i = 0; i < decoded->count; ++i)
                if (decoded->ops[i].kind != VMOP_END)
                    decoded->ops[i].kind = VMOP_GENERIC;
        } else {
            std::memcpy(decoded->ops, fresh->ops, sizeof(VMOp) * static_cast<size_t>(decoded->count));
        }
        VM_FreeDecoded(fresh);
    }
}
