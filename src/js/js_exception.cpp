// Exception state and the try/throw built-ins. A throw picks the target
// context and the frame holding the innermost try record; that context's
// interpreter loop returns from the frames above it and resumes at the catch
// (or finally) with the thrown value on the stack. Contexts in between stop,
// and the natives that called them see JS_ExceptionUnwinding().
#include "js/js_exception.h"

#include <cstddef>
#include <string>

#include "core/error_hook.h"
#include "core/hook_table.h"
#include "js/js_convert.h"
#include "js/js_error.h"
#include "js/js_object.h"
#include "script/builtin_args.h"
#include "script/js_seam.h"
#include "script/vm_exec.h"

namespace {

bool s_thrown = false;
RValue s_thrownValue = RValue_Unset();
VMExec* s_target = nullptr;
int32_t s_stopLink = 0;   // the stop frame as distance from the target's stack end
int32_t s_resumePc = -1;

VMTryRecord* TryListOf(uint8_t* frame)
{
    return VM_Load<VMTryRecord*>(frame + offsetof(VMCallFrame, tryList));
}

uint8_t* CallerFrame(const VMExec* ctx, uint8_t* frame)
{
    int32_t link = VM_Load<int32_t>(frame + offsetof(VMCallFrame, prevFrameLink));
    return link >= 0 ? VM_StackEnd(ctx) - link : nullptr;
}

VMExec* CatchingContext() { return g_VMState.jsExceptionPending ? s_target : nullptr; }

uint8_t* CatchStackPosition() { return s_target != nullptr ? VM_StackEnd(s_target) - s_stopLink : nullptr; }

RValue TakeException()
{
    if (s_target != nullptr && s_resumePc >= 0)
        s_target->pc = s_resumePc;
    RValue v;
    JS_CopyValue(&v, s_thrownValue);
    return v;
}

bool ThrowReferenceFromInterpreter(const char* text)
{
    JS_ThrowReferenceError(text);
    return true;
}

bool ThrowTypeFromInterpreter(const char* text)
{
    JS_ThrowTypeError(text);
    return true;
}

}  // namespace

bool JS_ExceptionUnwinding() { return g_VMState.jsExceptionPending; }

const RValue& JS_ThrownValue() { return s_thrownValue; }

void JS_ThrowValue(const RValue& value)
{
    // While an exhausted native stack abandons the runs, a native's throw
    // goes nowhere: no try block may take the place of the abandonment.
    if (g_VMState.stackExhausted)
        return;
    RValue old = s_thrownValue;
    JS_CopyValue(&s_thrownValue, value);
    JS_Release(&old);
    s_thrown = true;
    JS_UnwindToHandler();
}

void JS_UnwindToHandler()
{
    s_target = nullptr;
    for (VMExec* ctx = g_VMState.exec; ctx != nullptr; ctx = ctx->outer) {
        // Frames of this context from the current one outward: the first
        // with a try record holds the handler.
        uint8_t* frame = ctx->framePointer;
        for (int32_t depth = ctx->depth; frame != nullptr && depth >= 0; --depth) {
            VMTryRecord* record = TryListOf(frame);
            if (record != nullptr && (record->catchPc != -1 || record->finallyPc != -1)) {
                s_target = ctx;
                s_stopLink = static_cast<int32_t>(VM_StackEnd(ctx) - frame);
                s_resumePc = record->catchPc != -1 ? record->catchPc : record->finallyPc;
                g_VMState.jsExceptionPending = true;
                return;
            }
            if (record != nullptr || depth == 0)
                break;
            frame = CallerFrame(ctx, frame);
        }
        if (ctx->outer == ctx)
            break;
    }
    g_VMState.jsExceptionPending = false;
    RValue text = RValue_Unset();
    // Outside JavaScript mode no library gives an error object its text: its
    // members do.
    std::string shown = g_VMJSMode ? std::string() : JS_ErrorObjectText(s_thrownValue);
    if (shown.empty() && JS_ToString(&text, s_thrownValue) == JS_DONE && RValue_GetString(&text) != nullptr)
        shown = RValue_GetString(&text);
    VM_BuiltinError("Unable to find a handler for exception %s", shown.c_str());
    JS_Release(&text);
}

namespace {

void ThrowKind(const char* kind, const char* message)
{
    RValue error = RValue_Unset();
    JS_CreateErrorWithText(kind, message, &error);
    JS_ThrowValue(error);
    JS_Release(&error);
}

}  // namespace

void JS_ThrowTypeError(const char* message) { ThrowKind("TypeError", message); }
void JS_ThrowSyntaxError(const char* message) { ThrowKind("SyntaxError", message); }
void JS_ThrowRangeError(const char* message) { ThrowKind("RangeError", message); }
void JS_ThrowReferenceError(const char* message) { ThrowKind("ReferenceError", message); }

void JS_ExceptionReset()
{
    JS_Release(&s_thrownValue);
    s_thrown = false;
    s_target = nullptr;
    s_resumePc = -1;
    g_VMState.jsExceptionPending = false;
}

JSExceptionState JS_ExceptionKeep()
{
    JSExceptionState kept;
    kept.thrown = s_thrown;
    JS_CopyValue(&kept.value, s_thrownValue);
    kept.target = s_target;
    kept.stopLink = s_stopLink;
    kept.resumePc = s_resumePc;
    kept.pending = g_VMState.jsExceptionPending;
    return kept;
}

void JS_ExceptionPutBack(JSExceptionState& kept)
{
    JS_Release(&s_thrownValue);
    s_thrownValue = kept.value;
    kept.value = RValue_Unset();
    s_thrown = kept.thrown;
    s_target = kept.target;
    s_stopLink = kept.stopLink;
    s_resumePc = kept.resumePc;
    g_VMState.jsExceptionPending = kept.pending;
}

void JS_InstallExceptionHooks()
{
    Hooks_Set(g_VMJSHooks, &VMJSHooks::exceptionPending, JS_ExceptionUnwinding, "javascript");
    Hooks_Set(g_VMJSHooks, &VMJSHooks::catchingContext, CatchingContext, "javascript");
    Hooks_Set(g_VMJSHooks, &VMJSHooks::catchStackPosition, CatchStackPosition, "javascript");
    Hooks_Set(g_VMJSHooks, &VMJSHooks::takeException, TakeException, "javascript");
    Hooks_Set(g_VMJSHooks, &VMJSHooks::throwReferenceError, ThrowReferenceFromInterpreter, "javascript");
    Hooks_Set(g_VMJSHooks, &VMJSHooks::throwTypeError, ThrowTypeFromInterpreter, "javascript");
}

// ---- Built-ins ------------------------------------------------------------------------------------

void F_JS_TryHook(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    *result = RValue_Undefined();
    VMExec* ctx = g_VMState.exec;
    if (ctx == nullptr || ctx->framePointer == nullptr)
        return;
    BuiltinReader<2> a(argc, args);
    int32_t pcs[2] = {-1, -1};
    for (int i = 0; i < 2 && i < argc; ++i) {
        double d = JS_NumberOf(*a.V(i));
        if (!JS_IsNumber(*a.V(i)) || d != d) {
            pcs[i] = -1;
            continue;
        }
        // A target is checked like a branch target: a whole instruction
        // position inside the running code.
        if (d != -1 && (d < 0 || d >= ctx->codeSize || static_cast<int32_t>(d) != d || static_cast<int32_t>(d) % 4 != 0)) {
            VM_BuiltinError("@@try_hook@@ target %.0f is outside the code", d);
            return;
        }
        pcs[i] = static_cast<int32_t>(d);
    }
    auto* record = new VMTryRecord{TryListOf(ctx->framePointer), pcs[0], pcs[1]};
    VM_Store<VMTryRecord*>(ctx->framePointer + offsetof(VMCallFrame, tryList), record);
}

void F_JS_TryUnhook(RValue* result, CInstance*, CInstance*, int, RValue*)
{
    *result = RValue_Undefined();
    VMExec* ctx = g_VMState.exec;
    if (ctx == nullptr || ctx->framePointer == nullptr)
        return;
    VMTryRecord* head = TryListOf(ctx->framePointer);
    if (head == nullptr)
        return;
    VM_Store<VMTryRecord*>(ctx->framePointer + offsetof(VMCallFrame, tryList), head->next);
    delete head;
}

void F_JS_Throw(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    *result = RValue_Undefined();
    JS_ThrowValue(*BuiltinReader<1>(argc, args).V(0));
}

void F_JS_FinishCatch(RValue* result, CInstance*, CInstance*, int, RValue*)
{
    *result = RValue_Undefined();
    s_thrown = false;
    s_target = nullptr;
}

void F_JS_FinishFinally(RValue* result, CInstance*, CInstance*, int, RValue*)
{
    *result = RValue_Undefined();
    if (!s_thrown)
        return;
    JS_UnwindToHandler();
    JS_CopyValue(result, s_thrownValue);
}
