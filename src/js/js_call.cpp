// Calls of function objects from native code: conversions (valueOf,
// toString), getters and setters, constructors. Every call asks the
// interpreter first (VM_NestedRunEnter), so a getter that reads itself or a
// valueOf that converts its own object ends its whole run with
// "Stack overflow..." instead of exhausting the native stack.
#include "js/js_call.h"

#include <vector>

#include "js/js_array.h"
#include "js/js_call_scope.h"
#include "js/js_compare.h"
#include "js/js_convert.h"
#include "js/js_exception.h"
#include "js/js_library.h"
#include "js/js_native_names.h"
#include "js/js_string.h"
#include "script/builtin_args.h"
#include "script/code.h"
#include "script/function_registry.h"
#include "script/object_base.h"
#include "script/script.h"
#include "script/vm_call_locals.h"
#include "script/vm_exec.h"
#include "script/vm_variable_ops.h"

namespace {

// The largest argument count a call accepts, 1,048,576. JS_CallFunction, JS_CallOnText and
// JSCallback all hold to it; a count outside 0 to this limit runs nothing and leaves the result as
// it was.
constexpr int32_t kArgsMax = 1 << 20;

// The mark a registry built-in's result carries while it runs as a function
// value: a signalling NaN no arithmetic gives, and flags no value has.
constexpr uint64_t kNoResultPayload = 0x7FF4'0DE5'0BAD'0001ULL;
constexpr int32_t kNoResultFlags = 0x4E000000;

void SetLength(QVObjectBase* f, int32_t length) { JS_SetMember(f, "length", RValue_Real(length), 0); }

// The part common to native and accessor functions. It carries no call pointer yet, so until the
// caller stores one, JS_CallFunction on it runs nothing.
QVObjectBase* NewFunctionShell()
{
    QVObjectBase* f = QVObjectBase_Alloc(0, VALUE_UNSET, false);
    JS_SetInternal(f, "[[Prototype]]", JS_ObjectValue(g_JSFunctionPrototype));
    JS_SetInternalString(f, "[[Class]]", "Function");
    JS_SetInternal(f, "[[Extensible]]", RValue_Real(1.0));
    return f;
}

// Internal properties by their fixed index: no name to compare on a call.
void* PointerOf(QVObjectBase* o, int32_t internal)
{
    // Null stands for three cases here: no object, no such internal or one that is not a pointer,
    // and a stored null pointer. Where the last must be told apart, use HasPointer.
    RValue* v = o != nullptr ? o->Internal(internal) : nullptr;
    return v != nullptr && RValue_Kind(*v) == VALUE_PTR ? v->ptr : nullptr;
}

// True for a stored null pointer as well. Script functions carry a null "[[Call_Cpp]]", so this
// test would take them for natives if used on that internal; PointerOf is the one to use there.
bool HasPointer(QVObjectBase* o, int32_t internal)
{
    RValue* v = o != nullptr ? o->Internal(internal) : nullptr;
    return v != nullptr && RValue_Kind(*v) == VALUE_PTR;
}

// Runs a script function: a fresh locals object chained to the function's
// scope, its Arguments object in local slot 0.
void RunScript(QVObjectBase* self, RValue* result, QVObjectBase* callee, CScript* script, int32_t argc, RValue* args)
{
    // A script without code is no error: the result keeps what the caller put in it.
    CCode* code = script->GetCode();
    if (code == nullptr)
        return;
    RValue argumentsValue = RValue_Unset();
    QVObjectBase* locals = JS_NewCallLocals(callee, code, argc, args, &argumentsValue);
    // Only a locals object of the call-locals kind is handed over to the run. JSCallback passes 0
    // instead, because it keeps its object for the next call.
    uint32_t flags = locals->objectKind == OBJECT_KIND_CALL_LOCALS ? VM_EXEC_OWN_LOCALS : 0;
    VM_Execute(code, JS_AsInstance(self), JS_AsInstance(self), result, locals, argc, args, flags, &argumentsValue);
}

// The locals object alone; true when the code can see an Arguments object,
// which the caller then makes into slot 0.
bool NewLocals(QVObjectBase* callee, CCode* code, QVObjectBase** out)
{
    int32_t slots = VM_CallLocalsSlots(code);
    // Code whose calls may free their objects never reads slot 0 and leaves
    // no function value that could: its Arguments object would go unseen,
    // and its locals object goes back for the next call at return.
    bool freeable = JS_CallObjectsFreeable(code);
    QVObjectBase* locals = freeable ? VM_TakeCallLocals(slots) : VM_NewLocalsObject(slots);
    // The scope is what lets the code find the variables of the function that created it. A
    // missing scope, or one that is no object, leaves the locals without an outer scope.
    RValue* scope = callee != nullptr ? callee->Internal(INTERNAL_SCOPE) : nullptr;
    if (scope != nullptr && JS_IsObject(*scope))
        locals->SetOuterScope(scope->pObj);
    *out = locals;
    return !freeable;
}

void SetArguments(QVObjectBase* locals, QVObjectBase* callee, int32_t argc, const RValue* args, RValue* arguments)
{
    JS_CreateArgumentsObject(arguments, callee, argc, args, false);
    RValue* slot0 = locals->GetSlotDirect(0);
    *slot0 = *arguments;
    // Set after the copy, so only the slot's value gets these flags; the value in `arguments`
    // keeps its own.
    slot0->flags = 5;
}

}  // namespace

QVObjectBase* JS_NewCallLocals(QVObjectBase* callee, CCode* code, int32_t argc, const RValue* args, RValue* arguments)
{
    *arguments = RValue_Unset();
    QVObjectBase* locals = nullptr;
    if (NewLocals(callee, code, &locals))
        SetArguments(locals, callee, argc, args, arguments);
    return locals;
}

QVObjectBase* JS_NewCallLocalsOnStack(QVObjectBase* callee, CCode* code, int32_t argc, const uint8_t* args,
                                      RValue* arguments)
{
    *arguments = RValue_Unset();
    QVObjectBase* locals = nullptr;
    if (NewLocals(callee, code, &locals)) {
        // The stack's values are copied into properly aligned ones first, each read 16 bytes after
        // the last, so argument 2 comes from byte 32. argc must not be negative, as it becomes the
        // vector's size.
        std::vector<RValue> aligned(static_cast<size_t>(argc));
        for (int32_t i = 0; i < argc; ++i)
            aligned[static_cast<size_t>(i)] = VM_LoadValue(args + 16 * i);
        SetArguments(locals, callee, argc, aligned.data(), arguments);
    }
    return locals;
}

QVObjectBase* JS_NewBuiltinFunction(JSNative native, int32_t length, bool constructible)
{
    QVObjectBase* f = NewFunctionShell();
    JS_SetInternalPtr(f, "[[Call_Cpp]]", reinterpret_cast<void*>(native));
    JS_SetInternalPtr(f, "[[HasInstance]]", reinterpret_cast<void*>(&JS_Function_HasInstanceHook));
    // Without this pointer F_JS_New answers `new` on the function with a TypeError, though it can
    // still be called.
    if (constructible)
        JS_SetInternalPtr(f, "[[Construct]]", reinterpret_cast<void*>(&JS_CreateObject));
    SetLength(f, length);
    return f;
}

// The accessor is stored under an internal of its own, which JS_CallFunction does not look at:
// calling such a function as an ordinary one does nothing. It runs when it stands in a getter or
// setter pair, through CallAccessor.
QVObjectBase* JS_NewBuiltinVariableFunction(TBuiltinVarAccessor accessor, int32_t length)
{
    QVObjectBase* f = NewFunctionShell();
    JS_SetInternalPtr(f, "[[Call_Cpp_Builtin]]", reinterpret_cast<void*>(accessor));
    JS_SetInternalPtr(f, "[[HasInstance]]", reinterpret_cast<void*>(&JS_Function_HasInstanceHook));
    JS_SetInternalPtr(f, "[[Construct]]", reinterpret_cast<void*>(&JS_CreateObject));
    SetLength(f, length);
    return f;
}

bool JS_IsLibraryNative(QVObjectBase* callee)
{
    RValue* native = callee != nullptr ? callee->Internal(INTERNAL_CALL_CPP) : nullptr;
    // The registry flag sits on the stored pointer value, not on the function object. A script
    // function's null pointer fails the test as well.
    return native != nullptr && RValue_Kind(*native) == VALUE_PTR && native->ptr != nullptr &&
           (native->flags & FUNCTION_VALUE_REGISTRY) == 0;
}

int JS_CallFunction(QVObjectBase* self, RValue* result, QVObjectBase* callee, int32_t argc, RValue* args)
{
    // Nothing runs here, yet an exception raised earlier still has to be reported, or the caller
    // would carry on as if none were pending.
    if (callee == nullptr || argc < 0 || argc > kArgsMax)
        return JS_ExceptionUnwinding() ? JS_PENDING : JS_DONE;
    RValue* scriptValue = callee->Internal(INTERNAL_CALL_SCRIPT);
    // The kind of the value decides, not the pointer: a script function whose script pointer is
    // null still counts as one, gets the global object and then runs nothing.
    bool script = scriptValue != nullptr && RValue_Kind(*scriptValue) == VALUE_PTR;
    if (self == nullptr && (script || !JS_IsLibraryNative(callee)))
        self = g_GlobalObject;
    // A refused entry returns without VM_NestedRunLeave. Past this point each path must reach the
    // one leave below, so no early return may be added in between.
    if (!VM_NestedRunEnter())
        return JS_PENDING;
    if (script) {
        if (scriptValue->ptr != nullptr)
            RunScript(self, result, callee, static_cast<CScript*>(scriptValue->ptr), argc, args);
    } else if (PointerOf(callee, INTERNAL_CALL_CPP) != nullptr) {
        // The whole value is passed, not just its pointer, since JS_CallNative reads the registry
        // flag from it.
        JS_CallNative(*callee->Internal(INTERNAL_CALL_CPP), result, JS_AsInstance(self), JS_AsInstance(self), argc, args);
    }
    VM_NestedRunLeave();
    return JS_ExceptionUnwinding() ? JS_PENDING : JS_DONE;
}

// At most one of receiver_ and primitive_ is set; with neither, calls have no receiver. The
// function, receiver and scope are held as bare pointers and no reference is taken here, so they
// must outlive the callback.
JSCallback::JSCallback(QVObjectBase* function, const RValue& thisArg)
    : function_(function), primitive_(RValue_Unset()), receiver_(nullptr)
{
    uint32_t kind = RValue_Kind(thisArg);
    if (JS_IsObject(thisArg))
        receiver_ = thisArg.pObj;
    else if (kind != VALUE_UNDEFINED && kind != VALUE_NULL && kind != VALUE_UNSET)
        primitive_ = thisArg;  // the caller's argument, alive for the method's run
    auto* script = function != nullptr ? static_cast<CScript*>(PointerOf(function, INTERNAL_CALL_SCRIPT)) : nullptr;
    CCode* code = script != nullptr ? script->GetCode() : nullptr;
    // code_ stays null for natives, for scripts without bytecode and for code that may keep its
    // call objects. Call then goes through JS_CallFunction, which makes new locals each time.
    if (code != nullptr && code->bytecode != nullptr && JS_CallObjectsFreeable(code)) {
        code_ = code;
        RValue* scope = function->Internal(INTERNAL_SCOPE);
        scope_ = scope != nullptr && JS_IsObject(*scope) ? scope->pObj : nullptr;
    }
}

JSCallback::~JSCallback()
{
    // Null when no call ever ran on this path, or when the last one already gave its object back.
    if (locals_ != nullptr)
        VM_ReturnCallLocals(locals_);
}

int JSCallback::RunCode(QVObjectBase* self, RValue* result, int32_t argc, RValue* args)
{
    if (argc < 0 || argc > kArgsMax)
        return JS_ExceptionUnwinding() ? JS_PENDING : JS_DONE;
    if (!VM_NestedRunEnter())
        return JS_PENDING;
    // Taken only after the nested run was granted, so a refused call leaves nothing to clean up.
    // The object is also missing after a call that gave it back below.
    if (locals_ == nullptr) {
        locals_ = VM_TakeCallLocals(VM_CallLocalsSlots(code_));
        locals_->SetOuterScope(scope_);
    }
    RValue arguments = RValue_Unset();  // such code never sees its Arguments object
    // borrowed (flags 0): the run leaves the object to this callback
    VM_Execute(code_, JS_AsInstance(self), JS_AsInstance(self), result, locals_, argc, args, 0, &arguments);
    VM_NestedRunLeave();
    // The next call starts from unset locals, as a fresh object would. An
    // object that took more than its slots goes back (and is freed).
    if (locals_->OverflowCount() != 0 || locals_->HasNamedTable() || locals_->HasInternals()) {
        // Clearing the slots would not remove overflow entries, a named table or internals, and
        // the next call would see them. Setting the pointer to null makes that call take another
        // object, and keeps the destructor from returning this one twice.
        VM_ReturnCallLocals(locals_);
        locals_ = nullptr;
    } else {
        for (int32_t i = 0; i < locals_->slotCount; ++i) {
            // Released before being overwritten, or whatever the slot refers to would never be let
            // go.
            JS_Release(&locals_->slots[i]);
            locals_->slots[i] = RValue_Unset();
        }
    }
    return JS_ExceptionUnwinding() ? JS_PENDING : JS_DONE;
}

int JSCallback::Call(RValue* result, int32_t argc, RValue* args)
{
    RValue boxed = RValue_Unset();
    QVObjectBase* self = receiver_;
    if (RValue_Kind(primitive_) != VALUE_UNSET) {
        // With a this value of 5, each call gets its own Number object, so a property that one
        // call sets on `this` is gone in the next.
        F_JS_ToObject(&boxed, primitive_);
        self = JS_IsObject(boxed) ? boxed.pObj : nullptr;
    }
    // RunCode bypasses JS_CallFunction, so the global object has to be put in for a missing
    // receiver here. JS_CallFunction takes the null itself, because a library native must still
    // see it.
    int status = code_ != nullptr ? RunCode(self != nullptr ? self : g_GlobalObject, result, argc, args)
                                  : JS_CallFunction(self, result, function_, argc, args);
    // The box is the receiver during the run, so it can be released only now. Without a primitive
    // it is unset.
    JS_Release(&boxed);
    return status;
}

void JS_CallNative(const RValue& native, RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    auto fn = reinterpret_cast<JSNative>(native.ptr);
    if ((native.flags & FUNCTION_VALUE_REGISTRY) == 0) {
        JS_RunNative(fn, result, self, other, argc, args);
        return;
    }
    const BuiltinFunctionEntry* entry = Function_EntryOf(fn);
    // The old content is released, so the result must hold a valid value on entry, if only an
    // unset one.
    JS_Release(result);
    // Through a function value the result starts undefined. Registry
    // built-ins give a real by writing the payload alone (their calls by
    // index start from the real 0), so the call starts from a marked
    // undefined: a payload written over the mark is a real, an untouched
    // mark a call that wrote nothing.
    *result = RValue_Undefined();
    result->v64 = kNoResultPayload;
    result->flags = kNoResultFlags;
    // A function the registry does not know runs under the name of the built-in current at the
    // time.
    JS_RunNamed(entry != nullptr ? entry->name : g_VMState.builtinName, fn, result, self, other, argc, args);
    // Other flags mean the built-in stored a complete value, which stands as it is.
    if (result->flags != kNoResultFlags)
        return;
    result->flags = 0;
    // The built-in set a kind and payload but left the flags alone; clearing the mark from them
    // was all that was needed.
    if (RValue_Kind(*result) != VALUE_UNDEFINED)
        return;
    // The kind is still undefined, so the payload decides. A built-in that wrote just 3.0 left a
    // different payload and the result becomes the real 3; one that wrote nothing gives a plain
    // undefined.
    if (result->v64 == kNoResultPayload)
        result->v64 = 0;
    else
        result->kind = VALUE_REAL;
}

void JS_RunTextMethod(JSNative method, const RValue& text, RValue* result, CInstance* other, int32_t argc, RValue* args)
{
    // The text travels beside the call, as self is null. It is unset again afterwards, so that a
    // later native without a receiver does not pick it up.
    JS_SetTextThis(text);
    JS_RunNative(method, result, nullptr, other, argc, args);
    JS_SetTextThis(RValue_Unset());
}

int JS_CallOnText(const RValue& text, RValue* result, QVObjectBase* callee, int32_t argc, RValue* args)
{
    auto method = callee != nullptr ? reinterpret_cast<JSNative>(PointerOf(callee, INTERNAL_CALL_CPP)) : nullptr;
    // Script functions, natives that need an object and bad argument counts all take the slower
    // way. JS_CallFunction then refuses the bad counts, so they need no handling of their own.
    if (method == nullptr || !JS_IsTextMethod(method) || argc < 0 || argc > kArgsMax) {
        RValue self = RValue_Unset();
        F_JS_ToObject(&self, text);
        int status = JS_CallFunction(JS_IsObject(self) ? self.pObj : nullptr, result, callee, argc, args);
        JS_Release(&self);
        return status;
    }
    // This path does not pass through JS_CallFunction, so it must enter and leave the nested run
    // itself.
    if (!VM_NestedRunEnter())
        return JS_PENDING;
    JS_RunTextMethod(method, text, result, nullptr, argc, args);
    VM_NestedRunLeave();
    return JS_ExceptionUnwinding() ? JS_PENDING : JS_DONE;
}

int JS_Call(QVObjectBase* self, RValue* result, const RValue& callee, int32_t argc, RValue* args)
{
    // No exception is raised and the result is untouched; turning JS_FAILED into an error is up to
    // the caller.
    if (!JS_IsObject(callee))
        return JS_FAILED;
    return JS_CallFunction(self, result, callee.pObj, argc, args);
}

namespace {

// One accessor of a pair: slot 0 getter, slot 1 setter.
void CallAccessor(QVObjectBase* self, RValue* value, const RValue& pair, int32_t which)
{
    // A value that is no accessor pair leaves `value` as it was, so a getter's caller cannot count
    // on undefined in that case.
    if (!JS_IsAccessorPair(pair))
        return;
    RValue* slot = pair.pObj->FindSlot(which);
    // Reading a property that has only a setter gives undefined; writing one that has only a
    // getter is silently ignored.
    if (slot == nullptr || RValue_Kind(*slot) == VALUE_UNSET || slot->pObj == nullptr) {
        if (which == 0)
            *value = RValue_Undefined();
        return;
    }
    QVObjectBase* f = slot->pObj;
    if (HasPointer(f, INTERNAL_CALL_SCRIPT) || PointerOf(f, INTERNAL_CALL_CPP) != nullptr) {
        RValue scratch = RValue_Undefined();
        RValue* out = which == 0 ? value : &scratch;
        // `which` doubles as the argument count: a getter (0) gets none and writes to `value`, a
        // setter (1) gets `value` as its one argument. What a setter returns lands in scratch and
        // is dropped.
        JS_CallFunction(self, out, f, which, which == 0 ? nullptr : value);
        JS_Release(&scratch);
    } else if (void* accessor = PointerOf(f, INTERNAL_CALL_CPP_BUILTIN)) {
        if (!VM_NestedRunEnter())
            return;
        // Both directions share `value`: a getter's accessor fills it and a setter's reads it. The
        // array index is always 0, and the returned bool is not looked at.
        reinterpret_cast<TBuiltinVarAccessor>(accessor)(JS_AsInstance(self), 0, value);
        VM_NestedRunLeave();
    }
}

}  // namespace

void JS_CallGetter(QVObjectBase* self, RValue* out, const RValue& pair) { CallAccessor(self, out, pair, 0); }

void JS_CallSetter(QVObjectBase* self, const RValue& value, const RValue& pair)
{
    // A copy, because arguments are passed as a writable array while the caller's value is const.
    RValue argument = value;
    CallAccessor(self, &argument, pair, 1);
}

void JS_ScriptFunctionConstruct(RValue* result, CInstance* calleeInstance, CInstance*, int argc, RValue* args)
{
    QVObjectBase* callee = JS_SelfObject(calleeInstance);
    QVObjectBase* object = JS_NewObject();
    *result = JS_ObjectValue(object);
    // Slot 0 is where F_JS_ScriptRef puts the function's "prototype" property; the two must agree
    // on it.
    RValue* prototype = callee != nullptr ? callee->FindSlot(0) : nullptr;
    if (prototype != nullptr && JS_IsObject(*prototype))
        JS_SetInternal(object, "[[Prototype]]", JS_ObjectValue(prototype->pObj));
    else  // a prototype that is no object gives the object Object.prototype
        JS_SetInternal(object, "[[Prototype]]", JS_ObjectValue(g_JSObjectPrototype));
    if (callee != nullptr && HasPointer(callee, INTERNAL_CALL_SCRIPT)) {
        // an object the code returns is the result; a primitive is dropped
        RValue returned = RValue_Undefined();
        JS_CallFunction(object, &returned, callee, argc, args);
        // For a constructor ending in `return 5` the new object stays the result; one ending in
        // `return {}` gives that object instead. With an exception pending, the returned value is
        // released and the new object stays in place.
        if (JS_IsObject(returned) && !JS_ExceptionUnwinding())
            *result = returned;
        else
            JS_Release(&returned);
    }
}

void F_JS_New(RValue* result, CInstance*, CInstance* other, int argc, RValue* args)
{
    if (argc <= 0) {
        JS_ThrowTypeError("Trying to construct something that isn't a function");
        return;
    }
    VariadicReader<1> a(argc, args);
    if (!JS_IsObject(*a.V(0))) {
        // An unset value comes from a name that has no value at all, hence the ReferenceError;
        // `new 5` gets the TypeError.
        if (a.Kind(0) == VALUE_UNSET)
            JS_ThrowReferenceError("Trying to find a constructor which does not exist");
        else
            JS_ThrowTypeError("Trying to construct something which isn't an object");
        return;
    }
    QVObjectBase* constructor = a.V(0)->pObj;
    void* construct = PointerOf(constructor, INTERNAL_CONSTRUCT);
    if (construct == nullptr) {
        JS_ThrowTypeError("Trying to construct something that isn't a function");
        return;
    }
    if (!VM_NestedRunEnter())
        return;
    // The constructor itself goes in as self, which is how the construct hook learns what to
    // build. The first argument is dropped: `new F(1, 2)` arrives with argc 3 and passes on 2.
    JS_RunNative(reinterpret_cast<JSNative>(construct), result, JS_AsInstance(constructor), other, argc - 1,
                 a.Values(1, argc - 1));
    VM_NestedRunLeave();
}

void F_JS_ScriptRef(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinReader<1> a(argc, args);
    if (argc < 1 || !JS_IsNumber(*a.V(0)))
        return;
    double id = JS_NumberOf(*a.V(0));
    // Written as a negated test so that NaN, for which both comparisons are false, is turned away
    // too.
    if (!(id >= 100000 && id < 100000 + 2147483647.0))
        return;
    // Script ids start at 100000, so 100005 names script 5.
    CScript* script = Script_Get(static_cast<int32_t>(id) - 100000);
    if (script == nullptr)
        return;
    QVObjectBase* f = JS_NewObject();
    *result = JS_ObjectValue(f);
    JS_SetInternal(f, "[[Prototype]]", JS_ObjectValue(g_JSFunctionPrototype));
    JS_SetInternalString(f, "[[Class]]", "Function");
    // A null pointer, so JS_IsLibraryNative says no and CallAccessor and JS_CallOnText do not take
    // the function for a native.
    JS_SetInternalPtr(f, "[[Call_Cpp]]", nullptr);
    JS_SetInternalPtr(f, "[[HasInstance]]", reinterpret_cast<void*>(&JS_Function_HasInstanceHook));
    VMExec* ctx = g_VMState.exec;
    // The locals of the code running now become the scope, which makes the new function a closure:
    // NewLocals later chains each call's locals to them.
    JS_SetInternal(f, "[[Scope]]", JS_ObjectValue(ctx != nullptr ? ctx->locals : nullptr));
    // Records on the running call that its locals are now referred to by a function value as well.
    if (ctx != nullptr && ctx->locals != nullptr)
        ++ctx->localsBorrowed;
    JS_SetInternal(f, "[[FormalParameters]]", JS_ObjectValue(nullptr));
    CCode* code = script->GetCode();
    JS_SetInternalPtr(f, "[[Code]]", code);
    JS_SetInternalPtr(f, "[[Call_Script]]", script);
    // The declared parameter count, so `function (a, b)` has length 2; a script without code gets
    // 0.
    JS_SetMember(f, "length", RValue_Real(code != nullptr ? code->argumentsCount : 0), 0);
    JS_SetInternalPtr(f, "[[Construct]]", reinterpret_cast<void*>(&JS_ScriptFunctionConstruct));
    QVObjectBase* prototype = JS_NewObject();
    // Function and prototype point at each other: f.prototype.constructor is f, so objects built
    // by f find it through their prototype.
    JS_SetMember(prototype, "constructor", JS_ObjectValue(f), JS_ATTR_BUILTIN);
    // The slot must exist before GetSlotDirect is asked for it.
    f->EnsureSlots(1);
    RValue* slot0 = f->GetSlotDirect(0);
    *slot0 = JS_ObjectValue(prototype);
    slot0->flags = JS_ATTR_BUILTIN;
}
