// The interpreter's own forms of the JavaScript-mode variable scopes: member
// reads and stores on object values, the scope chain, the locals chain and
// the arguments of enclosing functions. They sit behind g_VMJSVariableHooks so
// that the JavaScript runtime can replace them.
#include <cstdio>

#include "core/error_hook.h"
#include "script/error_report.h"
#include "script/js_seam.h"
#include "script/object_base.h"
#include "script/variable_access.h"
#include "script/variable_list.h"
#include "script/variable_names.h"
#include "script/variable_scope.h"
#include "script/vm_call.h"

namespace {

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

VariableStatus StatusOf(bool ok) { return ok ? VARIABLE_OK : VARIABLE_FAILED; }

void ThrowReference(const char* text)
{
    g_VMJSHooks.throwReferenceError(text);
}

bool IsAccessorPair(const RValue& v)
{
    return RValue_Kind(v) == VALUE_OBJECT && v.pObj != nullptr && v.pObj->objectKind == OBJECT_KIND_ACCESSOR;
}

// Member read: the object's named property, else its slot, then along
// "[[Prototype]]" while nothing is found. An accessor pair found (an
// instance's built-in variable) reads as its getter's result for the object.
void ReadMember(QVObjectBase* object, const char* name, int32_t id, int32_t index, RValue* result)
{
    QVObjectBase* const receiver = object;
    for (int depth = 0; object != nullptr && depth < 10000; ++depth) {
        if (RValue* named = object->FindNamed(name)) {
            RValue_ArrayGet(result, named, index);
        } else {
            RValue* slot = object->FindSlot(id - VARIABLE_ID_BASE);
            if (slot != nullptr)
                RValue_ArrayGet(result, slot, index);
        }
        if (IsAccessorPair(*result) && g_VMJSVariableHooks.callGetter != nullptr) {
            RValue pair = *result;  // an object value: nothing to release
            *result = RValue_Unset();
            g_VMJSVariableHooks.callGetter(receiver, result, pair);
        }
        if (RValue_Kind(*result) != VALUE_UNSET)
            return;
        object = object->Prototype();
    }
}

// The accessor pair an object inherits under `name`, or null.
const RValue* InheritedAccessor(QVObjectBase* object, const char* name)
{
    QVObjectBase* o = object->Prototype();
    for (int depth = 0; o != nullptr && depth < 10000; ++depth, o = o->Prototype()) {
        const RValue* named = o->FindNamed(name);
        if (named != nullptr && RValue_Kind(*named) != VALUE_UNSET)
            return IsAccessorPair(*named) ? named : nullptr;
    }
    return nullptr;
}

// Member store on an object value: an existing set slot, else the named
// property (made when absent).
void StoreMember(QVObjectBase* object, const char* name, int32_t id, RValue* value)
{
    int32_t k = id - VARIABLE_ID_BASE;
    RValue* slot = object->FindSlot(k);
    bool isNew = false;
    if (slot == nullptr || RValue_Kind(*slot) == VALUE_UNSET) {
        slot = object->FindNamed(name);
        if (slot == nullptr) {
            // an inherited accessor (an instance's built-in variable) takes
            // the store through its setter
            if (const RValue* found = InheritedAccessor(object, name)) {
                const RValue pair = *found;  // an object value: nothing to release
                if (g_VMJSVariableHooks.callSetter != nullptr)
                    g_VMJSVariableHooks.callSetter(object, *value, pair);
                return;
            }
            slot = object->AddNamedText(name);
            isNew = true;
        }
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

// A number taken from the stack in place of the 16-bit scope names an
// instance or object: access it like that scope.
bool ReadOfNumber(int32_t target, const VariableAccess& a, VMExec* ctx, RValue* result)
{
    switch (target) {
    case SCOPE_SELF: return Variable_GetValue(ctx->self, a.id, a.index, result);
    case SCOPE_OTHER: return Variable_GetValue(ctx->other, a.id, a.index, result);
    case SCOPE_GLOBAL: return Variable_GetGlobal(a.id, a.index, result);
    default: return Variable_GetOfTarget(target, a.id, a.index, result);
    }
}

bool WriteOfNumber(int32_t target, const VariableAccess& a, VMExec* ctx, RValue* value)
{
    switch (target) {
    case SCOPE_SELF: return Variable_SetValue(ctx->self, a.id, a.index, value);
    case SCOPE_OTHER: return Variable_SetValue(ctx->other, a.id, a.index, value);
    case SCOPE_GLOBAL: Variable_SetGlobal(a.id, a.index, value); return true;
    default: return Variable_SetOfTargets(target, a.id, a.index, value);
    }
}

// The argument object of an enclosing function: `levels` outer scopes up from
// the locals object, then slot 0's object, then its slot 1's object.
QVObjectBase* ArgumentObject(VMExec* ctx, int32_t levels)
{
    QVObjectBase* o = ctx->locals;
    for (int32_t i = 0; i < levels && o != nullptr; ++i)
        o = o->OuterScope();
    if (o == nullptr)
        return nullptr;
    QVObjectBase* fn = ObjectOf(*o->GetSlotDirect(0));
    if (fn == nullptr)
        return nullptr;
    return ObjectOf(*fn->GetSlotDirect(1));
}

// ---- Loads ----------------------------------------------------------------------------------

// The object a member read takes from the stack. Any other value refuses
// the read as the language does: an unset one (a name never declared)
// throws the "cannot be resolved." text as a ReferenceError, undefined the
// same text as a TypeError, and the rest (null, values the runtime does not
// convert) the TypeError of a failed conversion. Outside JavaScript mode the
// text is a runtime error. The result is undefined after a refusal.
QVObjectBase* MemberObject(VariableAccess* a, VMExec* ctx, RValue* out)
{
    if (QVObjectBase* target = ObjectOf(a->object))
        return target;
    *out = RValue_Undefined();
    const uint32_t kind = RValue_Kind(a->object);
    if (g_VMJSMode && kind != VALUE_UNSET && kind != VALUE_UNDEFINED) {
        g_VMJSHooks.throwTypeError("unable to convert to object");
        return nullptr;
    }
    if (a->name == nullptr)
        a->name = Variable_GetNameInScope(ctx->codeName, a->scope, a->id);
    char text[2048];
    std::snprintf(text, sizeof(text), "Variable %s.%s(%d, %d) cannot be resolved.",
                  Variable_TargetName(SCOPE_MEMBER), a->name, a->id, a->index);
    if (!g_VMJSMode)
        VM_Error(ctx, "%s", text);
    else if (kind == VALUE_UNSET)
        ThrowReference(text);
    else
        g_VMJSHooks.throwTypeError(text);
    return nullptr;
}

// An instance taken from the stack, or a member of an object value.
VariableStatus LoadMember(VariableAccess* a, VMExec* ctx, RValue* out)
{
    if (IsNumeric(a->object))
        return StatusOf(ReadOfNumber(RValue_ToInt32(&a->object), *a, ctx, out));
    a->name = Variable_GetNameInScope(ctx->codeName, SCOPE_MEMBER, a->id);
    QVObjectBase* target = MemberObject(a, ctx, out);
    if (target != nullptr) {
        ReadMember(target, a->name, a->id, a->index, out);
        if (RValue_Kind(*out) == VALUE_UNSET)
            *out = RValue_Undefined();
    }
    Release(&a->object);
    return target != nullptr ? VARIABLE_OK : VARIABLE_REPORTED;
}

// Computed member: string keys only (other keys need the runtime's conversion).
VariableStatus LoadComputedMember(VariableAccess* a, VMExec* ctx, RValue* out)
{
    QVObjectBase* target = MemberObject(a, ctx, out);
    if (target != nullptr && RValue_Kind(a->key) == VALUE_STRING && RValue_GetString(&a->key) != nullptr)
        ReadMember(target, RValue_GetString(&a->key), -1, ARRAY_NO_INDEX, out);
    if (RValue_Kind(*out) == VALUE_UNSET)
        *out = RValue_Undefined();
    Release(&a->object);
    Release(&a->key);
    return target != nullptr ? VARIABLE_OK : VARIABLE_REPORTED;
}

VariableStatus LoadLocalsChain(const VariableAccess& a, VMExec* ctx, RValue* out)
{
    bool ok = true;
    for (QVObjectBase* o = ctx->locals; o != nullptr && RValue_Kind(*out) == VALUE_UNSET; o = o->OuterScope()) {
        RValue* slot = o->FindSlot(a.id - VARIABLE_ID_BASE);
        if (slot != nullptr)
            ok = RValue_ArrayGet(out, slot, a.index);
        if (RValue_Kind(*out) == VALUE_UNSET && o->FindNamedId(a.id) != nullptr)
            ok = o->NamedGetId(a.id, a.index, out);
    }
    return StatusOf(ok);
}

VariableStatus LoadOuterArgument(const VariableAccess& a, VMExec* ctx, RValue* out)
{
    QVObjectBase* args = ArgumentObject(ctx, (a.id >> 8) & 0xFF);
    if (args != nullptr)
        RValue_Copy(out, args->GetSlotDirect(a.id & 0xFF));
    return VARIABLE_OK;
}

}  // namespace

VariableStatus VM_JSScopeLoad(VariableAccess* a, VMExec* ctx, RValue* out)
{
    switch (a->scope) {
    case SCOPE_MEMBER: return LoadMember(a, ctx, out);
    case SCOPE_COMPUTED_MEMBER: return LoadComputedMember(a, ctx, out);
    case SCOPE_CHAIN: return StatusOf(ScopeChain_Get(a->id, a->index, out));
    case SCOPE_LOCALS_CHAIN: return LoadLocalsChain(*a, ctx, out);
    case SCOPE_OUTER_ARGUMENT: return LoadOuterArgument(*a, ctx, out);
    default: return VARIABLE_FAILED;
    }
}

// ---- Stores ---------------------------------------------------------------------------------

namespace {

uint8_t* StoreMemberScope(VariableAccess* a, RValue* value, bool isDelete, uint8_t* sp, VMExec* ctx,
                          VariableStatus* status)
{
    if (IsNumeric(a->object)) {
        *status = StatusOf(!isDelete && WriteOfNumber(RValue_ToInt32(&a->object), *a, ctx, value));
        return sp;
    }
    QVObjectBase* target = ObjectOf(a->object);
    if (target == nullptr) {
        if (isDelete) {
            if (RValue_Kind(a->object) == VALUE_UNSET) {
                ThrowReference("Cannot find variable to delete");
            } else {
                sp -= 16;
                VM_StoreValue(sp, RValue_Real(0.0));
            }
        }
    } else if (isDelete) {
        // deleting needs the object's [[Delete]] method (JavaScript runtime)
        sp = VariableScope_PushBool(sp, false);
    } else {
        StoreMember(target, Variable_GetNameInScope("", SCOPE_MEMBER, a->id), a->id, value);
    }
    Release(&a->object);
    return sp;
}

uint8_t* StoreComputedMember(VariableAccess* a, RValue* value, bool isDelete, uint8_t* sp)
{
    QVObjectBase* target = RValue_Kind(a->object) == VALUE_OBJECT ? a->object.pObj : nullptr;
    if (isDelete && RValue_Kind(a->object) == VALUE_UNSET) {
        ThrowReference("Cannot find variable to delete");
    } else if (target != nullptr && RValue_Kind(a->key) == VALUE_STRING && RValue_GetString(&a->key) != nullptr) {
        if (isDelete)
            sp = VariableScope_PushBool(sp, false);
        else
            StoreMember(target, RValue_GetString(&a->key), -1, value);
    }
    Release(&a->object);
    Release(&a->key);
    return sp;
}

uint8_t* StoreLocalsChain(const VariableAccess& a, RValue* value, bool isDelete, uint8_t* sp, VMExec* ctx)
{
    if (ctx->locals == nullptr)
        return isDelete ? VariableScope_PushBool(sp, false) : sp;
    for (QVObjectBase* o = ctx->locals; o != nullptr; o = o->OuterScope()) {
        RValue* slot = o->FindSlot(a.id - VARIABLE_ID_BASE);
        if (slot != nullptr && RValue_Kind(*slot) != VALUE_UNSET) {
            if (!isDelete) {
                RValue_Set(slot, value, a.index);
                return sp;
            }
            if ((slot->flags & 2) == 0)
                return VariableScope_PushBool(sp, false);
            Release(slot);
            *slot = RValue_Undefined();
            return VariableScope_PushBool(sp, true);
        }
        if (RValue* named = o->FindNamedId(a.id)) {
            if (!isDelete) {
                o->VariableTable()->SetValue(a.id, a.index, value);
                return sp;
            }
            return VariableScope_PushBool(sp, RValue_Kind(*named) == VALUE_UNDEFINED);
        }
    }
    VM_Error(ctx, "Pop :: Execution Error - Variable set failed %s - read only variable?", a.name);
    return sp;
}

uint8_t* StoreOuterArgument(const VariableAccess& a, RValue* value, bool isDelete, uint8_t* sp, VMExec* ctx)
{
    if (isDelete)
        return VariableScope_PushBool(sp, false);
    int32_t levels = (a.id >> 8) & 0xFF;
    QVObjectBase* args = ArgumentObject(ctx, levels);
    if (args == nullptr) {
        VM_Error(ctx, "Unable to find any instance for argument scope '%d / %d'", a.id & 0xFF, levels);
        return sp;
    }
    RValue* slot = args->GetSlotDirect(a.id & 0xFF);
    Release(slot);
    RValue_Copy(slot, value);
    return sp;
}

}  // namespace

uint8_t* VM_JSScopeStore(VariableAccess* a, RValue* value, VariableStore kind, uint8_t* sp, VMExec* ctx,
                         VariableStatus* status)
{
    bool isDelete = kind == VARIABLE_DELETE;
    *status = VARIABLE_OK;
    switch (a->scope) {
    case SCOPE_MEMBER: return StoreMemberScope(a, value, isDelete, sp, ctx, status);
    case SCOPE_COMPUTED_MEMBER: return StoreComputedMember(a, value, isDelete, sp);
    case SCOPE_CHAIN:
        if (isDelete)
            return VariableScope_PushBool(sp, ScopeChain_Delete(a->id, a->index));
        ScopeChain_Set(a->id, a->index, value);
        return sp;
    case SCOPE_LOCALS_CHAIN: return StoreLocalsChain(*a, value, isDelete, sp, ctx);
    case SCOPE_OUTER_ARGUMENT: return StoreOuterArgument(*a, value, isDelete, sp, ctx);
    default: *status = VARIABLE_FAILED; return sp;
    }
}

void VM_JSScopeClearLocal(const VariableAccess& a, VMExec* ctx)
{
    if (a.id != VARIABLE_ID_BASE && ctx->locals != nullptr) {
        RValue undef = RValue_Undefined();
        Variable_SetValueOf(ctx->locals, a.id, a.index, &undef);
    }
}

void VM_JSScopeRejectUnsetStore(const VariableAccess& a)
{
    char text[2048];
    std::snprintf(text, sizeof(text), "Attempting to set variable %s to an invalid value", a.name);
    ThrowReference(text);
}

VMJSVariableHooks g_VMJSVariableHooks;
