// try, catch, finally and throw on an interpreter without exceptions of its
// own: try records on the call frames, one exception in flight, control moved
// to the nearest handler, natives told through the status they return.
#pragma once

#include <cstdint>

#include "core/rvalue.h"

class CInstance;
struct VMExec;

/// True while control is moving to a handler (natives return at once).
bool JS_ExceptionUnwinding();
/// Throws the value (a copy is kept until the next throw or the reset).
void JS_ThrowValue(const RValue& value);
/// Moves control to the nearest handler, or reports the unhandled exception.
void JS_UnwindToHandler();
void JS_ThrowTypeError(const char* message);
void JS_ThrowSyntaxError(const char* message);
void JS_ThrowRangeError(const char* message);
void JS_ThrowReferenceError(const char* message);
/// The value last thrown (the collector marks it).
const RValue& JS_ThrownValue();
/// Drops every exception state (game restart and shutdown).
void JS_ExceptionReset();

/// The exception state as a whole: the last thrown value, whether it still
/// waits for a finally, the context and frame that catch it and whether it
/// is unwinding there.
struct JSExceptionState {
    bool thrown = false;
    RValue value = RValue_Unset();
    VMExec* target = nullptr;
    int32_t stopLink = 0;
    int32_t resumePc = -1;
    bool pending = false;
};
/// A copy of the exception state, for code run aside (a debugger watch) to
/// leave the game's as it found it.
JSExceptionState JS_ExceptionKeep();
/// Puts a kept state back in place of whatever the code run aside left;
/// takes the kept value.
void JS_ExceptionPutBack(JSExceptionState& kept);
/// Installs the exception side of the interpreter's seam.
void JS_InstallExceptionHooks();

void F_JS_TryHook(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_JS_TryUnhook(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_JS_Throw(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_JS_FinishCatch(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_JS_FinishFinally(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
