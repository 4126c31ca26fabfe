// Function objects and calls: native functions (the calling form of a
// built-in), built-in-variable accessor functions and script functions (a
// compiled script run with its own locals object and Arguments object).
#pragma once

#include <cstdint>

#include "core/rvalue.h"
#include "js/js_object.h"

class CCode;
class CInstance;
struct RValue;
typedef bool (*TBuiltinVarAccessor)(CInstance* instance, int32_t arrayIndex, RValue* value);

QVObjectBase* JS_NewBuiltinFunction(JSNative native, int32_t length, bool constructible);
QVObjectBase* JS_NewBuiltinVariableFunction(TBuiltinVarAccessor accessor, int32_t length);

/// The locals object of a call of the script function `callee` running
/// `code`: chained to the function's scope, its Arguments object (also
/// written to `arguments`) in slot 0. Code that lets calls free them
/// (js_call_scope.h) cannot see that object, so none is made: slot 0 and
/// `arguments` stay unset and the call frees only the locals object.
QVObjectBase* JS_NewCallLocals(QVObjectBase* callee, CCode* code, int32_t argc, const RValue* args, RValue* arguments);
/// The same for arguments lying on the interpreter's stack (16 bytes each,
/// not aligned as RValue): they are read only where an Arguments object is made.
QVObjectBase* JS_NewCallLocalsOnStack(QVObjectBase* callee, CCode* code, int32_t argc, const uint8_t* args,
                                      RValue* arguments);

/// Calls the function object with the receiver; JS_PENDING when an exception
/// is now pending, else JS_DONE. The result is owned by the caller. No
/// receiver (null) is the language's undefined this: a script function (or
/// a game built-in) runs with the global object, as sloppy code does, and a
/// library native gets none (its own ToObject refuses it).
int JS_CallFunction(QVObjectBase* self, RValue* result, QVObjectBase* callee, int32_t argc, RValue* args);
/// True for a function whose native is the library's own (not a script
/// function, not a game built-in): it takes undefined and null this values
/// as no receiver, where the others are given an object in their place.
bool JS_IsLibraryNative(QVObjectBase* callee);

/// A function a library method calls back (forEach's callback, sort's
/// comparator, replace's function) with the this value of its calls:
/// undefined, null and a missing thisArg give no receiver; an object is
/// itself; any other primitive is boxed afresh for each call, as the
/// language boxes it on entering the function. A script function whose
/// calls free their locals (js_call_scope.h) is found once and runs every
/// call on one locals object, cleared in between.
class JSCallback {
public:
    JSCallback(QVObjectBase* function, const RValue& thisArg);
    ~JSCallback();
    JSCallback(const JSCallback&) = delete;
    JSCallback& operator=(const JSCallback&) = delete;
    /// JS_DONE, JS_PENDING (an exception is pending) or JS_FAILED (the call
    /// could not run: the nested-run limit).
    int Call(RValue* result, int32_t argc, RValue* args);

private:
    QVObjectBase* function_;
    RValue primitive_;         // a primitive this value, boxed at each call
    QVObjectBase* receiver_;   // an object this value, or none
    CCode* code_ = nullptr;    // the script's code when its calls free their locals
    QVObjectBase* scope_ = nullptr;
    QVObjectBase* locals_ = nullptr;  // taken at the first call, given back at the end

    int RunCode(QVObjectBase* self, RValue* result, int32_t argc, RValue* args);
};
/// The same with a string value as the receiver: a String method that takes
/// its receiver as text (JS_IsTextMethod) runs on it without a wrapper
/// object, anything else gets a new String object.
int JS_CallOnText(const RValue& text, RValue* result, QVObjectBase* callee, int32_t argc, RValue* args);
/// Calls the native of a function object's "[[Call_Cpp]]" value (a non-null
/// pointer); a registry built-in runs as the registry's calls run it.
void JS_CallNative(const RValue& native, RValue* result, CInstance* self, CInstance* other, int32_t argc,
                   RValue* args);
/// Runs such a String method on the text (the caller keeps it alive).
void JS_RunTextMethod(JSNative method, const RValue& text, RValue* result, CInstance* other, int32_t argc,
                      RValue* args);
/// JS_FAILED when the callee value is not an object.
int JS_Call(QVObjectBase* self, RValue* result, const RValue& callee, int32_t argc, RValue* args);
void JS_CallGetter(QVObjectBase* self, RValue* out, const RValue& pair);
void JS_CallSetter(QVObjectBase* self, const RValue& value, const RValue& pair);

/// [[Construct]] of script functions and the `@@new@@` / script-ref built-ins.
void JS_ScriptFunctionConstruct(RValue* result, CInstance* callee, CInstance* other, int argc, RValue* args);
void F_JS_New(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_JS_ScriptRef(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);

/// Receiver of a native: self as an object.
inline QVObjectBase* JS_SelfObject(CInstance* self) { return reinterpret_cast<QVObjectBase*>(self); }
inline CInstance* JS_AsInstance(QVObjectBase* object) { return reinterpret_cast<CInstance*>(object); }
