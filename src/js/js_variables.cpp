// Member reads, writes and deletes of object values for JavaScript-mode scopes.
#include "js/js_variables.h"

#include <cmath>
#include <string>

#include "js/js_array.h"
#include "js/js_call.h"
#include "js/js_convert.h"
#include "js/js_exception.h"
#include "js/js_object.h"
#include "js/js_object_atoms.h"
#include "js/js_wrappers.h"
#include "script/js_seam.h"
#include "script/object_base.h"
#include "script/startup_registry.h"
#include "script/variable_list.h"
#include "script/variable_names.h"
#include "script/variable_scope.h"

namespace {

// Object values, and strings, booleans and (in JavaScript mode) numbers
// through their wrapper objects. Undefined, null and, outside JavaScript
// mode, numbers (which name instances there) keep the interpreter's forms.
bool TargetObject(const RValue& v, RValue* holder, QVObjectBase** out)
{
    *holder = RValue_Unset();
    switch (RValue_Kind(v)) {
    case VALUE_OBJECT:
        *out = v.pObj;
        return v.pObj != nullptr && !v.pObj->IsInstance();
    case VALUE_REAL: case VALUE_INT32: case VALUE_INT64:
        if (!g_VMJSMode)
            return false;
        [[fallthrough]];
    case VALUE_STRING: case VALUE_BOOL:
        if (F_JS_ToObject(holder, v) != JS_DONE)
            return false;
        *out = holder->pObj;
        return true;
    default: return false;
    }
}

// A method read off a string value (s.charAt): String.prototype's own
// method, as a String object would find it, without making one.
bool TextMethod(const JSAtom* name, RValue* out)
{
    if (g_JSStringPrototype == nullptr)
        return false;
    RValue* method = g_JSStringPrototype->FindNamedHashed(name->Text(), name->key.pRefString->length, name->hash,
                                                          name->key.pRefString);
    if (method == nullptr || !JS_IsCallable(*method))
        return false;
    JS_CopyValue(out, *method);
    return true;
}

// The name a key value stands for; false when converting it threw.
bool KeyName(const RValue& key, RValue* name)
{
    *name = RValue_Unset();
    return JS_ToString(name, key) == JS_DONE;
}

void Finish(RValue* out, RValue* got, int32_t index)
{
    if (RValue_Kind(*got) == VALUE_UNSET)
        *got = RValue_Undefined();
    if (index == ARRAY_NO_INDEX) {
        *out = *got;
        return;
    }
    RValue_ArrayGet(out, got, index);
    JS_Release(got);
}

VariableStatus Load(VariableAccess* a, VMExec* ctx, RValue* out)
{
    if (a->scope != SCOPE_MEMBER && a->scope != SCOPE_COMPUTED_MEMBER)
        return VM_JSScopeLoad(a, ctx, out);
    if (a->scope == SCOPE_MEMBER && a->index == ARRAY_NO_INDEX && RValue_Kind(a->object) == VALUE_STRING) {
        if (TextMethod(JS_MemberAtom(a->id), out)) {
            JS_Release(&a->object);
            return VARIABLE_OK;
        }
    }
    RValue holder;
    QVObjectBase* object = nullptr;
    if (!TargetObject(a->object, &holder, &object))
        return VM_JSScopeLoad(a, ctx, out);
    RValue got = RValue_Unset();
    if (a->scope == SCOPE_MEMBER)
        JS_GetAtom(object, &got, JS_MemberAtom(a->id));
    else
        JS_GetMember(JS_ObjectValue(object), a->key, &got);
    Finish(out, &got, a->index);
    JS_Release(&holder);
    JS_Release(&a->object);
    JS_Release(&a->key);
    return VARIABLE_OK;
}

uint8_t* PushBool(uint8_t* sp, bool b)
{
    sp -= 16;
    VM_StoreValue(sp, RValue_Bool(b));
    return sp;
}

uint8_t* Store(VariableAccess* a, RValue* value, VariableStore kind, uint8_t* sp, VMExec* ctx, VariableStatus* status)
{
    *status = VARIABLE_OK;
    if (a->scope != SCOPE_MEMBER && a->scope != SCOPE_COMPUTED_MEMBER)
        return VM_JSScopeStore(a, value, kind, sp, ctx, status);
    RValue holder;
    QVObjectBase* object = nullptr;
    if (!TargetObject(a->object, &holder, &object))
        return VM_JSScopeStore(a, value, kind, sp, ctx, status);
    bool isDelete = kind == VARIABLE_DELETE;
    RValue name = RValue_Unset();
    std::string escaped;
    const char* text = nullptr;
    if (a->scope == SCOPE_MEMBER) {
        a->name = Variable_GetNameInScope(ctx->codeName, SCOPE_MEMBER, a->id);
        text = a->name;
    } else if (!isDelete && a->index == ARRAY_NO_INDEX) {
        JS_PutMember(JS_ObjectValue(object), a->key, *value);  // a refused index throws RangeError
    } else if (KeyName(a->key, &name)) {
        text = JS_PropertyName(name, &escaped);
    }
    if (text != nullptr && !JS_ExceptionUnwinding()) {
        if (isDelete) {
            RValue answer = RValue_Bool(false);
            JS_Delete(object, &answer, text, false);
            sp = PushBool(sp, answer.val != 0);
        } else if (a->index != ARRAY_NO_INDEX) {
            // an element of an old-style array held by the member
            RValue current = RValue_Unset();
            JS_Get(object, &current, text);
            if (RValue_Kind(current) == VALUE_UNSET)
                current = RValue_Undefined();
            RValue_Set(&current, value, a->index);
            JS_Put(object, current, text, false);
            JS_Release(&current);
        } else {
            JS_StoreMemberAtom(object, *value, JS_MemberAtom(a->id));
        }
    }
    JS_Release(&name);
    JS_Release(&holder);
    JS_Release(&a->object);
    JS_Release(&a->key);
    return sp;
}

// Member reads and stores by id on an ordinary object, as Load and Store
// do them for SCOPE_MEMBER without an index.
bool ReadMemberOf(RValue* object, int32_t id, VMExec*, RValue* out)
{
    if (RValue_Kind(*object) != VALUE_OBJECT || object->pObj == nullptr || object->pObj->IsInstance())
        return false;
    RValue got = RValue_Unset();
    JS_GetAtom(object->pObj, &got, JS_MemberAtom(id));
    Finish(out, &got, ARRAY_NO_INDEX);
    JS_Release(object);
    return true;
}

bool WriteMemberOf(RValue* object, int32_t id, VMExec*, const RValue& value)
{
    if (RValue_Kind(*object) != VALUE_OBJECT || object->pObj == nullptr || object->pObj->IsInstance())
        return false;
    if (!JS_ExceptionUnwinding())
        JS_StoreMemberAtom(object->pObj, value, JS_MemberAtom(id));
    JS_Release(object);
    return true;
}

}  // namespace

void JS_InstallVariableHooks()
{
    VMJSVariableHooks hooks;  // the null row: the interpreter's own forms
    hooks.load = Load;
    hooks.store = Store;
    hooks.readMember = ReadMemberOf;
    hooks.writeMember = WriteMemberOf;
    hooks.callGetter = JS_CallGetter;
    hooks.callSetter = JS_CallSetter;
    Hooks_Install(g_VMJSVariableHooks, hooks, "javascript");
}
