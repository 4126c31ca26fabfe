// The seven error kinds: prototypes, constructors, thrown errors and toString.
#include "js/js_error.h"

#include <cstring>
#include <string>

#include "js/js_call.h"
#include "js/js_convert.h"
#include "js/js_exception.h"
#include "js/js_library.h"
#include "js/js_object.h"
#include "js/js_object_builtins.h"
#include "js/js_wrappers.h"
#include "script/builtin_args.h"
#include "script/object_base.h"

namespace {

constexpr int kKindCount = 7;
const char* const kKinds[kKindCount] = {"Error",       "EvalError", "RangeError", "ReferenceError",
                                        "SyntaxError", "TypeError", "URIError"};
QVObjectBase* s_prototypes[kKindCount] = {};

int KindIndex(const char* kind)
{
    for (int i = 0; i < kKindCount; ++i)
        if (std::strcmp(kKinds[i], kind) == 0)
            return i;
    return 0;
}

// Names and messages are writable and configurable, not enumerable, as the
// library's properties are: a script's own error kind sets this.name and
// this.message over those it inherits.
void SetText(QVObjectBase* o, const char* name, const char* text)
{
    RValue s = RValue_String(text);
    JS_SetMember(o, name, s, JS_ATTR_BUILTIN);
    JS_Release(&s);
}

void CreateError(int kind, const RValue& message, RValue* out)
{
    QVObjectBase* o = JS_NewObject();
    *out = JS_ObjectValue(o);
    QVObjectBase* prototype = s_prototypes[kind] != nullptr ? s_prototypes[kind] : g_JSObjectPrototype;
    JS_SetInternal(o, "[[Prototype]]", JS_ObjectValue(prototype));
    JS_SetInternalString(o, "[[Class]]", "Error");
    JS_SetMember(o, "message", message, JS_ATTR_BUILTIN);
    // the name is the prototype's (an own one only before the prototypes exist)
    if (s_prototypes[kind] == nullptr)
        SetText(o, "name", kKinds[kind]);
    JS_AttachConstructorHolder(o);
}

// The constructors: calling and constructing behave alike. The message is
// the text of the argument (of any kind); a missing or undefined one gives
// the empty text.
template <int Kind>
void Construct(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinReader<1> a(argc, args);
    RValue message = RValue_String("");
    if (argc > 0 && a.Kind(0) != VALUE_UNDEFINED && a.Kind(0) != VALUE_UNSET) {
        JS_Release(&message);
        int status = JS_ToString(&message, *a.V(0));
        if (status == JS_FAILED)
            JS_ThrowTypeError("NoMessage");
        if (status != JS_DONE) {
            JS_Release(&message);
            return;
        }
    }
    JS_Release(result);
    CreateError(Kind, message, result);
    JS_Release(&message);
}

const JSNative kConstructors[kKindCount] = {Construct<0>, Construct<1>, Construct<2>, Construct<3>,
                                             Construct<4>, Construct<5>, Construct<6>};

}  // namespace

QVObjectBase* JS_ErrorPrototype(const char* kind) { return s_prototypes[KindIndex(kind)]; }

void JS_CreateErrorWithText(const char* kind, const char* message, RValue* out)
{
    RValue text = RValue_String(message != nullptr ? message : "");
    CreateError(KindIndex(kind), text, out);
    JS_Release(&text);
}

void JS_InitError(QVObjectBase* global)
{
    for (int i = 0; i < kKindCount; ++i) {
        QVObjectBase* prototype = JS_NewObject();
        JS_SetInternal(prototype, "[[Prototype]]", JS_ObjectValue(i == 0 ? g_JSObjectPrototype : s_prototypes[0]));
        JS_SetInternalString(prototype, "[[Class]]", "Error");
        SetText(prototype, "name", kKinds[i]);
        SetText(prototype, "message", "");
        // the other kinds inherit Error.prototype.toString
        if (i == 0)
            JS_SetMember(prototype, "toString", JS_ObjectValue(JS_NewBuiltinFunction(JS_Error_prototype_toString, 0, false)),
                         JS_ATTR_BUILTIN);
        QVObjectBase* constructor = JS_NewBuiltinFunction(kConstructors[i], 0, false);
        JS_SetInternalPtr(constructor, "[[Construct]]", reinterpret_cast<void*>(kConstructors[i]));
        constructor->EnsureSlots(1);
        *constructor->GetSlotDirect(0) = JS_ObjectValue(prototype);
        constructor->GetSlotDirect(0)->flags = JS_ATTR_BUILTIN;
        JS_SetMember(prototype, "constructor", JS_ObjectValue(constructor), JS_ATTR_BUILTIN);
        s_prototypes[i] = prototype;
        if (global != nullptr)
            JS_SetMember(global, kKinds[i], JS_ObjectValue(constructor), 0);
    }
}

void JS_ResetError()
{
    for (QVObjectBase*& p : s_prototypes)
        p = nullptr;
}

namespace {

// The text of an error object: its "name" (undefined stands for "Error") and
// "message" (undefined stands for the empty text), joined by ": " when both
// are there. JS_PENDING when reading them threw.
int ErrorText(QVObjectBase* o, std::string* out)
{
    std::string parts[2];
    const char* names[2] = {"name", "message"};
    const char* absent[2] = {"Error", ""};
    for (int i = 0; i < 2; ++i) {
        RValue v = RValue_Unset();
        JS_Get(o, &v, names[i]);
        if (JS_ExceptionUnwinding()) {
            JS_Release(&v);
            return JS_PENDING;
        }
        uint32_t kind = RValue_Kind(v);
        if (kind == VALUE_UNSET || kind == VALUE_UNDEFINED) {
            parts[i] = absent[i];
            continue;
        }
        int status = JS_ToText(v, &parts[i]);
        JS_Release(&v);
        if (status != JS_DONE)
            return status;
    }
    *out = parts[0].empty() ? parts[1] : parts[1].empty() ? parts[0] : parts[0] + ": " + parts[1];
    return JS_DONE;
}

}  // namespace

void JS_Error_prototype_toString(RValue* result, CInstance* self, CInstance*, int, RValue*)
{
    // any object, error or not
    if (!JS_ThisWasObject(self)) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    std::string out;
    int status = ErrorText(JS_SelfObject(self), &out);
    if (status == JS_FAILED)
        JS_ThrowTypeError("NoMessage");
    if (status != JS_DONE)
        return;
    JS_SetResultText(result, out);
}

std::string JS_ErrorObjectText(const RValue& value)
{
    std::string out;
    if (RValue_Kind(value) != VALUE_OBJECT || ErrorText(value.pObj, &out) != JS_DONE)
        return "";
    return out;
}
