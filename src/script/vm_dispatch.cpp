// The interpreter's dispatch loop (VM_Run).
//
// The loop walks the pre-decoded ops of the running buffer (vm_decode.h) with
// a jump table of labels: the frequent plain forms run inline with the code
// pointer, op pointer, stack bounds, locals and self held in registers; any
// other instruction, and any fast form whose run-time conditions fail, runs
// through the handler table ("generic"), after which every cached value is
// reloaded from the context because handlers may call, return, grow the
// stack or switch code.
#include <cstring>

#include "script/builtin_variables.h"
#include "script/code.h"
#include "script/error_report.h"
#include "script/js_seam.h"
#include "script/object_base.h"
#include "script/opcodes.h"
#include "script/script.h"
#include "script/variable_access.h"
#include "script/variable_scope.h"
#include "script/vm_call.h"
#include "script/vm_call_locals.h"
#include "script/vm_decode.h"
#include "script/vm_exec.h"
#include "script/vm_fast_paths.h"
#include "script/vm_handlers.h"
#include "script/vm_ops_common.h"
#include "script/vm_stack_shape.h"
#include "script/vm_string_table.h"

namespace {

// Moves what a finished run left on its stack into the result; returns the
// bytes it took from the top. A run that an exception leaves has no result:
// what lies on its stack was dropped.
int32_t TakeResult(VMExec* ctx, uint8_t* sp, RValue* result)
{
    if (result == nullptr || ctx->aborted || sp >= ctx->framePointer || g_VMState.jsExceptionPending)
        return 0;
    RValue v = RValue_Undefined();
    int32_t size = 16;
    if (ctx->retType >= 0) {
        size = VM_TypeStackSize(ctx->retType);
        if (size == 0 || ctx->framePointer - sp < size)
            return 0;
        v.flags = 0;
        v.v64 = 0;
        VM_ToRValue(&v, ctx->retType, sp);
    } else {
        if (ctx->framePointer - sp < 16)
            return 0;
        v = VM_LoadValue(sp);
    }
    if (RValue_NeedsFree(*result))
        RValue_Free(result);
    *result = v;
    return size;
}

// A set value that holds no reference: copies and drops as plain bytes.
inline bool IsPlain(const RValue& v) { return !VM_HoldsRef(v) && RValue_Kind(v) != VALUE_UNSET; }

// The dense slot `k` of an object, or null.
inline RValue* DenseSlot(QVObjectBase* o, int32_t k) { return o != nullptr ? o->FindSlot(k) : nullptr; }

// Argument n of the running code when it was passed.
inline bool PassedArgument(int32_t n, RValue* out)
{
    if (n >= g_VMArgCount || g_VMArgPointer == nullptr)
        return false;
    *out = VM_ArgumentGet(n);
    return true;
}

// A variable read starts with no instance or array error recorded, as in
// the push handler.
inline void ClearReadRecords()
{
    g_InstanceNotFound = false;
    g_ArrayError.recorded = false;
}

// The reference-free value of a set element of an array, or null.
inline const RValue* PlainElement(const RValue* array, int32_t index)
{
    const RValue* element = Array_GetElementPtr(array, index);
    return element != nullptr && IsPlain(*element) ? element : nullptr;
}

// Stores a reference-free v at `index` of an array record the slot owns
// (nothing to copy first); elements outside the record grow it through the
// array code. False, with nothing changed, for anything else.
inline bool StorePlainElement(RValue* array, int32_t index, const RValue& v)
{
    if (RValue_Kind(*array) != VALUE_ARRAY || array->pRefArray == nullptr || array->pRefArray->owner != array ||
        index < 0 || !IsPlain(v))
        return false;
    g_ArrayError.recorded = false;
    if (!RefArray_StorePlain(array->pRefArray, index, v))
        RValue_ArraySet(array, &v, index);
    return true;
}

// The decoded op a script's code starts at, or null when its code is not
// decoded or its entry is not an instruction inside it: such calls go
// through the handler.
inline const VMOp* DecodedEntry(const CCode* callee)
{
    const VMBuffer* buffer = callee->bytecode;
    const VMDecoded* decoded = buffer->decoded;
    int32_t entry = callee->entryOffset;
    if (decoded == nullptr || (entry & 3) != 0 || entry < 0 || entry >= buffer->size) [[unlikely]]
        return nullptr;
    return decoded->ops + (entry >> 2);
}

// The scope of a built-in variable op's operand.
inline int32_t BuiltinScopeOf(const VMOp& op)
{
    if (op.kind == VMOP_BUILTIN_UPDATE)
        return (op.imm & 8) != 0 ? SCOPE_SELF_OR_GLOBAL : SCOPE_SELF;
    return op.imm;
}

// x op c for the operation `arith` (VMArith) of a built-in update.
inline double UpdateArith(int32_t arith, double x, double c)
{
    switch (arith) {
    case VMARITH_ADD: return x + c;
    case VMARITH_SUB: return x - c;
    case VMARITH_MUL: return x * c;
    default: return x / c;
    }
}

// The constant of the built-in update op at `op`.
inline double UpdateConstant(const VMOp* op, const VMOp* ops, const uint8_t* code)
{
    return (op->imm & 4) != 0 ? static_cast<double>(op[2].imm) : VM_Load<double>(code + (op - ops + 2) * 4 + 4);
}

// The position after the update op at `op` of an instance's x or y, when the
// variable still has the accessors of the axis it had when decoded.
inline bool UpdatedPosition(const CInstanceBase* instance, const VMOp* op, const VMOp* ops, const uint8_t* code,
                            int32_t* axis, float* moved)
{
    *axis = (op->imm & 0x20) != 0 ? 1 : 0;
    if (op->arg >= g_BuiltinVariableCount || g_BuiltinVariables[op->arg].getter != g_PositionGetters[*axis] ||
        g_BuiltinVariables[op->arg].setter != g_PositionSetters[*axis])
        return false;
    *moved = static_cast<float>(
        UpdateArith(op->imm & 3, *axis == 0 ? instance->x : instance->y, UpdateConstant(op, ops, code)));
    return true;
}

// "b = b op c" for an update op whose b was x or y when decoded: while b
// keeps their accessors and self is an instance, the position moves as the
// getter and setter would move it, without the value round trip; an update
// of the other axis right after it moves with it. Returns the words done, 0
// (nothing done) otherwise. Out of line: the loop keeps its registers.
[[gnu::noinline]] int32_t MovePosition(CInstance* self, const VMOp* op, const VMOp* ops, const uint8_t* code)
{
    CInstanceBase* instance = Instance_IfInstance(self);
    int32_t axis;
    float position[2];
    if (instance == nullptr || !UpdatedPosition(instance, op, ops, code, &axis, &position[0]))
        return 0;
    int32_t words = VM_BuiltinUpdateWords(*op);
    position[1] = axis == 0 ? instance->y : instance->x;
    int32_t otherAxis;
    if ((op->imm & 0x40) != 0 && UpdatedPosition(instance, op + words, ops, code, &otherAxis, &position[1]))
        words += VM_BuiltinUpdateWords(op[words]);
    // what the pushes and the pops leave behind
    g_InstanceNotFound = false;
    g_ArrayError.recorded = false;
    if (axis == 0)
        instance->SetPosition(position[0], position[1]);
    else
        instance->SetPosition(position[1], position[0]);
    return words;
}

// A comparison of two reals: the JavaScript-mode kinds (7 <, 8 >, 9 <=,
// 10 >=) compare exactly, NaN answering false; the plain ones (1..6) within
// the epsilon.
inline int32_t DecideReals(int32_t kind, double l, double r)
{
    if (kind >= 7) [[unlikely]]
        return kind == 7 ? l < r : kind == 8 ? l > r : kind == 9 ? l <= r : l >= r;
    return VM_CompareDecide(kind, l - r, g_MathEpsilon);
}
// Bytes of the right (top) and left items of a binary form's operand pair.
constexpr int32_t kRightSize[VMPAIR_COUNT] = {16, 16, 8, 8, 4, 16};   // VV DV VD DD VI IV
constexpr int32_t kLeftSize[VMPAIR_COUNT] = {16, 8, 16, 8, 16, 4};

// A real from a .i item (size 4), a .d item (size 8) or a real value (size
// 16); mixed with a real, an integer counts as its double.
inline bool ReadRealItem(int32_t size, const uint8_t* p, double* out)
{
    if (size == 4) {
        *out = VM_Load<int32_t>(p);
        return true;
    }
    if (size == 8) {
        *out = VM_Load<double>(p);
        return true;
    }
    RValue v = VM_LoadValue(p);
    *out = v.val;
    return RValue_Kind(v) == VALUE_REAL;
}

}  // namespace

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#endif

void VM_Run(VMExec* ctx, RValue* result)
{
    ++g_VMRunCount;
    uint8_t* sp = ctx->framePointer;
    int32_t savedArgCount = g_VMArgCount;
    g_VMState.exec = ctx;

#define KINET_ARITH_LABELS(op) &&L_##op##_VV, &&L_##op##_DV, &&L_##op##_VD, &&L_##op##_DD, &&L_##op##_VI, &&L_##op##_IV
    static void* const kJump[] = {
        &&L_GENERIC, &&L_END, &&L_PUSH_D, &&L_PUSH_W, &&L_PUSH_I16,
        &&L_PUSH_LOCAL, &&L_PUSH_SELF, &&L_PUSH_GLOBAL, &&L_PUSH_ARG, &&L_POP_LOCAL, &&L_POP_SELF,
        KINET_ARITH_LABELS(ADD), KINET_ARITH_LABELS(SUB), KINET_ARITH_LABELS(MUL), KINET_ARITH_LABELS(DIV),
        KINET_ARITH_LABELS(CMP), KINET_ARITH_LABELS(CMP_BT), KINET_ARITH_LABELS(CMP_BF),
        &&L_CALL_SCRIPT, &&L_RET_V, &&L_B, &&L_BT, &&L_BF,
        &&L_VC_ADD_LOCAL, &&L_VC_ADD_SELF, &&L_VC_ADD_ARG, &&L_VC_SUB_LOCAL, &&L_VC_SUB_SELF, &&L_VC_SUB_ARG,
        &&L_VC_MUL_LOCAL, &&L_VC_MUL_SELF, &&L_VC_MUL_ARG, &&L_VC_DIV_LOCAL, &&L_VC_DIV_SELF, &&L_VC_DIV_ARG,
        &&L_VC_BT_LOCAL, &&L_VC_BT_SELF, &&L_VC_BT_ARG, &&L_VC_BF_LOCAL, &&L_VC_BF_SELF, &&L_VC_BF_ARG,
        &&L_VK_ADD_LOCAL, &&L_VK_ADD_SELF, &&L_VK_ADD_ARG, &&L_VK_SUB_LOCAL, &&L_VK_SUB_SELF, &&L_VK_SUB_ARG,
        &&L_VK_MUL_LOCAL, &&L_VK_MUL_SELF, &&L_VK_MUL_ARG, &&L_VK_DIV_LOCAL, &&L_VK_DIV_SELF, &&L_VK_DIV_ARG,
        &&L_VK_BT_LOCAL, &&L_VK_BT_SELF, &&L_VK_BT_ARG, &&L_VK_BF_LOCAL, &&L_VK_BF_SELF, &&L_VK_BF_ARG,
        &&L_PUSH_LOCAL_ELEM, &&L_PUSH_SELF_ELEM, &&L_POP_LOCAL_ELEM, &&L_POP_SELF_ELEM,
        &&L_CONV_DV, &&L_CONV_IV, &&L_CONV_BV, &&L_CONV_VI, &&L_CONV_VD, &&L_CONV_VB,
        &&L_APPEND_LOCAL, &&L_APPEND_SELF,
        &&L_SS_ADD, &&L_SS_SUB, &&L_SS_MUL, &&L_SS_DIV, &&L_SS_CMP_BT, &&L_SS_CMP_BF,
        &&L_TS_ADD, &&L_TS_SUB, &&L_TS_MUL, &&L_TS_DIV,
        &&L_ELEM_READ_AT, &&L_ELEM_WRITE_AT, &&L_RET_SLOT, &&L_EXIT, &&L_CALL_BUILTIN, &&L_CALL_VALUE, &&L_PUSH_SCOPE_HEAD,
        &&L_PUSH_BUILTIN, &&L_POP_BUILTIN, &&L_BUILTIN_UPDATE, &&L_POP_LOCAL_D, &&L_POP_SELF_D,
        &&L_PUSH_MEMBER, &&L_POP_MEMBER,
    };
    static_assert(sizeof kJump / sizeof kJump[0] == VMOP_KIND_COUNT, "one label per op kind");
#undef KINET_ARITH_LABELS

    const uint8_t* code = nullptr;
    const VMOp* ops = nullptr;
    const VMOp* op = nullptr;
    uint8_t* stackLow = nullptr;
    uint8_t* stackEnd = nullptr;
    QVObjectBase* locals = nullptr;
    QVObjectBase* selfObject = nullptr;
    int32_t pc = 0;
    RValue returned;   // the value a fast return hands to the caller
    RValue accessorValue;   // what a built-in variable's accessor reads or stores
    bool accessorOk = false;

#define DISPATCH() goto* kJump[op->kind]
#define NEXT(words) \
    do {            \
        op += (words); \
        DISPATCH(); \
    } while (0)
// A branch of the fast path to op `target`, counted; every 4096th polls
// (messages, stop requests, the debugger). A poll that started debugger
// stepping leaves the fast path at the target so every later instruction is
// checked.
#define KINET_BRANCH_TO(target)                                       \
    do {                                                              \
        const VMOp* to = (target);                                    \
        if ((g_VMBranchCount++ & 0xFFF) == 0xFFF) [[unlikely]] {      \
            if (VM_PeriodicCheck())                                   \
                goto stopRequested;                                   \
            if (g_VMState.debugStepCheck != nullptr) {                \
                ctx->pc = static_cast<int32_t>(to - ops) * 4;         \
                goto reload;                                          \
            }                                                         \
        }                                                             \
        op = to;                                                      \
        DISPATCH();                                                   \
    } while (0)

reload:
    if (g_VMState.jsExceptionPending) [[unlikely]] {
        // An exhausted native stack abandons the run it was found in: no
        // try block takes it.
        if (g_VMState.stackExhausted) {
            VM_AbortRun(ctx);
            goto finished;
        }
        // A thrown exception unwinds script frames until a catching context
        // takes it.
        if (g_VMJSHooks.catchingContext() == ctx) {
            uint8_t* stop = g_VMJSHooks.catchStackPosition();
            if (ctx->framePointer != stop && ctx->depth > 0 && !ctx->aborted) {
                sp = VM_ReturnFromScript(sp, ctx);
                goto reload;
            }
            sp = stop - 16;
            VM_StoreValue(sp, g_VMJSHooks.takeException());
            g_VMState.jsExceptionPending = false;
        } else if (ctx->depth > 0 && !ctx->aborted) {
            sp = VM_ReturnFromScript(sp, ctx) - 16;
            VM_StoreValue(sp, RValue_Real(0.0));
            goto reload;
        } else {
            goto finished;
        }
    }
    pc = ctx->pc;
    if (pc >= ctx->codeSize)
        goto codeEnd;
    if (pc < 0) [[unlikely]] {
        VM_Error(ctx, "Code position %d outside the code", pc);
        VM_AbortRun(ctx);
        goto codeEnd;
    }
    code = ctx->codeData;
    // While the debugger steps every instruction is checked first. Stepping
    // can only start in a handler or in a fast branch's poll, and both come
    // back here, so the check needs no place on the generic path itself.
    if (g_VMState.debugStepCheck != nullptr) [[unlikely]]
        goto checkedStep;
    {
        const VMDecoded* decoded = (pc & 3) == 0 ? VM_Decoded(ctx->codeBuffer) : nullptr;
        if (decoded == nullptr)
            goto step;
        ops = decoded->ops;
    }
    op = ops + (pc >> 2);
    stackLow = ctx->stackBase + VM_STACK_MARGIN;
    stackEnd = VM_StackEnd(ctx);
    locals = ctx->locals;
    selfObject = Instance_Base(ctx->self);
    DISPATCH();

    // ---- through the handler table ---------------------------------------------
L_GENERIC:
    pc = static_cast<int32_t>(op - ops) * 4;
step : {
    uint32_t word = VM_Load<uint32_t>(code + pc);
    ctx->instructionPc = pc;
    ctx->pc = pc + 4 + (VM_HasExtraOperand(word) ? g_VMOperandSize[VM_Type1(word)] : 0);
    sp = g_VMHandlers[VM_HandlerIndex(word)](word, sp, code + pc + 4, ctx);
}
afterHandler:
    // Every handler pushes at most one item past the margin, so one check
    // here keeps the stack inside its block.
    if (sp - ctx->stackBase < VM_STACK_MARGIN) [[unlikely]]
        sp = VM_CheckStack(sp, ctx);
    if (sp > VM_StackEnd(ctx)) [[unlikely]] {
        VM_Error(ctx, "Value stack underflow");
        sp = VM_StackEnd(ctx);
        VM_AbortRun(ctx);
    }
    goto reload;

    // One instruction while the debugger steps: its check may stop here (the
    // break word runs in place of the instruction) or end the run.
checkedStep : {
    uint32_t word = VM_Load<uint32_t>(code + pc);
    ctx->instructionPc = pc;
    VMDebugAction action = g_VMState.debugStepCheck(ctx);
    if (action == VMDebugAction::End) {
        VM_AbortRun(ctx);
        goto codeEnd;
    }
    if (action == VMDebugAction::Stop)
        word = VM_STEP_BREAK_WORD;
    ctx->pc = pc + 4 + (VM_HasExtraOperand(word) ? g_VMOperandSize[VM_Type1(word)] : 0);
    sp = g_VMHandlers[VM_HandlerIndex(word)](word, sp, code + pc + 4, ctx);
    goto afterHandler;
}

L_EXIT:
    // exit in the run's own code ends the run as its handler would; in a
    // script it returns through the handler.
    if (ctx->depth != 0) [[unlikely]]
        goto L_GENERIC;
    ctx->instructionPc = static_cast<int32_t>(op - ops) * 4;
    ctx->pc = ctx->codeSize;
    goto finished;
L_END:
    ctx->pc = static_cast<int32_t>(op - ops) * 4;
codeEnd:
    // Running off the end of a script's code returns 0 to its caller.
    if (ctx->depth > 0 && !ctx->aborted) {
        if (sp < ctx->framePointer && !VM_IsBaseFrame(ctx->framePointer)) [[unlikely]]
            VM_ReleaseLeftItems(ctx, sp, 0);
        sp = VM_ReturnFromScript(sp, ctx) - 16;
        VM_StoreValue(sp, RValue_Real(0.0));
        goto reload;
    }
    goto finished;

    // ---- constants -------------------------------------------------------------
L_PUSH_D:
    if (sp - 8 < stackLow) [[unlikely]]
        goto L_GENERIC;
    sp -= 8;
    std::memcpy(sp, code + (op - ops) * 4 + 4, 8);
    NEXT(3);
L_PUSH_W:
    if (sp - 4 < stackLow) [[unlikely]]
        goto L_GENERIC;
    sp -= 4;
    std::memcpy(sp, code + (op - ops) * 4 + 4, 4);
    NEXT(2);
L_PUSH_I16:
    if (sp - 4 < stackLow) [[unlikely]]
        goto L_GENERIC;
    sp -= 4;
    VM_Store<int32_t>(sp, op->imm);
    NEXT(1);

    // ---- variables -------------------------------------------------------------
    // A set, reference-free value of a dense slot.
#define KINET_PUSH_SLOT(label, object)                                          \
    label : {                                                                  \
        const RValue* slot = DenseSlot(object, op->arg);                       \
        if (slot == nullptr || !IsPlain(*slot) || sp - 16 < stackLow) [[unlikely]] \
            goto L_GENERIC;                                                    \
        sp -= 16;                                                              \
        VM_CopyValue(sp, slot);                                                \
        NEXT(2);                                                               \
    }
    KINET_PUSH_SLOT(L_PUSH_LOCAL, locals)
    KINET_PUSH_SLOT(L_PUSH_SELF, selfObject)
    KINET_PUSH_SLOT(L_PUSH_GLOBAL, g_GlobalObject)
#undef KINET_PUSH_SLOT
L_PUSH_ARG : {
    RValue v;
    if (!PassedArgument(op->arg, &v) || !IsPlain(v) || sp - 16 < stackLow) [[unlikely]]
        goto L_GENERIC;
    ClearReadRecords();
    sp -= 16;
    VM_StoreValue(sp, v);
    NEXT(2);
}
    // A reference-free value into a dense slot that holds no reference.
#define KINET_POP_SLOT(label, object)                                           \
    label : {                                                                  \
        RValue* slot = DenseSlot(object, op->arg);                             \
        if (slot == nullptr || VM_HoldsRef(*slot) || sp + 16 > stackEnd) [[unlikely]] \
            goto L_GENERIC;                                                    \
        RValue v = VM_LoadValue(sp);                                           \
        if (VM_HoldsRef(v) || (RValue_Kind(v) == VALUE_UNSET && g_VMJSMode)) [[unlikely]] \
            goto L_GENERIC;                                                    \
        g_ArrayError.recorded = false;                                         \
        *slot = v;                                                             \
        sp += 16;                                                              \
        NEXT(2);                                                               \
    }
    KINET_POP_SLOT(L_POP_LOCAL, locals)
    KINET_POP_SLOT(L_POP_SELF, selfObject)
#undef KINET_POP_SLOT
    // A .d item into a dense slot that holds no reference: the real it
    // makes replaces the slot whole, as the handler's store does.
#define KINET_POP_REAL_SLOT(label, object)                                      \
    label : {                                                                  \
        RValue* slot = DenseSlot(object, op->arg);                             \
        if (slot == nullptr || VM_HoldsRef(*slot) || sp + 8 > stackEnd) [[unlikely]] \
            goto L_GENERIC;                                                    \
        g_ArrayError.recorded = false;                                         \
        *slot = RValue_Real(VM_Load<double>(sp));                              \
        sp += 8;                                                               \
        NEXT(2);                                                               \
    }
    KINET_POP_REAL_SLOT(L_POP_LOCAL_D, locals)
    KINET_POP_REAL_SLOT(L_POP_SELF_D, selfObject)
#undef KINET_POP_REAL_SLOT

    // A built-in variable of self runs its accessor directly. The accessor
    // may report an error, which ends the run: the instruction's position is
    // set first, and a run that no longer goes on to the next instruction
    // (or must now be checked step by step) continues through the reload.
#define KINET_ACCESSOR_CALL(call)                                               \
    pc = static_cast<int32_t>(op - ops) * 4;                                   \
    ctx->instructionPc = pc;                                                   \
    ctx->pc = pc + 8;                                                          \
    call;
#define KINET_AFTER_ACCESSOR()                                                  \
    if (ctx->pc != pc + 8 || g_VMState.jsExceptionPending || g_VMState.debugStepCheck != nullptr) [[unlikely]] \
        goto afterHandler;                                                     \
    NEXT(2);
L_PUSH_BUILTIN : {
    if (op->arg >= g_BuiltinVariableCount || g_BuiltinVariables[op->arg].getter == nullptr || sp - 16 < stackLow)
        [[unlikely]] goto L_GENERIC;
    ClearReadRecords();
    accessorValue = RValue_Unset();
    KINET_ACCESSOR_CALL(accessorOk = g_BuiltinVariables[op->arg].getter(ctx->self, ARRAY_NO_INDEX, &accessorValue))
    goto pushBuiltinValue;
}
L_BUILTIN_UPDATE : {
    if ((op->imm & 0x30) != 0) {
        if (int32_t words = MovePosition(ctx->self, op, ops, code); words > 0) [[likely]]
            NEXT(words);
    }
    // Reads as the push would; a value that is not a real goes on as the
    // push's result and the rest of the sequence runs one by one.
    if (op->arg >= g_BuiltinVariableCount || g_BuiltinVariables[op->arg].getter == nullptr ||
        !g_BuiltinVariables[op->arg].canSet || sp - 16 < stackLow) [[unlikely]]
        goto L_GENERIC;
    const BuiltinVariable& variable = g_BuiltinVariables[op->arg];
    ClearReadRecords();
    accessorValue = RValue_Unset();
    KINET_ACCESSOR_CALL(accessorOk = variable.getter(ctx->self, ARRAY_NO_INDEX, &accessorValue))
    if (!accessorOk || RValue_Kind(accessorValue) != VALUE_REAL || ctx->pc != pc + 8 ||
        g_VMState.jsExceptionPending || g_VMState.debugStepCheck != nullptr) [[unlikely]]
        goto pushBuiltinValue;
    const double result = UpdateArith(op->imm & 3, accessorValue.val, UpdateConstant(op, ops, code));
    // then stores as the pop would, at the pop's position
    const int32_t id = op->arg;
    const int32_t scope = BuiltinScopeOf(*op);
    op += VM_BuiltinUpdateWords(*op) - 2;
    accessorValue = RValue_Real(result);
    g_ArrayError.recorded = false;
    KINET_ACCESSOR_CALL(accessorOk = variable.setter(ctx->self, ARRAY_NO_INDEX, &accessorValue))
    if (!accessorOk || g_ArrayError.recorded) [[unlikely]]
        VM_ReportBuiltinStore(ctx, accessorOk, scope, id);
    KINET_AFTER_ACCESSOR()
}
pushBuiltinValue:
    sp -= 16;
    if (!accessorOk || (RValue_Kind(accessorValue) == VALUE_UNSET && !g_VMJSMode)) [[unlikely]] {
        VM_FinishBuiltinPush(op->arg, BuiltinScopeOf(*op), accessorOk, accessorValue, sp, ctx);
        goto afterHandler;
    }
    VM_StoreValue(sp, accessorValue);
    KINET_AFTER_ACCESSOR()
L_POP_BUILTIN : {
    if (op->arg >= g_BuiltinVariableCount || !g_BuiltinVariables[op->arg].canSet || sp + 16 > stackEnd) [[unlikely]]
        goto L_GENERIC;
    accessorValue = VM_LoadValue(sp);
    if (RValue_Kind(accessorValue) == VALUE_UNSET && g_VMJSMode) [[unlikely]]
        goto L_GENERIC;
    g_ArrayError.recorded = false;
    KINET_ACCESSOR_CALL(accessorOk = g_BuiltinVariables[op->arg].setter(ctx->self, ARRAY_NO_INDEX, &accessorValue))
    sp += 16;
    if (!accessorOk || g_ArrayError.recorded) [[unlikely]]
        VM_ReportBuiltinStore(ctx, accessorOk, op->imm, op->arg);
    if (VM_HoldsRef(accessorValue))
        RValue_Free(&accessorValue);
    KINET_AFTER_ACCESSOR()
}

    // A member of an object value (on top) through the JavaScript runtime,
    // which may run an accessor: the run goes on in line only when that
    // left it where it was (as after a built-in call).
#define KINET_AFTER_MEMBER()                                                    \
    if (ctx->pc != pc + 8 || ctx->codeData != code || ctx->codeBuffer->decoded == nullptr || \
        ctx->codeBuffer->decoded->ops != ops || g_VMState.jsExceptionPending || g_VMState.debugStepCheck != nullptr || \
        sp - ctx->stackBase < VM_STACK_MARGIN || sp > VM_StackEnd(ctx)) [[unlikely]] \
        goto afterHandler;                                                     \
    stackLow = ctx->stackBase + VM_STACK_MARGIN;                               \
    stackEnd = VM_StackEnd(ctx);                                               \
    locals = ctx->locals;                                                      \
    selfObject = Instance_Base(ctx->self);                                     \
    NEXT(2);
L_PUSH_MEMBER : {
    if (g_VMJSVariableHooks.readMember == nullptr || sp + 16 > stackEnd) [[unlikely]]
        goto L_GENERIC;
    RValue object = VM_LoadValue(sp);
    if (RValue_Kind(object) != VALUE_OBJECT) [[unlikely]]
        goto L_GENERIC;
    ClearReadRecords();
    accessorValue = RValue_Unset();
    KINET_ACCESSOR_CALL(accessorOk = g_VMJSVariableHooks.readMember(&object, op->arg, ctx, &accessorValue))
    if (!accessorOk) [[unlikely]]
        goto L_GENERIC;
    VM_StoreValue(sp, accessorValue);
    KINET_AFTER_MEMBER()
}
L_POP_MEMBER : {
    if (g_VMJSVariableHooks.writeMember == nullptr || sp + 32 > stackEnd) [[unlikely]]
        goto L_GENERIC;
    RValue object = VM_LoadValue(sp);
    accessorValue = VM_LoadValue(sp + 16);
    if (RValue_Kind(object) != VALUE_OBJECT || RValue_Kind(accessorValue) == VALUE_UNSET) [[unlikely]]
        goto L_GENERIC;
    g_ArrayError.recorded = false;
    KINET_ACCESSOR_CALL(accessorOk = g_VMJSVariableHooks.writeMember(&object, op->arg, ctx, accessorValue))
    if (!accessorOk) [[unlikely]]
        goto L_GENERIC;
    sp += 32;
    if (g_ArrayError.recorded) [[unlikely]]
        VM_ReportBuiltinStore(ctx, true, SCOPE_MEMBER, op->arg);
    if (RValue_NeedsFree(accessorValue))
        RValue_Free(&accessorValue);
    KINET_AFTER_MEMBER()
}
#undef KINET_AFTER_MEMBER
#undef KINET_AFTER_ACCESSOR
#undef KINET_ACCESSOR_CALL

    // ---- array elements ------------------------------------------------------------
    // The index is the .i item on top. A read needs an element in range that
    // is set and holds no reference; a write needs a record the slot owns
    // (nothing to copy first) and a reference-free value. Elements outside
    // the record grow it through the array code.
#define KINET_PUSH_ELEMENT(label, object)                                                  \
    label : {                                                                             \
        const RValue* slot = DenseSlot(object, op->arg);                                  \
        if (slot == nullptr || RValue_Kind(*slot) != VALUE_ARRAY || sp + 4 > stackEnd ||  \
            sp - 12 < stackLow) [[unlikely]]                                              \
            goto L_GENERIC;                                                               \
        const RValue* element = PlainElement(slot, VM_Load<int32_t>(sp));                 \
        if (element == nullptr) [[unlikely]]                                              \
            goto L_GENERIC;                                                               \
        ClearReadRecords();                                                               \
        sp -= 12;                                                                         \
        VM_CopyValue(sp, element);                                                        \
        NEXT(2);                                                                          \
    }
    KINET_PUSH_ELEMENT(L_PUSH_LOCAL_ELEM, locals)
    KINET_PUSH_ELEMENT(L_PUSH_SELF_ELEM, selfObject)
#undef KINET_PUSH_ELEMENT
#define KINET_POP_ELEMENT(label, object)                                                   \
    label : {                                                                             \
        RValue* slot = DenseSlot(object, op->arg);                                        \
        if (slot == nullptr || sp + 20 > stackEnd ||                                      \
            !StorePlainElement(slot, VM_Load<int32_t>(sp), VM_LoadValue(sp + 4))) [[unlikely]] \
            goto L_GENERIC;                                                               \
        sp += 20;                                                                         \
        NEXT(2);                                                                          \
    }
    KINET_POP_ELEMENT(L_POP_LOCAL_ELEM, locals)
    KINET_POP_ELEMENT(L_POP_SELF_ELEM, selfObject)
#undef KINET_POP_ELEMENT

    // ---- conversions -----------------------------------------------------------------
    // An item of `size` bytes becomes a value.
#define KINET_CONV_TO_VALUE(label, type, size, value)                                      \
    label : {                                                                             \
        if (sp + (size) > stackEnd || sp - (16 - (size)) < stackLow) [[unlikely]]         \
            goto L_GENERIC;                                                               \
        type item = VM_Load<type>(sp);                                                    \
        sp -= 16 - (size);                                                                \
        VM_StoreValue(sp, (value));                                                       \
        NEXT(1);                                                                          \
    }
    KINET_CONV_TO_VALUE(L_CONV_DV, double, 8, RValue_Real(item))
    KINET_CONV_TO_VALUE(L_CONV_IV, int32_t, 4, RValue_Real(item))
    KINET_CONV_TO_VALUE(L_CONV_BV, int32_t, 4, RValue_Bool(item != 0))
#undef KINET_CONV_TO_VALUE
#define KINET_CONV_FROM_REAL(label, type, size, expr)                                      \
    label : {                                                                             \
        if (sp + 16 > stackEnd) [[unlikely]]                                              \
            goto L_GENERIC;                                                               \
        RValue v = VM_LoadValue(sp);                                                      \
        if (RValue_Kind(v) != VALUE_REAL) [[unlikely]]                                    \
            goto L_GENERIC;                                                               \
        double d = v.val;                                                                 \
        sp += 16 - (size);                                                                \
        VM_Store<type>(sp, (expr));                                                       \
        NEXT(1);                                                                          \
    }
    KINET_CONV_FROM_REAL(L_CONV_VI, int32_t, 4, VM_TruncToInt32(d))
    KINET_CONV_FROM_REAL(L_CONV_VD, double, 8, d)
    KINET_CONV_FROM_REAL(L_CONV_VB, int32_t, 4, d > 0.5 ? 1 : 0)
#undef KINET_CONV_FROM_REAL

    // ---- string append -------------------------------------------------------------
    // The slot's text grows in place when the slot holds its only reference;
    // anything else runs the sequence instruction by instruction.
#define KINET_APPEND(label, object)                                                        \
    label : {                                                                             \
        RValue* slot = DenseSlot(object, op->arg);                                        \
        if (slot == nullptr || RValue_Kind(*slot) != VALUE_STRING || slot->pRefString == nullptr || \
            slot->pRefString->refCount != 1 || slot->pRefString->text == nullptr) [[unlikely]] \
            goto L_GENERIC;                                                               \
        const char* text = VM_PackageString(VM_Load<int32_t>(code + (op - ops + 2) * 4 + 4)); \
        if (text == nullptr) [[unlikely]]                                                 \
            goto L_GENERIC;                                                               \
        RefString_Append(slot->pRefString, text, static_cast<int32_t>(std::strlen(text))); \
        NEXT(op->imm);                                                                    \
    }
    KINET_APPEND(L_APPEND_LOCAL, locals)
    KINET_APPEND(L_APPEND_SELF, selfObject)
#undef KINET_APPEND

    // ---- arithmetic and comparison ---------------------------------------------
    // Both operands must be reals (rs and ls: their item sizes); the result is
    // a .d item for two .d items, else a real value.
#define KINET_READ_PAIR(pair)                                                              \
    constexpr int32_t rs = kRightSize[pair], ls = kLeftSize[pair];                         \
    double l, r;                                                                          \
    if (sp + rs + ls > stackEnd || !ReadRealItem(rs, sp, &r) || !ReadRealItem(ls, sp + rs, &l)) \
        [[unlikely]] goto L_GENERIC;
    // A real result whose next instruction (`words` ops on) is a fast pop into
    // a dense slot holding no reference goes straight into that slot, as the
    // pop would have stored it.
// Likewise a script's ret.v next returns the result without pushing it,
// when the fast ret.v would take it (sp: where it would be pushed, + 16).
#define KINET_STORE_INTO_NEXT_POP(value, words)                                            \
    {                                                                                     \
        const VMOp* pop = op + (words);                                                   \
        if (pop->kind == VMOP_POP_LOCAL || pop->kind == VMOP_POP_SELF) {                  \
            RValue* slot = DenseSlot(pop->kind == VMOP_POP_LOCAL ? locals : selfObject, pop->arg); \
            if (slot != nullptr && !VM_HoldsRef(*slot)) {                                 \
                g_ArrayError.recorded = false;                                            \
                *slot = RValue_Real(value);                                               \
                NEXT((words) + 2);                                                        \
            }                                                                             \
        } else if (pop->kind == VMOP_RET_V && ctx->depth != 0 && sp <= ctx->framePointer && \
                   !VM_IsBaseFrame(ctx->framePointer)) {                                  \
            returned = RValue_Real(value);                                                \
            goto returnValue;                                                             \
        }                                                                                 \
    }
// A real result of an op `words` long: into the next pop or return, else
// pushed as a value.
#define KINET_REAL_RESULT(value, words)                                                    \
    KINET_STORE_INTO_NEXT_POP(value, words)                                               \
    sp -= 16;                                                                             \
    VM_StoreValue(sp, RValue_Real(value));                                                \
    NEXT(words);
#define KINET_ARITH(label, pair, expr)                                                     \
    label : {                                                                             \
        KINET_READ_PAIR(pair)                                                             \
        double v = (expr);                                                                \
        sp += rs + ls;                                                                    \
        if constexpr (pair == VMPAIR_DD) {                                                \
            sp -= 8;                                                                      \
            VM_Store<double>(sp, v);                                                      \
            NEXT(1);                                                                      \
        } else {                                                                          \
            KINET_REAL_RESULT(v, 1)                                                       \
        }                                                                                 \
    }
#define KINET_ARITH_SET(name, expr)                   \
    KINET_ARITH(L_##name##_VV, VMPAIR_VV, expr)       \
    KINET_ARITH(L_##name##_DV, VMPAIR_DV, expr)       \
    KINET_ARITH(L_##name##_VD, VMPAIR_VD, expr)       \
    KINET_ARITH(L_##name##_DD, VMPAIR_DD, expr)       \
    KINET_ARITH(L_##name##_VI, VMPAIR_VI, expr)       \
    KINET_ARITH(L_##name##_IV, VMPAIR_IV, expr)
    KINET_ARITH_SET(ADD, l + r)
    KINET_ARITH_SET(SUB, l - r)
    KINET_ARITH_SET(MUL, l * r)
    KINET_ARITH_SET(DIV, l / r)
#undef KINET_ARITH_SET
#undef KINET_ARITH

#define KINET_CMP(label, pair)                                                             \
    label : {                                                                             \
        KINET_READ_PAIR(pair)                                                             \
        sp += rs + ls - 4;                                                                \
        VM_Store<int32_t>(sp, DecideReals(op->arg, l, r));                                \
        NEXT(1);                                                                          \
    }
    KINET_CMP(L_CMP_VV, VMPAIR_VV)
    KINET_CMP(L_CMP_DV, VMPAIR_DV)
    KINET_CMP(L_CMP_VD, VMPAIR_VD)
    KINET_CMP(L_CMP_DD, VMPAIR_DD)
    KINET_CMP(L_CMP_VI, VMPAIR_VI)
    KINET_CMP(L_CMP_IV, VMPAIR_IV)
#undef KINET_CMP

    // A fused comparison of kind `kind` of l with r and the bt/bf `at` ops
    // on: that branch's checks hold by construction, only the branch count
    // is kept.
#define KINET_COMPARE_BRANCH(kind, l, r, jumpIf, at)                                       \
    KINET_BRANCH_TO((DecideReals((kind), (l), (r)) != 0) == (jumpIf) ? ops + op[at].arg   \
                                                                                   : op + (at) + 1);
    // The comparison and the bt/bf after it (op[1]).
#define KINET_CMP_BRANCH(label, pair, jumpIf)                                              \
    label : {                                                                             \
        KINET_READ_PAIR(pair)                                                             \
        sp += rs + ls;                                                                    \
        KINET_COMPARE_BRANCH(op->arg, l, r, jumpIf, 1)                                    \
    }
    KINET_CMP_BRANCH(L_CMP_BT_VV, VMPAIR_VV, true)
    KINET_CMP_BRANCH(L_CMP_BT_DV, VMPAIR_DV, true)
    KINET_CMP_BRANCH(L_CMP_BT_VD, VMPAIR_VD, true)
    KINET_CMP_BRANCH(L_CMP_BT_DD, VMPAIR_DD, true)
    KINET_CMP_BRANCH(L_CMP_BT_VI, VMPAIR_VI, true)
    KINET_CMP_BRANCH(L_CMP_BT_IV, VMPAIR_IV, true)
    KINET_CMP_BRANCH(L_CMP_BF_VV, VMPAIR_VV, false)
    KINET_CMP_BRANCH(L_CMP_BF_DV, VMPAIR_DV, false)
    KINET_CMP_BRANCH(L_CMP_BF_VD, VMPAIR_VD, false)
    KINET_CMP_BRANCH(L_CMP_BF_DD, VMPAIR_DD, false)
    KINET_CMP_BRANCH(L_CMP_BF_VI, VMPAIR_VI, false)
    KINET_CMP_BRANCH(L_CMP_BF_IV, VMPAIR_IV, false)
#undef KINET_CMP_BRANCH
#undef KINET_READ_PAIR

    // ---- fused "x op constant" ---------------------------------------------------
    // x must be a real; anything else runs the sequence one by one. VC forms
    // take a push.d constant (sequence of 6 words, branch at op[6]), VK forms
    // a 16-bit one (4 words, branch at op[4]).
#define KINET_VC_READ(source, constant)                                            \
    double x;                                                                     \
    if constexpr (source == VMSRC_ARG) {                                          \
        RValue v;                                                                 \
        if (!PassedArgument(op->arg, &v) || RValue_Kind(v) != VALUE_REAL) [[unlikely]] \
            goto L_GENERIC;                                                       \
        ClearReadRecords();                                                       \
        x = v.val;                                                                \
    } else {                                                                      \
        const RValue* slot = DenseSlot(source == VMSRC_LOCAL ? locals : selfObject, op->arg); \
        if (slot == nullptr || RValue_Kind(*slot) != VALUE_REAL) [[unlikely]]     \
            goto L_GENERIC;                                                       \
        x = slot->val;                                                            \
    }                                                                             \
    double c = (constant);
#define KINET_VC_ARITH(label, source, expr, constant, words)                       \
    label : {                                                                     \
        if (sp - 16 < stackLow) [[unlikely]]                                      \
            goto L_GENERIC;                                                       \
        KINET_VC_READ(source, constant)                                           \
        double result = (expr);                                                   \
        KINET_REAL_RESULT(result, words)                                          \
    }
#define KINET_VC_BRANCH(label, source, jumpIf, constant, words)                    \
    label : {                                                                     \
        KINET_VC_READ(source, constant)                                           \
        KINET_COMPARE_BRANCH(op->imm, x, c, jumpIf, words)                        \
    }
#define KINET_REAL_CONSTANT VM_Load<double>(code + (op - ops + 2) * 4 + 4)
#define KINET_SMALL_CONSTANT static_cast<double>(op[2].imm)
#define KINET_VC_SET(prefix, constant, words)                                                          \
    KINET_VC_ARITH(L_##prefix##_ADD_LOCAL, VMSRC_LOCAL, x + c, constant, words)                        \
    KINET_VC_ARITH(L_##prefix##_ADD_SELF, VMSRC_SELF, x + c, constant, words)                          \
    KINET_VC_ARITH(L_##prefix##_ADD_ARG, VMSRC_ARG, x + c, constant, words)                            \
    KINET_VC_ARITH(L_##prefix##_SUB_LOCAL, VMSRC_LOCAL, x - c, constant, words)                        \
    KINET_VC_ARITH(L_##prefix##_SUB_SELF, VMSRC_SELF, x - c, constant, words)                          \
    KINET_VC_ARITH(L_##prefix##_SUB_ARG, VMSRC_ARG, x - c, constant, words)                            \
    KINET_VC_ARITH(L_##prefix##_MUL_LOCAL, VMSRC_LOCAL, x * c, constant, words)                        \
    KINET_VC_ARITH(L_##prefix##_MUL_SELF, VMSRC_SELF, x * c, constant, words)                          \
    KINET_VC_ARITH(L_##prefix##_MUL_ARG, VMSRC_ARG, x * c, constant, words)                            \
    KINET_VC_ARITH(L_##prefix##_DIV_LOCAL, VMSRC_LOCAL, x / c, constant, words)                        \
    KINET_VC_ARITH(L_##prefix##_DIV_SELF, VMSRC_SELF, x / c, constant, words)                          \
    KINET_VC_ARITH(L_##prefix##_DIV_ARG, VMSRC_ARG, x / c, constant, words)                            \
    KINET_VC_BRANCH(L_##prefix##_BT_LOCAL, VMSRC_LOCAL, true, constant, words)                         \
    KINET_VC_BRANCH(L_##prefix##_BT_SELF, VMSRC_SELF, true, constant, words)                           \
    KINET_VC_BRANCH(L_##prefix##_BT_ARG, VMSRC_ARG, true, constant, words)                             \
    KINET_VC_BRANCH(L_##prefix##_BF_LOCAL, VMSRC_LOCAL, false, constant, words)                        \
    KINET_VC_BRANCH(L_##prefix##_BF_SELF, VMSRC_SELF, false, constant, words)                          \
    KINET_VC_BRANCH(L_##prefix##_BF_ARG, VMSRC_ARG, false, constant, words)
    KINET_VC_SET(VC, KINET_REAL_CONSTANT, 6)
    KINET_VC_SET(VK, KINET_SMALL_CONSTANT, 4)
#undef KINET_VC_SET
#undef KINET_SMALL_CONSTANT
#undef KINET_REAL_CONSTANT
#undef KINET_VC_BRANCH
#undef KINET_VC_ARITH
#undef KINET_VC_READ

    // ---- forms over slots ------------------------------------------------------
    // Bit `bit` of imm picks self over the locals. Slots must hold reals
    // (arrays for the element forms); anything else runs the sequence one
    // instruction at a time.
#define KINET_SLOT_OBJECT(bit) ((op->imm & (bit)) != 0 ? selfObject : locals)
#define KINET_REAL_SLOT(name, bit, index)                                                  \
    const RValue* name = DenseSlot(KINET_SLOT_OBJECT(bit), (index));                       \
    if (name == nullptr || RValue_Kind(*name) != VALUE_REAL) [[unlikely]]                 \
        goto L_GENERIC;
    // x and y of the two-slot forms: this op's slot and op[2]'s.
#define KINET_REAL_SLOT_PAIR                                                               \
    KINET_REAL_SLOT(x, 1, op->arg)                                                        \
    KINET_REAL_SLOT(y, 2, op[2].arg)
    // x op y: push x (2 words), push y (2), the .v.v form (1).
#define KINET_SS_ARITH(label, expr)                                                        \
    label : {                                                                             \
        KINET_REAL_SLOT_PAIR                                                              \
        if (sp - 16 < stackLow) [[unlikely]]                                              \
            goto L_GENERIC;                                                               \
        double l = x->val, r = y->val;                                                    \
        double v = (expr);                                                                \
        KINET_REAL_RESULT(v, 5)                                                           \
    }
    KINET_SS_ARITH(L_SS_ADD, l + r)
    KINET_SS_ARITH(L_SS_SUB, l - r)
    KINET_SS_ARITH(L_SS_MUL, l * r)
    KINET_SS_ARITH(L_SS_DIV, l / r)
#undef KINET_SS_ARITH
    // x cmp y and its branch: the comparison at op[4], the branch at op[5].
#define KINET_SS_BRANCH(label, jumpIf)                                                     \
    label : {                                                                             \
        KINET_REAL_SLOT_PAIR                                                              \
        KINET_COMPARE_BRANCH(op[4].arg, x->val, y->val, jumpIf, 5)                        \
    }
    KINET_SS_BRANCH(L_SS_CMP_BT, true)
    KINET_SS_BRANCH(L_SS_CMP_BF, false)
#undef KINET_SS_BRANCH
#undef KINET_COMPARE_BRANCH
    // top op x: push x (2 words) and the .v.v form (1) on the real value
    // already on top.
#define KINET_TS_ARITH(label, expr)                                                        \
    label : {                                                                             \
        KINET_REAL_SLOT(x, 1, op->arg)                                                    \
        if (sp + 16 > stackEnd) [[unlikely]]                                              \
            goto L_GENERIC;                                                               \
        RValue top = VM_LoadValue(sp);                                                    \
        if (RValue_Kind(top) != VALUE_REAL) [[unlikely]]                                  \
            goto L_GENERIC;                                                               \
        double l = top.val, r = x->val;                                                   \
        double v = (expr);                                                                \
        sp += 16;                                                                         \
        KINET_REAL_RESULT(v, 3)                                                           \
    }
    KINET_TS_ARITH(L_TS_ADD, l + r)
    KINET_TS_ARITH(L_TS_SUB, l - r)
    KINET_TS_ARITH(L_TS_MUL, l * r)
    KINET_TS_ARITH(L_TS_DIV, l / r)
#undef KINET_TS_ARITH
    // array[x]: push x (2 words), conv.v.i (1), then the element read or
    // write (2) under the same conditions as its own inline form.
L_ELEM_READ_AT : {
    KINET_REAL_SLOT(x, 1, op->arg)
    const RValue* array = DenseSlot(KINET_SLOT_OBJECT(2), op[3].arg);
    if (array == nullptr || sp - 16 < stackLow) [[unlikely]]
        goto L_GENERIC;
    const RValue* element = PlainElement(array, VM_TruncToInt32(x->val));
    if (element == nullptr) [[unlikely]]
        goto L_GENERIC;
    ClearReadRecords();
    sp -= 16;
    VM_CopyValue(sp, element);
    NEXT(5);
}
L_ELEM_WRITE_AT : {
    KINET_REAL_SLOT(x, 1, op->arg)
    RValue* array = DenseSlot(KINET_SLOT_OBJECT(2), op[3].arg);
    if (array == nullptr || sp + 16 > stackEnd ||
        !StorePlainElement(array, VM_TruncToInt32(x->val), VM_LoadValue(sp))) [[unlikely]]
        goto L_GENERIC;
    sp += 16;
    NEXT(5);
}
#undef KINET_REAL_SLOT_PAIR
#undef KINET_REAL_SLOT
#undef KINET_SLOT_OBJECT
#undef KINET_REAL_RESULT
#undef KINET_STORE_INTO_NEXT_POP

    // ---- calls and returns -----------------------------------------------------
L_CALL_SCRIPT : {
    // Scripts without code, tracing and a stack short of room go through
    // the handler.
    // Code not decoded yet and entries the loop must check first go there
    // too; otherwise the callee's ops are entered directly.
    int32_t argc = op->imm;
    CScript* script = Script_Get(op->arg);
    CCode* callee = script != nullptr ? script->GetCode() : nullptr;
    if (callee == nullptr || callee->bytecode == nullptr || g_VMTrace || ctx->framePointer - sp < 16 * argc ||
        sp - VM_FRAME_SIZE < stackLow) [[unlikely]]
        goto L_GENERIC;
    const VMOp* start = DecodedEntry(callee);
    if (start == nullptr) [[unlikely]]
        goto L_GENERIC;
    pc = static_cast<int32_t>(op - ops) * 4;
    ctx->instructionPc = pc;
    ctx->pc = pc + 8;
    sp = VM_EnterScript(ctx, callee, argc, sp, nullptr, nullptr);
    code = callee->bytecode->data;
    ops = callee->bytecode->decoded->ops;
    op = start;
    locals = ctx->locals;
    DISPATCH();
}
L_CALL_BUILTIN : {
    // A built-in runs as its handler would run it, without the handler's
    // decoding; it may re-enter the interpreter, raise an exception or end
    // the run, so everything is picked up again afterwards.
    int32_t argc = op->imm;
    if (ctx->framePointer - sp < 16 * argc) [[unlikely]]
        goto L_GENERIC;
    pc = static_cast<int32_t>(op - ops) * 4;
    ctx->instructionPc = pc;
    ctx->pc = pc + 8;
    sp = VM_CallBuiltin(op->arg, argc, sp, ctx);
    // The usual end: the run goes on after the call in the same code and
    // ops, no exception, no stepping, the stack inside its block. Only the
    // locals, self and stack bounds are picked up again.
    if (ctx->pc != pc + 8 || ctx->codeData != code || ctx->codeBuffer->decoded == nullptr ||
        ctx->codeBuffer->decoded->ops != ops || g_VMState.jsExceptionPending || g_VMState.debugStepCheck != nullptr ||
        sp - ctx->stackBase < VM_STACK_MARGIN || sp > VM_StackEnd(ctx)) [[unlikely]]
        goto afterHandler;
    stackLow = ctx->stackBase + VM_STACK_MARGIN;
    stackEnd = VM_StackEnd(ctx);
    locals = ctx->locals;
    selfObject = Instance_Base(ctx->self);
    NEXT(2);
}
L_CALL_VALUE : {
    // call.v (the callee on top, the this value below it, then the
    // arguments) of a script function whose calls free their locals, with
    // an object as this: the frame is entered here with a kept locals
    // object, which the return takes back. Anything else goes through the
    // handler, as do tracing and a stack short of room.
    int32_t argc = op->imm;
    if (ctx->framePointer - sp < 32 + 16 * argc || sp + 32 - VM_FRAME_SIZE < stackLow || g_VMTrace) [[unlikely]]
        goto L_GENERIC;
    QVObjectBase* scope = nullptr;
    RValue thisValue = VM_LoadValue(sp + 16);
    CCode* callee = VM_DirectCallCode(VM_LoadValue(sp), thisValue, &scope);
    if (callee == nullptr) [[unlikely]]
        goto L_GENERIC;
    const VMOp* start = DecodedEntry(callee);
    if (start == nullptr) [[unlikely]]
        goto L_GENERIC;
    pc = static_cast<int32_t>(op - ops) * 4;
    ctx->instructionPc = pc;
    ctx->pc = pc + 4;
    locals = VM_TakeCallLocals(VM_CallLocalsSlots(callee));
    locals->SetOuterScope(scope);
    sp = VM_EnterScript(ctx, callee, argc, sp + 32, locals, nullptr);
    ctx->localsBorrowed = 0;  // the frame's own: its return gives it back
    ctx->self = reinterpret_cast<CInstance*>(thisValue.pObj);
    selfObject = Instance_Base(ctx->self);
    code = callee->bytecode->data;
    ops = callee->bytecode->decoded->ops;
    op = start;
    DISPATCH();
}
L_PUSH_SCOPE_HEAD : {
    // The built-in's value, the scope chain's head as an object value (null
    // when there is none), without the call; outside JavaScript mode the
    // built-in reports itself, and a profile counts its calls.
    if (!g_VMJSMode || g_ProfilerActive || sp - 16 < stackLow) [[unlikely]]
        goto L_GENERIC;
    RValue head = RValue_Undefined();
    head.pObj = g_ScopeChainHead;
    head.kind = g_ScopeChainHead != nullptr ? VALUE_OBJECT : VALUE_NULL;
    sp -= 16;
    VM_StoreValue(sp, head);
    NEXT(2);
}
L_RET_SLOT:
    // return x for a plain x, without passing it through the stack.
    if (op->imm == VMSRC_ARG) {
        if (!PassedArgument(op->arg, &returned) || !IsPlain(returned)) [[unlikely]]
            goto L_GENERIC;
        ClearReadRecords();
    } else {
        const RValue* slot = DenseSlot(op->imm == VMSRC_SELF ? selfObject : locals, op->arg);
        if (slot == nullptr || !IsPlain(*slot)) [[unlikely]]
            goto L_GENERIC;
        returned = *slot;
    }
    if (ctx->depth == 0) {
        // the run's own code: the value is its result, taken off the stack
        if (sp - 16 < stackLow) [[unlikely]]
            goto L_GENERIC;
        sp -= 16;
        VM_StoreValue(sp, returned);
        op += op->words;  // at the ret
        goto returnFromRun;
    }
    // a script that leaves items under its value returns through the
    // handler, which releases them
    if (VM_IsBaseFrame(ctx->framePointer) || sp != ctx->framePointer) [[unlikely]]
        goto L_GENERIC;
    goto returnValue;
L_RET_V:
    // A script's ret.v: the value goes to the caller in place of the frame
    // and arguments.
    if (ctx->framePointer - sp < 16) [[unlikely]]
        goto L_GENERIC;
    if (ctx->depth == 0)
        goto returnFromRun;
    if (VM_IsBaseFrame(ctx->framePointer) || ctx->framePointer - sp != 16) [[unlikely]]
        goto L_GENERIC;
    returned = VM_LoadValue(sp);
    goto returnValue;
returnFromRun:
    // ret.v in the run's own code ends the run as its handler would: the
    // value on top is the result.
    ++g_VMReturnCount;
    ctx->instructionPc = static_cast<int32_t>(op - ops) * 4;
    ctx->pc = ctx->codeSize;
    ctx->retType = VT_VARIABLE;
    goto finished;
returnValue:
    ++g_VMReturnCount;
    --ctx->depth;
    sp = VM_RestoreCaller(ctx, ctx->framePointer) - 16;
    VM_StoreValue(sp, returned);
    selfObject = Instance_Base(ctx->self);
    // A return switches code without growing the stack or raising an
    // exception: only the code, op and locals are picked up again, and the
    // jump to the next op gets its own site (its targets differ from the
    // loop's reload).
    {
        const VMDecoded* decoded = ctx->codeBuffer->decoded;
        pc = ctx->pc;
        if (decoded == nullptr || (pc & 3) != 0 || pc < 0 || pc >= ctx->codeSize) [[unlikely]]
            goto reload;
        code = ctx->codeData;
        ops = decoded->ops;
        op = ops + (pc >> 2);
        locals = ctx->locals;
    }
    DISPATCH();

    // ---- branches --------------------------------------------------------------
L_B:
    KINET_BRANCH_TO(ops + op->arg);
L_BT:
    if (sp + 4 > stackEnd) [[unlikely]]
        goto L_GENERIC;
    sp += 4;
    KINET_BRANCH_TO(VM_Load<int32_t>(sp - 4) != 0 ? ops + op->arg : op + 1);
L_BF:
    if (sp + 4 > stackEnd) [[unlikely]]
        goto L_GENERIC;
    sp += 4;
    KINET_BRANCH_TO(VM_Load<int32_t>(sp - 4) == 0 ? ops + op->arg : op + 1);

    // A stop request seen at a branch ends the run with its frames unwound.
stopRequested:
    VM_AbortRun(ctx);
    goto codeEnd;

#undef NEXT
#undef DISPATCH

finished:
    // An aborted run still unwinds its script frames so their locals and
    // arguments are released.
    while (ctx->depth > 0)
        sp = VM_ReturnFromScript(sp, ctx);
    g_VMArgCount = savedArgCount;
    {
        const int32_t taken = TakeResult(ctx, sp, result);
        // Items below the result (hand-written code can leave them) are
        // released with the run, as a script's are when it returns.
        if (sp + taken < ctx->framePointer && !ctx->aborted && !g_VMState.jsExceptionPending) [[unlikely]]
            VM_ReleaseLeftItems(ctx, sp, taken);
    }
    if (!ctx->localsBorrowed && ctx->locals != nullptr) {
        VM_FreeLocalsObject(ctx->locals);
        ctx->locals = nullptr;
    }
    // The run an exhaustion abandoned ends it; the runs outside go on.
    if (g_VMState.stackExhausted && g_VMState.stackAbandoned == ctx) [[unlikely]]
        VM_EndStackExhaustion();
    // A row run goes on with its next instance in the same entry.
    if (ctx->row != nullptr && !g_VMState.stackExhausted && VM_NextRowRun(ctx, result)) {
        sp = ctx->framePointer;
        goto reload;
    }
}

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
