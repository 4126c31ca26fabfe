// Variable forms of the interpreter: push of a variable of any scope, the
// push.l / push.g / push.b short forms, pop (stores, deletes and the stack
// rearrangement) and the locals objects.
#include "script/vm_variable_ops.h"

#include <cstring>

#include "core/error_hook.h"
#include "script/builtin_variables.h"
#include "script/error_report.h"
#include "script/js_seam.h"
#include "script/object_base.h"
#include "script/opcodes.h"
#include "script/variable_access.h"
#include "script/variable_list.h"
#include "script/variable_names.h"
#include "script/variable_scope.h"
#include "script/variable_scope_ops.h"
#include "script/vm_call.h"
#include "script/vm_call_locals.h"
#include "script/vm_string_table.h"

namespace {

// The element index comes off the stack first, then the instance: the
// compiler pushes the instance before the index.
uint8_t* DecodeRef(uint32_t word, uint8_t* sp, const uint8_t* operand, VariableAccess* ref, bool* clearDeletable)
{
    *clearDeletable = false;
    ref->name = nullptr;
    ref->object = RValue_Unset();
    ref->key = RValue_Unset();
    if ((word & VM_EXTRA_OPERAND_BIT) == 0 || VM_Type1(word) >= 7) {
        ref->id = -1;
        ref->index = ARRAY_NO_INDEX;
        ref->scope = VM_Imm16(word);
        return sp;
    }
    uint32_t bits = VM_Load<uint32_t>(operand);
    ref->id = static_cast<int32_t>(bits & REF_ID_MASK);
    *clearDeletable = (bits & REF_CLEAR_DELETABLE) != 0;
    if ((bits & REF_NO_INDEX) != 0) {
        ref->index = ARRAY_NO_INDEX;
    } else {
        ref->index = VM_Load<int32_t>(sp);
        sp += 4;
    }
    if ((bits & REF_SCOPE_IN_WORD) != 0) {
        ref->scope = VM_Imm16(word);
    } else {
        ref->scope = VM_Load<int32_t>(sp);
        sp += 4;
    }
    if ((bits & REF_ADD_INSTANCE_BASE) != 0)
        ref->scope += VARIABLE_ID_BASE;
    return sp;
}

void Release(RValue* v)
{
    if (RValue_NeedsFree(*v))
        RValue_Free(v);
}

// Writes a copy of a slot at a stack position; only kinds that hold
// references take the general copy.
inline void PushCopy(uint8_t* at, const RValue* src)
{
    if (RValue_NeedsFree(*src)) {
        RValue v;
        RValue_Copy(&v, src);
        VM_StoreValue(at, v);
    } else {
        std::memcpy(at, src, sizeof(RValue));
    }
}

// Whole-value store into a slot (RValue_Set with the no-index marker) for
// values that hold no references; others take the general path.
inline void StoreWhole(RValue* slot, const RValue* value)
{
    if (!RValue_NeedsFree(*slot) && !RValue_NeedsFree(*value))
        *slot = *value;
    else
        RValue_Set(slot, value, ARRAY_NO_INDEX);
}

// The object value (SCOPE_MEMBER) or object and key values (SCOPE_COMPUTED_MEMBER) that
// member accesses take from the stack after the variable operand.
uint8_t* TakeMemberOperands(uint8_t* sp, VariableAccess* a)
{
    if (a->scope == SCOPE_MEMBER) {
        a->object = VM_LoadValue(sp);
        return sp + 16;
    }
    if (a->scope == SCOPE_COMPUTED_MEMBER) {
        a->object = VM_LoadValue(sp);
        a->key = VM_LoadValue(sp + 16);
        return sp + 32;
    }
    return sp;
}

// Stores the result of a read with `status` at `at`, reporting a failed read
// or (outside JavaScript mode) an unset value.
void FinishPush(const VariableAccess& ref, VariableStatus status, const RValue& result, uint8_t* at, VMExec* ctx)
{
    VM_StoreValue(at, result);
    if (status == VARIABLE_REPORTED)
        return;
    bool ok = status == VARIABLE_OK;
    bool unsetError = RValue_Kind(result) == VALUE_UNSET && !g_VMJSMode;
    if (!unsetError && ok)
        return;
    // error texts only: names are looked up by scanning tables
    const char* name = ref.name;
    if (name == nullptr)
        name = Variable_GetNameInScope(ctx->codeName, ref.scope, ref.id);
    int32_t shownScope = ref.scope;
    if (ref.scope == SCOPE_SELF && Instance_IfInstance(ctx->self) != nullptr)
        shownScope = Instance_IfInstance(ctx->self)->id;
    if (unsetError) {
        VM_Error(ctx, "Variable %s.%s(%d, %d) not set before reading it.", Variable_TargetName(shownScope), name,
                 ref.id, ref.index);
    } else if (!ok) {
        if (g_ArrayError.recorded) {
            VM_Error(ctx, "Push :: Execution Error - Variable Index [%d,%d] out of range [%d,%d] - %d.%s(%d,%d)",
                     g_ArrayError.row, g_ArrayError.column, g_ArrayError.rowCount, g_ArrayError.rowLength,
                     ref.scope, name, ref.id, ref.index);
        } else if (g_InstanceNotFound) {
            VM_Error(ctx, "Unable to find any instance for object index '%d' name '%s'", ref.scope,
                     World_ObjectGetName(ref.scope));
        } else {
            VM_Error(ctx, "Push :: Execution Error - Variable Get %d.%s(%d, %d)", shownScope, name, ref.id, ref.index);
        }
    }
}

}  // namespace

// ---- push.v -------------------------------------------------------------------------------

uint8_t* VM_PushVariable(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx)
{
    VariableAccess ref;
    bool clearDeletable;
    sp = DecodeRef(word, sp, operand, &ref, &clearDeletable);
    // fast path: a set ordinary variable of self or of the locals, no index
    if (ref.index == ARRAY_NO_INDEX && ref.id >= VARIABLE_ID_BASE && (ref.scope == SCOPE_SELF || ref.scope == SCOPE_LOCAL)) {
        QVObjectBase* o = ref.scope == SCOPE_SELF ? static_cast<QVObjectBase*>(Instance_Base(ctx->self)) : ctx->locals;
        RValue* slot = o != nullptr ? o->FindSlot(ref.id - VARIABLE_ID_BASE) : nullptr;
        if (slot != nullptr && RValue_Kind(*slot) != VALUE_UNSET && RValue_Kind(*slot) != VALUE_ARRAY) {
            sp -= 16;
            PushCopy(sp, slot);
            return VM_CheckStack(sp, ctx);
        }
    }
    sp = TakeMemberOperands(sp, &ref);
    sp -= 16;
    RValue result = RValue_Unset();
    g_InstanceNotFound = false;
    // a record left by an earlier access must not pick this read's message
    g_ArrayError.recorded = false;
    // a built-in variable of self goes straight to its getter (a built-in id
    // is never a global one, so the self-or-global scope is self)
    const bool selfBuiltin = ref.index == ARRAY_NO_INDEX && ref.id >= 0 && ref.id < g_BuiltinVariableCount &&
                             (ref.scope == SCOPE_SELF || ref.scope == SCOPE_SELF_OR_GLOBAL);
    VariableStatus status;
    if (selfBuiltin)
        status = g_BuiltinVariables[ref.id].getter != nullptr &&
                         g_BuiltinVariables[ref.id].getter(ctx->self, ARRAY_NO_INDEX, &result)
                     ? VARIABLE_OK
                     : VARIABLE_FAILED;
    else
        status = VariableScope_Load(&ref, ctx, &result);
    FinishPush(ref, status, result, sp, ctx);
    return VM_CheckStack(sp, ctx);
}

void VM_FinishBuiltinPush(int32_t id, int32_t scope, bool ok, const RValue& result, uint8_t* at, VMExec* ctx)
{
    VariableAccess ref;
    ref.name = nullptr;
    ref.id = id;
    ref.index = ARRAY_NO_INDEX;
    ref.scope = scope;
    FinishPush(ref, ok ? VARIABLE_OK : VARIABLE_FAILED, result, at, ctx);
}

// ---- Short forms ------------------------------------------------------------------------------

static uint8_t* PushSlotCopy(QVObjectBase* object, uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx,
                             int32_t scope, const char* format)
{
    int32_t id = (word & VM_EXTRA_OPERAND_BIT) != 0 ? static_cast<int32_t>(VM_Load<uint32_t>(operand) & REF_ID_MASK) : -1;
    const RValue* slot = object != nullptr ? object->GetSlotDirect(id - VARIABLE_ID_BASE) : nullptr;
    sp -= 16;
    if (slot != nullptr && RValue_Kind(*slot) != VALUE_UNSET) {
        PushCopy(sp, slot);
        return VM_CheckStack(sp, ctx);
    }
    VM_StoreValue(sp, RValue_Unset());
    VM_Error(ctx, format, Variable_GetNameInScope(ctx->codeName, scope, id), id, ARRAY_NO_INDEX);
    return VM_CheckStack(sp, ctx);
}

uint8_t* DoPushLocal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx)
{
    return PushSlotCopy(VM_LocalsForRead(ctx), word, sp, operand, ctx, SCOPE_LOCAL,
                        "local variable %s(%d, %d) not set before reading it.");
}

uint8_t* DoPushGlobal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx)
{
    return PushSlotCopy(g_GlobalObject, word, sp, operand, ctx, -5,
                        "global variable %s(%d, %d) not set before reading it.");
}

uint8_t* DoPushBuiltin(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx)
{
    int32_t index = (word & VM_EXTRA_OPERAND_BIT) != 0 ? static_cast<int32_t>(VM_Load<uint32_t>(operand) & REF_ID_MASK) : -1;
    RValue value;
    std::memset(&value, 0, sizeof(value));
    sp -= 16;
    if (index >= 0 && index < g_BuiltinVariableCount)
        g_BuiltinVariables[index].getter(nullptr, ARRAY_NO_INDEX, &value);
    else
        VM_Error(ctx, "DoPushBuiltin :: variable index is out of range %d max is %d", index, g_BuiltinVariableCount);
    VM_StoreValue(sp, value);
    return VM_CheckStack(sp, ctx);
}

// ---- Locals objects ------------------------------------------------------------------------------

QVObjectBase* VM_NewLocalsObject(int32_t slotCount)
{
    return QVObjectBase_Alloc(slotCount, VALUE_UNSET, true);
}

namespace {

QVObjectBase* SlotObject(QVObjectBase* o, int32_t k)
{
    RValue* v = o != nullptr ? o->FindSlot(k) : nullptr;
    return v != nullptr && RValue_Kind(*v) == VALUE_OBJECT ? v->pObj : nullptr;
}

}  // namespace

void VM_FreeLocalsObject(QVObjectBase* locals)
{
    if (locals != nullptr && locals->objectKind == OBJECT_KIND_CALL_LOCALS) {
        QVObjectBase* arguments = SlotObject(locals, 0);
        if (arguments != nullptr && !arguments->IsInstance()) {
            QVObjectBase* store = SlotObject(arguments, 1);
            if (store != nullptr && !store->IsInstance())
                QVObjectBase_Free(store);
            QVObjectBase_Free(arguments);
        }
        VM_ReturnCallLocals(locals);
        return;
    }
    QVObjectBase_Free(locals);
}

// ---- pop ---------------------------------------------------------------------------------------

namespace {

constexpr int32_t POP_DELETE = 8;
constexpr int32_t POP_CLEAR_LOCAL = 9;

// Takes the value to store by the second type. `valueFirst` is the .i form,
// where an int64 becomes a real. Unknown types report and leave it unset.
uint8_t* TakePopValue(int32_t type, bool valueFirst, uint8_t* sp, VMExec* ctx, RValue* value)
{
    *value = RValue_Unset();
    switch (type) {
    case VT_DOUBLE: case VT_INT: case VT_VARIABLE: case VT_STRING:
        value->flags = 0;
        return VM_ToRValue(value, type, sp);
    case VT_BOOL:
        // any non-zero item stores true
        *value = RValue_Bool(VM_Load<int32_t>(sp) != 0);
        return sp + 4;
    case VT_LONG: {
        int64_t l = VM_Load<int64_t>(sp);
        *value = valueFirst ? RValue_Real(static_cast<double>(l)) : RValue_Int64(l);
        return sp + 8;
    }
    case POP_DELETE: case POP_CLEAR_LOCAL:
        if (!valueFirst)
            return sp;
        [[fallthrough]];
    default:
        VM_Error(ctx, "Pop :: Execution Engine");
        return sp + VM_TypeStackSize(type);
    }
}

// Rotates the top item of type `type` below the next n bytes, then moves the
// stack pointer; a rearrangement that leaves the stack block is refused.
uint8_t* Rearrange(uint32_t word, uint8_t* sp, VMExec* ctx)
{
    int32_t s = VM_TypeStackSize(VM_Type2(word));
    if (s == 0)
        s = 4;
    int32_t n = static_cast<int8_t>(word & 0xFF) * 4;
    int32_t move = static_cast<int8_t>((word >> 8) & 0xFF) * 4;
    uint8_t* end = VM_StackEnd(ctx);
    if (n < 0 || sp + s + n > end || sp + move < ctx->stackBase || sp + move > end) {
        VM_Error(ctx, "Pop :: Execution Error - Instruction malformed");
        return sp;
    }
    uint8_t saved[16];
    std::memcpy(saved, sp, static_cast<size_t>(s));
    std::memmove(sp, sp + s, static_cast<size_t>(n));
    std::memcpy(sp + n, saved, static_cast<size_t>(s));
    return sp + move;
}

// The reports of a finished store: a failed store, or an element index out
// of range recorded by it.
void ReportStore(VMExec* ctx, bool ok, bool isDelete, const char* name, int32_t scope, int32_t id, int32_t index)
{
    if (!ok && !isDelete) {
        if (g_ArrayError.recorded)
            VM_Error(ctx, "Pop :: Execution Error - Variable Index [%d,%d] out of range [%d,%d] - %d.%s(%d,%d)",
                     g_ArrayError.row, g_ArrayError.column, g_ArrayError.rowCount, g_ArrayError.rowLength,
                     scope, name, id, index);
        else
            VM_Error(ctx, "Pop :: Execution Error - Variable set failed %s - read only variable?", name);
    } else if (g_ArrayError.recorded) {
        VM_Error(ctx, "Pop :: Execution Error - Variable Index [%d,%d] out of range [%d,%d] - %d.%s(%d,%d)",
                 g_ArrayError.row, g_ArrayError.column, g_ArrayError.rowCount, g_ArrayError.rowLength, scope,
                 name, id, index);
    }
}

// The settable built-in variable a pop.v.v with the operand in the
// instruction stores into for self, no index; -1 for any other store. A
// built-in id is never a global one, so the self-or-global scope is self.
int32_t SelfBuiltinTarget(uint32_t bits, int32_t scope)
{
    constexpr uint32_t form = REF_NO_INDEX | REF_SCOPE_IN_WORD | REF_ADD_INSTANCE_BASE | REF_CLEAR_DELETABLE;
    if ((bits & form) != (REF_NO_INDEX | REF_SCOPE_IN_WORD) || (scope != SCOPE_SELF && scope != SCOPE_SELF_OR_GLOBAL))
        return -1;
    const int32_t id = static_cast<int32_t>(bits & REF_ID_MASK);
    return id < g_BuiltinVariableCount && g_BuiltinVariables[id].canSet ? id : -1;
}

}  // namespace

void VM_ReportBuiltinStore(VMExec* ctx, bool ok, int32_t scope, int32_t id)
{
    ReportStore(ctx, ok, false, Variable_GetNameInScope(ctx->codeName, scope, id), scope, id, ARRAY_NO_INDEX);
}

uint8_t* DoPop(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx)
{
    int32_t type1 = VM_Type1(word);
    int32_t type2 = VM_Type2(word);
    if (type1 == VT_ERROR)
        return Rearrange(word, sp, ctx);
    if (type1 != VT_INT && type1 != VT_VARIABLE) {
        VM_Error(ctx, "Pop :: Execution Error - Instruction malformed");
        return sp;
    }
    bool valueFirst = type1 == VT_INT;
    // fast path: pop.v.v of a value without references into a dense slot of
    // self or the locals, no index, operand in the instruction
    if (!valueFirst && type2 == VT_VARIABLE && (word & VM_EXTRA_OPERAND_BIT) != 0) {
        uint32_t bits = VM_Load<uint32_t>(operand);
        int32_t scope = VM_Imm16(word);
        if ((bits & (REF_NO_INDEX | REF_SCOPE_IN_WORD | REF_ADD_INSTANCE_BASE)) == (REF_NO_INDEX | REF_SCOPE_IN_WORD) &&
            (scope == SCOPE_SELF || scope == SCOPE_LOCAL)) {
            int32_t id = static_cast<int32_t>(bits & REF_ID_MASK);
            QVObjectBase* o = scope == SCOPE_SELF ? static_cast<QVObjectBase*>(Instance_Base(ctx->self)) : ctx->locals;
            RValue* slot = (o != nullptr && id >= VARIABLE_ID_BASE) ? o->FindSlot(id - VARIABLE_ID_BASE) : nullptr;
            if (slot != nullptr) {
                RValue v = VM_LoadValue(sp);
                if (RValue_Kind(v) != VALUE_UNSET || !g_VMJSMode) {
                    g_ArrayError.recorded = false;
                    StoreWhole(slot, &v);
                    Release(&v);
                    return sp + 16;
                }
            }
        }
        // a built-in variable of self (x, y, speed ...): straight to its setter
        const int32_t builtin = SelfBuiltinTarget(bits, scope);
        if (builtin >= 0) {
            RValue v = VM_LoadValue(sp);
            if (RValue_Kind(v) != VALUE_UNSET || !g_VMJSMode) {
                g_ArrayError.recorded = false;
                const bool ok = g_BuiltinVariables[builtin].setter(ctx->self, ARRAY_NO_INDEX, &v);
                if (!ok || g_ArrayError.recorded)
                    VM_ReportBuiltinStore(ctx, ok, scope, builtin);
                Release(&v);
                return sp + 16;
            }
        }
    }
    RValue value = RValue_Unset();
    VariableAccess ref;
    bool clearDeletable;
    if (valueFirst)
        sp = TakePopValue(type2, true, sp, ctx, &value);
    sp = DecodeRef(word, sp, operand, &ref, &clearDeletable);
    if (clearDeletable)
        value.flags &= ~2;
    sp = TakeMemberOperands(sp, &ref);
    bool isDelete = !valueFirst && type2 == POP_DELETE;
    if (!valueFirst)
        sp = TakePopValue(type2, false, sp, ctx, &value);
    if (!valueFirst && type2 == POP_CLEAR_LOCAL && ref.scope == SCOPE_LOCALS_CHAIN) {
        g_VMJSVariableHooks.clearLocal(ref, ctx);
        return sp;
    }
    ref.name = Variable_GetNameInScope(ctx->codeName, ref.scope, ref.id);
    if (g_VMJSMode && !isDelete && RValue_Kind(value) == VALUE_UNSET) {
        g_VMJSVariableHooks.rejectUnsetStore(ref);
        Release(&ref.object);
        Release(&ref.key);
        return sp;
    }
    g_ArrayError.recorded = false;
    VariableStatus status;
    sp = VariableScope_Store(&ref, &value, isDelete ? VARIABLE_DELETE : VARIABLE_STORE, sp, ctx, &status);
    if (status == VARIABLE_REPORTED) {
        Release(&value);
        return sp;
    }
    ReportStore(ctx, status == VARIABLE_OK, isDelete, ref.name, ref.scope, ref.id, ref.index);
    Release(&value);
    return sp;
}
