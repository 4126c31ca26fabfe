// One load and one store helper per scope of VariableScope. Object indices
// and instance ids (codes 0 and above) share the target helpers; the
// JavaScript-mode scopes go to g_VMJSVariableHooks.
#include "script/variable_scope_ops.h"

#include "core/error_hook.h"
#include "script/error_report.h"
#include "script/js_seam.h"
#include "script/object_base.h"
#include "script/variable_access.h"
#include "script/variable_names.h"
#include "script/variable_scope.h"
#include "script/vm_call.h"

namespace {

// Folds the accessors' bool into a status; false leaves the error report to the caller, so a
// helper that has raised its own error must return VARIABLE_REPORTED instead.
VariableStatus StatusOf(bool ok) { return ok ? VARIABLE_OK : VARIABLE_FAILED; }

// ---- Loads ----------------------------------------------------------------------------------

VariableStatus LoadSelf(const VariableAccess& a, VMExec* ctx, RValue* out)
{
    return StatusOf(Variable_GetValue(ctx->self, a.id, a.index, out));
}

VariableStatus LoadOther(const VariableAccess& a, VMExec* ctx, RValue* out)
{
    return StatusOf(Variable_GetValue(ctx->other, a.id, a.index, out));
}

VariableStatus LoadNoone()
{
    // The flag is raised before failing because VARIABLE_FAILED alone does not say why; LoadTarget
    // tests the same flag to choose its message.
    g_InstanceNotFound = true;
    return VARIABLE_FAILED;
}

VariableStatus LoadGlobal(const VariableAccess& a, RValue* out)
{
    return StatusOf(Variable_GetGlobal(a.id, a.index, out));
}

VariableStatus LoadSelfOrGlobal(const VariableAccess& a, VMExec* ctx, RValue* out)
{
    // The choice is made by id on every access, and StoreSelfOrGlobal asks the same question, so a
    // load and a store of one id agree as long as its global mark does not change between them.
    return Variable_IsGlobalUsed(a.id) ? LoadGlobal(a, out) : LoadSelf(a, ctx, out);
}

VariableStatus LoadLocal(const VariableAccess& a, VMExec* ctx, RValue* out)
{
    // Without a locals object the load fails; unlike LoadLocalOrSelf it never falls back to self.
    QVObjectBase* locals = VM_LocalsForRead(ctx);
    return StatusOf(locals != nullptr && Variable_GetValueOf(locals, a.id, a.index, out));
}

VariableStatus LoadLocalOrSelf(const VariableAccess& a, VMExec* ctx, RValue* out)
{
    // Ids below VARIABLE_ID_BASE are built-in variables and have no local slot, so they go
    // straight to self. Id 100003 looks at local slot 3, id 12 skips the locals.
    QVObjectBase* locals = a.id >= VARIABLE_ID_BASE ? VM_LocalsForRead(ctx) : nullptr;
    RValue* slot = locals != nullptr ? locals->FindSlot(a.id - VARIABLE_ID_BASE) : nullptr;
    // Finding the slot is not enough: when the element read fails as well, control falls through
    // and self is tried with the same id and index.
    if (slot != nullptr && RValue_ArrayGet(out, slot, a.index))
        return VARIABLE_OK;
    return StatusOf(ctx->self != nullptr && Variable_GetValue(ctx->self, a.id, a.index, out));
}

// An object index (its first live instance) or an instance id.
VariableStatus LoadTarget(const VariableAccess& a, VMExec* ctx, RValue* out)
{
    if (Variable_GetOfTarget(a.scope, a.id, a.index, out))
        return VARIABLE_OK;
    // A recorded array error takes precedence: the function then returns VARIABLE_FAILED and
    // leaves the report to the caller. Only a plain missing instance is reported here, and
    // VARIABLE_REPORTED keeps it from being reported twice.
    if (!g_ArrayError.recorded && g_InstanceNotFound) {
        VM_Error(ctx, "Unable to find any instance for object index '%d' name '%s'", a.scope,
                 World_ObjectGetName(a.scope));
        return VARIABLE_REPORTED;
    }
    return VARIABLE_FAILED;
}

// ---- Stores ---------------------------------------------------------------------------------

VariableStatus StoreSelf(const VariableAccess& a, RValue* value, VMExec* ctx)
{
    return StatusOf(Variable_SetValue(ctx->self, a.id, a.index, value));
}

VariableStatus StoreOther(const VariableAccess& a, RValue* value, VMExec* ctx)
{
    return StatusOf(Variable_SetValue(ctx->other, a.id, a.index, value));
}

VariableStatus StoreGlobal(const VariableAccess& a, RValue* value)
{
    Variable_SetGlobal(a.id, a.index, value);
    return VARIABLE_OK;
}

VariableStatus StoreSelfOrGlobal(const VariableAccess& a, RValue* value, VMExec* ctx)
{
    return Variable_IsGlobalUsed(a.id) ? StoreGlobal(a, value) : StoreSelf(a, value, ctx);
}

// A delete of a local answers whether it is undefined.
uint8_t* StoreLocal(const VariableAccess& a, RValue* value, bool isDelete, uint8_t* sp, VMExec* ctx)
{
    // Nothing is removed or written here. The slot is only inspected, and a missing locals object
    // or slot pushes false.
    if (isDelete) {
        RValue* slot = ctx->locals != nullptr ? ctx->locals->FindSlot(a.id - VARIABLE_ID_BASE) : nullptr;
        return VariableScope_PushBool(sp, slot != nullptr && RValue_Kind(*slot) == VALUE_UNDEFINED);
    }
    VM_EnsureLocals(ctx);
    if (ctx->locals != nullptr)
        Variable_SetValueOf(ctx->locals, a.id, a.index, value);
    return sp;
}

VariableStatus StoreLocalOrSelf(const VariableAccess& a, RValue* value, VMExec* ctx)
{
    VM_EnsureLocals(ctx);
    // Self is used only when there is no locals object at all; the load, by contrast, also falls
    // back when the slot is missing or its read fails.
    if (ctx->locals != nullptr)
        RValue_Set(ctx->locals->GetSlotDirect(a.id - VARIABLE_ID_BASE), value, a.index);
    else if (ctx->self != nullptr)
        return StoreSelf(a, value, ctx);
    return VARIABLE_OK;
}

// Object indices and instance ids; other codes are malformed (reported).
VariableStatus StoreTarget(const VariableAccess& a, RValue* value, bool isDelete, VMExec* ctx)
{
    // Instances have no delete form, so a delete fails here, while the named scopes skip it and
    // stay VARIABLE_OK.
    if (a.scope >= 0)
        return isDelete ? VARIABLE_FAILED : StatusOf(Variable_SetOfTargets(a.scope, a.id, a.index, value));
    // Negative codes without a store case end here: -3, -4, -14 and anything lower.
    VM_Error(ctx, "Pop :: Execution Error - Variable references invalid object (%d).%s", a.scope, a.name);
    return VARIABLE_REPORTED;
}

// The codes are negative, so the bounds read backwards: -9 down to -13 match, while -8 and -14 do
// not.
bool IsJSScope(int32_t scope) { return scope <= SCOPE_MEMBER && scope >= SCOPE_OUTER_ARGUMENT; }

}  // namespace

VariableStatus VariableScope_Load(VariableAccess* a, VMExec* ctx, RValue* out)
{
    switch (a->scope) {
    case SCOPE_SELF: return LoadSelf(*a, ctx, out);
    case SCOPE_OTHER: return LoadOther(*a, ctx, out);
    case SCOPE_NOONE: return LoadNoone();
    case SCOPE_GLOBAL: return LoadGlobal(*a, out);
    case SCOPE_SELF_OR_GLOBAL: return LoadSelfOrGlobal(*a, ctx, out);
    case SCOPE_LOCAL: return LoadLocal(*a, ctx, out);
    case SCOPE_LOCAL_OR_SELF: return LoadLocalOrSelf(*a, ctx, out);
    // Succeeds without writing *out, so the caller's value stays as it was.
    case SCOPE_UNSET: return VARIABLE_OK;
    default:
        if (IsJSScope(a->scope))
            return g_VMJSVariableHooks.load(a, ctx, out);
        // Besides codes from 0 up, this also takes SCOPE_ALL (-3), which has no case of its own
        // when reading.
        return LoadTarget(*a, ctx, out);
    }
}

uint8_t* VariableScope_Store(VariableAccess* a, RValue* value, VariableStore kind, uint8_t* sp, VMExec* ctx,
                             VariableStatus* status)
{
    // only locals and the JavaScript-mode scopes have a delete form; the
    // other named scopes ignore it
    bool isDelete = kind == VARIABLE_DELETE;
    *status = VARIABLE_OK;
    switch (a->scope) {
    case SCOPE_SELF: if (!isDelete) *status = StoreSelf(*a, value, ctx); return sp;
    case SCOPE_OTHER: if (!isDelete) *status = StoreOther(*a, value, ctx); return sp;
    case SCOPE_GLOBAL: if (!isDelete) *status = StoreGlobal(*a, value); return sp;
    case SCOPE_SELF_OR_GLOBAL: if (!isDelete) *status = StoreSelfOrGlobal(*a, value, ctx); return sp;
    // StoreLocal gets no status pointer, so the VARIABLE_OK set above stands for both store and
    // delete; a delete returns sp 16 bytes lower.
    case SCOPE_LOCAL: return StoreLocal(*a, value, isDelete, sp, ctx);
    case SCOPE_LOCAL_OR_SELF: if (!isDelete) *status = StoreLocalOrSelf(*a, value, ctx); return sp;
    default:
        if (IsJSScope(a->scope))
            return g_VMJSVariableHooks.store(a, value, kind, sp, ctx, status);
        *status = StoreTarget(*a, value, isDelete, ctx);
        return sp;
    }
}
