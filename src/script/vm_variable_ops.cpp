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
#include "script/vm_call.h"
#include "script/vm_string_table.h"

namespace {

// Decoded variable operand of a push or pop.
struct VarRef {
    int32_t id;
    int32_t index;  // ARRAY_NO_INDEX when the access has no element index
    int32_t scope;
    bool clearDeletable;
};

// The element index comes off the stack first, then the instance: the
// compiler pushes the instance before the index.
uint8_t* DecodeRef(uint32_t word, uint8_t* sp, const uint8_t* operand, VarRef* ref)
{
    ref->clearDeletable = false;
    if ((word & VM_EXTRA_OPERAND_BIT) == 0 || VM_Type1(word) >= 7) {
        ref->id = -1;
        ref->index = ARRAY_NO_INDEX;
        ref->scope = VM_Imm16(word);
        return sp;
    }
    uint32_t bits = VM_Load<uint32_t>(operand);
    ref->id = static_cast<int32_t>(bits & REF_ID_MASK);
    ref->clearDeletable = (bits & REF_CLEAR_DELETABLE) != 0;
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

bool IsNumeric(const RValue& v)
{
    switch (RValue_Kind(v)) {
    case VALUE_REAL: case VALUE_INT32: case VALUE_INT64: case VALUE_BOOL: return true;
    default: return false;
    }
}

QVObjectBase* ObjectOf(const RValue& v)
{
    uint32_t kind = RValue_Kind(v);
    if (kind == VALUE_OBJECT || kind == VALUE_PTR)
        return v.pObj;
    return nullptr;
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
uint8_t* TakeMemberOperands(int32_t scope, uint8_t* sp, RValue* object, RValue* key)
{
    if (scope == SCOPE_MEMBER) {
        *object = VM_LoadValue(sp);
        return sp + 16;
    }
    if (scope == SCOPE_COMPUTED_MEMBER) {
        *object = VM_LoadValue(sp);
        *key = VM_LoadValue(sp + 16);
        return sp + 32;
    }
    return sp;
}

// Member read: the object's named property, else its slot, then along
// "[[Prototype]]" while nothing is found.
void ReadMember(QVObjectBase* object, const char* name, int32_t id, int32_t index, RValue* result)
{
    for (int depth = 0; object != nullptr && depth < 10000; ++depth) {
        VariableNode* node = object->varList != nullptr ? object->varList->FindName(name) : nullptr;
        if (node != nullptr) {
            RValue_ArrayGet(result, &node->value, index);
        } else {
            RValue* slot = object->FindSlot(id - VARIABLE_ID_BASE);
            if (slot != nullptr)
                RValue_ArrayGet(result, slot, index);
        }
        if (RValue_Kind(*result) != VALUE_UNSET)
            return;
        VariableNode* proto = object->varList != nullptr ? object->varList->FindName("[[Prototype]]") : nullptr;
        object = proto != nullptr ? ObjectOf(proto->value) : nullptr;
    }
}

// A number taken from the stack in place of the 16-bit scope names an
// instance or object: read it like that scope.
bool ReadOfNumber(int32_t target, const VarRef& ref, VMExec* ctx, RValue* result)
{
    switch (target) {
    case SCOPE_SELF: return Variable_GetValue(ctx->self, ref.id, ref.index, result);
    case SCOPE_OTHER: return Variable_GetValue(ctx->other, ref.id, ref.index, result);
    case SCOPE_GLOBAL: return Variable_GetGlobal(ref.id, ref.index, result);
    default: return Variable_GetOfTarget(target, ref.id, ref.index, result);
    }
}

bool WriteOfNumber(int32_t target, const VarRef& ref, VMExec* ctx, RValue* value)
{
    switch (target) {
    case SCOPE_SELF: return Variable_SetValue(ctx->self, ref.id, ref.index, value);
    case SCOPE_OTHER: return Variable_SetValue(ctx->other, ref.id, ref.index, value);
    case SCOPE_GLOBAL: Variable_SetGlobal(ref.id, ref.index, value); return true;
    default: return Variable_SetOfTargets(target, ref.id, ref.index, value);
    }
}

void ThrowReference(const char* text)
{
    if (g_VMJSHooks.throwReferenceError != nullptr)
        g_VMJSHooks.throwReferenceError(text);
}

// The argument object of an enclosing function: `levels` outer scopes up from
// the locals object, then slot 0's object, then its slot 1's object.
QVObjectBase* ArgumentObject(VMExec* ctx, int32_t levels)
{
    QVObjectBase* o = ctx->locals;
    for (int32_t i = 0; i < levels && o != nullptr; ++i)
        o = o->outerScope;
    if (o == nullptr)
        return nullptr;
    QVObjectBase* fn = ObjectOf(*o->GetSlotDirect(0));
    if (fn == nullptr)
        return nullptr;
    return ObjectOf(*fn->GetSlotDirect(1));
}

}  // namespace

// ---- push.v -------------------------------------------------------------------------------

uint8_t* VM_PushVariable(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx)
{
    VarRef ref;
    sp = DecodeRef(word, sp, operand, &ref);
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
    RValue object = RValue_Unset();
    RValue key = RValue_Unset();
    sp = TakeMemberOperands(ref.scope, sp, &object, &key);
    sp -= 16;
    RValue result = RValue_Unset();
    g_InstanceNotFound = false;
    // a record left by an earlier access must not pick this read's message
    g_ArrayError.recorded = false;
    bool ok = true;
    const char* name = nullptr;

    switch (ref.scope) {
    case SCOPE_SELF: ok = Variable_GetValue(ctx->self, ref.id, ref.index, &result); break;
    case SCOPE_OTHER: ok = Variable_GetValue(ctx->other, ref.id, ref.index, &result); break;
    case SCOPE_NOONE: ok = false; g_InstanceNotFound = true; break;
    case SCOPE_GLOBAL: ok = Variable_GetGlobal(ref.id, ref.index, &result); break;
    case SCOPE_SELF_OR_GLOBAL:
        ok = Variable_IsGlobalUsed(ref.id) ? Variable_GetGlobal(ref.id, ref.index, &result)
                                           : Variable_GetValue(ctx->self, ref.id, ref.index, &result);
        break;
    case SCOPE_LOCAL:
        if (ctx->locals == nullptr)
            ok = false;
        else
            ok = Variable_GetValueOf(ctx->locals, ref.id, ref.index, &result);
        break;
    case SCOPE_LOCAL_OR_SELF: {
        RValue* slot = ref.id >= VARIABLE_ID_BASE && ctx->locals != nullptr
                           ? ctx->locals->FindSlot(ref.id - VARIABLE_ID_BASE) : nullptr;
        if (slot != nullptr && RValue_ArrayGet(&result, slot, ref.index))
            ok = true;
        else
            ok = ctx->self != nullptr && Variable_GetValue(ctx->self, ref.id, ref.index, &result);
        break;
    }
    case SCOPE_MEMBER: {
        // an instance taken from the stack, or a member of an object value
        if (IsNumeric(object)) {
            ok = ReadOfNumber(RValue_ToInt32(&object), ref, ctx, &result);
            break;
        }
        name = Variable_GetNameInScope(ctx->codeName, SCOPE_MEMBER, ref.id);
        QVObjectBase* target = ObjectOf(object);
        if (target == nullptr) {
            char text[2048];
            std::snprintf(text, sizeof(text), "Variable %s.%s(%d, %d) cannot be resolved.",
                          Variable_TargetName(SCOPE_MEMBER), name, ref.id, ref.index);
            if (g_VMJSMode) {
                ThrowReference(text);
                result = RValue_Undefined();
            } else {
                VM_Error(ctx, "%s", text);
            }
            Release(&object);
            VM_StoreValue(sp, result);
            return sp;
        }
        ReadMember(target, name, ref.id, ref.index, &result);
        if (RValue_Kind(result) == VALUE_UNSET)
            result = RValue_Undefined();
        Release(&object);
        break;
    }
    case SCOPE_COMPUTED_MEMBER: {
        // computed member: needs the JavaScript runtime's key conversion
        QVObjectBase* target = ObjectOf(object);
        if (target != nullptr && RValue_Kind(key) == VALUE_STRING && RValue_GetString(&key) != nullptr)
            ReadMember(target, RValue_GetString(&key), -1, ARRAY_NO_INDEX, &result);
        if (RValue_Kind(result) == VALUE_UNSET)
            result = RValue_Undefined();
        Release(&object);
        Release(&key);
        break;
    }
    case SCOPE_CHAIN: ok = ScopeChain_Get(ref.id, ref.index, &result); break;
    case SCOPE_LOCALS_CHAIN:
        for (QVObjectBase* o = ctx->locals; o != nullptr && RValue_Kind(result) == VALUE_UNSET; o = o->outerScope) {
            RValue* slot = o->FindSlot(ref.id - VARIABLE_ID_BASE);
            if (slot != nullptr)
                ok = RValue_ArrayGet(&result, slot, ref.index);
            if (RValue_Kind(result) == VALUE_UNSET && o->varList != nullptr && o->varList->HasId(ref.id))
                ok = o->varList->GetValue(ref.id, ref.index, &result);
        }
        break;
    case SCOPE_OUTER_ARGUMENT: {
        QVObjectBase* args = ArgumentObject(ctx, (ref.id >> 8) & 0xFF);
        if (args != nullptr)
            RValue_Copy(&result, args->GetSlotDirect(ref.id & 0xFF));
        ok = true;
        break;
    }
    case SCOPE_UNSET: ok = true; break;
    default:
        ok = Variable_GetOfTarget(ref.scope, ref.id, ref.index, &result);
        if (!ok && !g_ArrayError.recorded && g_InstanceNotFound) {
            VM_Error(ctx, "Unable to find any instance for object index '%d' name '%s'", ref.scope,
                     World_ObjectGetName(ref.scope));
            VM_StoreValue(sp, result);
            return VM_CheckStack(sp, ctx);
        }
        break;
    }

    bool unsetError = RValue_Kind(result) == VALUE_UNSET && !g_VMJSMode;
    if (!unsetError && ok) {
        VM_StoreValue(sp, result);
        return VM_CheckStack(sp, ctx);
    }
    // error texts only: names are looked up by scanning tables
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
    VM_StoreValue(sp, result);
    return VM_CheckStack(sp, ctx);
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
    return PushSlotCopy(ctx->locals, word, sp, operand, ctx, SCOPE_LOCAL, "local variable %s(%d, %d) not set before reading it.");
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

void VM_FreeLocalsObject(QVObjectBase* locals) { QVObjectBase_Free(locals); }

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
    case VT_DOUBLE: case VT_INT: case VT_BOOL: case VT_VARIABLE: case VT_STRING:
        value->flags = 0;
        return VM_ToRValue(value, type, sp);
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

uint8_t* PushBoolResult(uint8_t* sp, bool b)
{
    sp -= 16;
    VM_StoreValue(sp, RValue_Bool(b));
    return sp;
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

// Member store on an object value: an existing set slot, else the named
// property (made when absent).
void StoreMember(QVObjectBase* object, const char* name, int32_t id, RValue* value)
{
    int32_t k = id - VARIABLE_ID_BASE;
    RValue* slot = (k >= 0 && k < object->slotCapacity) ? object->FindSlot(k) : nullptr;
    bool isNew = false;
    if (slot == nullptr || RValue_Kind(*slot) == VALUE_UNSET) {
        if (object->varList == nullptr)
            object->varList = new CVariableList();
        VariableNode* node = object->varList->FindName(name);
        if (node == nullptr) {
            node = object->varList->Link(CVariableList::NewNameNode(name));
            isNew = true;
        }
        slot = &node->value;
    }
    if (RValue_Kind(*slot) == VALUE_UNSET)
        isNew = true;
    if (isNew) {
        Release(slot);
        if (object->IsExtensible()) {
            RValue_Copy(slot, value);
            slot->flags = 7;
        } else {
            *slot = RValue_Undefined();
        }
        return;
    }
    if ((slot->flags & 4) != 0) {
        int32_t flags = slot->flags;
        Release(slot);
        RValue_Copy(slot, value);
        slot->flags = flags;
    }
}

}  // namespace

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
    }
    RValue value = RValue_Unset();
    RValue object = RValue_Unset();
    RValue key = RValue_Unset();
    VarRef ref;
    if (valueFirst)
        sp = TakePopValue(type2, true, sp, ctx, &value);
    sp = DecodeRef(word, sp, operand, &ref);
    if (ref.clearDeletable)
        value.flags &= ~2;
    sp = TakeMemberOperands(ref.scope, sp, &object, &key);
    bool isDelete = !valueFirst && type2 == POP_DELETE;
    if (!valueFirst)
        sp = TakePopValue(type2, false, sp, ctx, &value);
    if (!valueFirst && type2 == POP_CLEAR_LOCAL) {
        if (ref.scope == SCOPE_LOCALS_CHAIN) {
            if (ref.id != VARIABLE_ID_BASE && ctx->locals != nullptr) {
                RValue undef = RValue_Undefined();
                Variable_SetValueOf(ctx->locals, ref.id, ref.index, &undef);
            }
            return sp;
        }
    }
    const char* name = Variable_GetNameInScope(ctx->codeName, ref.scope, ref.id);
    if (g_VMJSMode && !isDelete && RValue_Kind(value) == VALUE_UNSET) {
        char text[2048];
        std::snprintf(text, sizeof(text), "Attempting to set variable %s to an invalid value", name);
        ThrowReference(text);
        Release(&object);
        Release(&key);
        return sp;
    }
    g_ArrayError.recorded = false;
    bool ok = true;
    if (!isDelete && (ref.scope == SCOPE_LOCAL || ref.scope == SCOPE_LOCAL_OR_SELF))
        VM_EnsureLocals(ctx);

    switch (ref.scope) {
    case SCOPE_SELF: ok = !isDelete && Variable_SetValue(ctx->self, ref.id, ref.index, &value); break;
    case SCOPE_OTHER: ok = !isDelete && Variable_SetValue(ctx->other, ref.id, ref.index, &value); break;
    case SCOPE_GLOBAL: if (!isDelete) Variable_SetGlobal(ref.id, ref.index, &value); break;
    case SCOPE_SELF_OR_GLOBAL:
        if (isDelete)
            break;
        if (Variable_IsGlobalUsed(ref.id))
            Variable_SetGlobal(ref.id, ref.index, &value);
        else
            ok = Variable_SetValue(ctx->self, ref.id, ref.index, &value);
        break;
    case SCOPE_LOCAL:
        if (ctx->locals == nullptr) {
            if (isDelete)
                sp = PushBoolResult(sp, false);
        } else if (isDelete) {
            RValue* slot = ctx->locals->FindSlot(ref.id - VARIABLE_ID_BASE);
            sp = PushBoolResult(sp, slot != nullptr && RValue_Kind(*slot) == VALUE_UNDEFINED);
        } else {
            Variable_SetValueOf(ctx->locals, ref.id, ref.index, &value);
        }
        break;
    case SCOPE_LOCAL_OR_SELF:
        if (isDelete)
            break;
        if (ctx->locals != nullptr)
            RValue_Set(ctx->locals->GetSlotDirect(ref.id - VARIABLE_ID_BASE), &value, ref.index);
        else if (ctx->self != nullptr)
            ok = Variable_SetValue(ctx->self, ref.id, ref.index, &value);
        break;
    case SCOPE_MEMBER: {
        if (IsNumeric(object)) {
            ok = !isDelete && WriteOfNumber(RValue_ToInt32(&object), ref, ctx, &value);
            break;
        }
        QVObjectBase* target = ObjectOf(object);
        if (target == nullptr) {
            if (isDelete) {
                if (RValue_Kind(object) == VALUE_UNSET)
                    ThrowReference("Cannot find variable to delete");
                else {
                    sp -= 16;
                    VM_StoreValue(sp, RValue_Real(0.0));
                }
            }
        } else if (isDelete) {
            // deleting needs the object's [[Delete]] method (JavaScript runtime)
            sp = PushBoolResult(sp, false);
        } else {
            StoreMember(target, Variable_GetNameInScope("", -9, ref.id), ref.id, &value);
        }
        Release(&object);
        break;
    }
    case SCOPE_COMPUTED_MEMBER: {
        QVObjectBase* target = RValue_Kind(object) == VALUE_OBJECT ? object.pObj : nullptr;
        if (isDelete && RValue_Kind(object) == VALUE_UNSET)
            ThrowReference("Cannot find variable to delete");
        else if (target != nullptr && RValue_Kind(key) == VALUE_STRING && RValue_GetString(&key) != nullptr) {
            if (isDelete)
                sp = PushBoolResult(sp, false);
            else
                StoreMember(target, RValue_GetString(&key), -1, &value);
        }
        Release(&object);
        Release(&key);
        break;
    }
    case SCOPE_CHAIN:
        if (isDelete)
            sp = PushBoolResult(sp, ScopeChain_Delete(ref.id, ref.index));
        else
            ScopeChain_Set(ref.id, ref.index, &value);
        break;
    case SCOPE_LOCALS_CHAIN: {
        if (ctx->locals == nullptr) {
            if (isDelete)
                sp = PushBoolResult(sp, false);
            break;
        }
        bool done = false;
        for (QVObjectBase* o = ctx->locals; o != nullptr && !done; o = o->outerScope) {
            RValue* slot = o->FindSlot(ref.id - VARIABLE_ID_BASE);
            if (slot != nullptr && RValue_Kind(*slot) != VALUE_UNSET) {
                done = true;
                if (!isDelete) {
                    RValue_Set(slot, &value, ref.index);
                } else if ((slot->flags & 2) != 0) {
                    Release(slot);
                    *slot = RValue_Undefined();
                    sp = PushBoolResult(sp, true);
                } else {
                    sp = PushBoolResult(sp, false);
                }
            } else if (o->varList != nullptr && o->varList->HasId(ref.id)) {
                done = true;
                if (!isDelete)
                    o->varList->SetValue(ref.id, ref.index, &value);
                else
                    sp = PushBoolResult(sp, RValue_Kind(o->varList->FindId(ref.id)->value) == VALUE_UNDEFINED);
            }
        }
        if (!done)
            VM_Error(ctx, "Pop :: Execution Error - Variable set failed %s - read only variable?", name);
        break;
    }
    case SCOPE_OUTER_ARGUMENT: {
        if (isDelete) {
            sp = PushBoolResult(sp, false);
            break;
        }
        int32_t levels = (ref.id >> 8) & 0xFF;
        QVObjectBase* args = ArgumentObject(ctx, levels);
        if (args == nullptr) {
            VM_Error(ctx, "Unable to find any instance for argument scope '%d / %d'", ref.id & 0xFF, levels);
            break;
        }
        RValue* slot = args->GetSlotDirect(ref.id & 0xFF);
        Release(slot);
        RValue_Copy(slot, &value);
        break;
    }
    default:
        if (ref.scope >= 0) {
            ok = !isDelete && Variable_SetOfTargets(ref.scope, ref.id, ref.index, &value);
        } else {
            VM_Error(ctx, "Pop :: Execution Error - Variable references invalid object (%d).%s", ref.scope, name);
            Release(&value);
            return sp;
        }
        break;
    }

    if (!ok && !isDelete) {
        if (g_ArrayError.recorded)
            VM_Error(ctx, "Pop :: Execution Error - Variable Index [%d,%d] out of range [%d,%d] - %d.%s(%d,%d)",
                     g_ArrayError.row, g_ArrayError.column, g_ArrayError.rowCount, g_ArrayError.rowLength,
                     ref.scope, name, ref.id, ref.index);
        else
            VM_Error(ctx, "Pop :: Execution Error - Variable set failed %s - read only variable?", name);
    } else if (g_ArrayError.recorded) {
        VM_Error(ctx, "Pop :: Execution Error - Variable Index [%d,%d] out of range [%d,%d] - %d.%s(%d,%d)",
                 g_ArrayError.row, g_ArrayError.column, g_ArrayError.rowCount, g_ArrayError.rowLength, ref.scope,
                 name, ref.id, ref.index);
    }
    Release(&value);
    return sp;
}
