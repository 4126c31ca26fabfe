// Script calls inside one execution context and the extension call seam.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/profiler.h"
#include "script/code.h"
#include "script/object_base.h"
#include "script/script.h"
#include "script/vm_exec.h"
#include "script/vm_variable_ops.h"

/// Pushes a frame below the arguments and switches the context to the
/// script's code; returns the new stack pointer (the frame).
uint8_t* VM_CallScript(CScript* script, int32_t argc, uint8_t* args, VMExec* ctx, QVObjectBase* locals,
                       RValue* callValue);

/// Calls built-in `index` with the argc values at sp (the caller has checked
/// they are on the stack) and leaves its result in their place; returns the
/// new stack pointer.
uint8_t* VM_CallBuiltin(int32_t index, int32_t argc, uint8_t* sp, VMExec* ctx);

/// The locals object of the running code, made on first use when the code
/// was entered without one; null only when the context borrows none.
QVObjectBase* VM_EnsureLocals(VMExec* ctx);
/// The locals object a read of a local goes to: a run's own code (depth 0)
/// that has not made its object yet reads a fresh one, as it would had the
/// object been made when the run started; scripts without one read none.
inline QVObjectBase* VM_LocalsForRead(VMExec* ctx)
{
    return ctx->locals == nullptr && ctx->depth == 0 ? VM_EnsureLocals(ctx) : ctx->locals;
}

/// Slots of the locals object of a run's own code: every local the code
/// declares and every local id the package numbers, so no local of the run
/// needs the overflow map.
inline int32_t VM_BaseLocalsSlots(const CCode* code)
{
    return code->localsCount > g_VMLocalVariableCount ? code->localsCount : g_VMLocalVariableCount;
}

/// Points the context's code fields at a code object (pc not touched).
inline void VM_SetCodeFields(VMExec* ctx, CCode* code)
{
    ctx->code = code;
    ctx->codeBuffer = code->bytecode;
    ctx->codeData = code->bytecode->data;
    ctx->codeSize = code->bytecode->size;
    ctx->lineTable = code->lineTable;
    ctx->source = code->source;
    ctx->codeName = code->name != nullptr ? code->name : "";
}

/// Writes a script frame below the arguments at `args` and enters `code`
/// (which has bytecode). The caller has checked the arguments and stack
/// room; returns the new stack pointer (the frame).
inline uint8_t* VM_EnterScript(VMExec* ctx, CCode* code, int32_t argc, uint8_t* args, QVObjectBase* locals,
                               RValue* callValue)
{
    // Fields are stored one by one straight into the stack: building the
    // frame in a local and copying it stalls on store forwarding.
    uint8_t* framePos = args - VM_FRAME_SIZE;
    uint8_t* end = VM_StackEnd(ctx);
#define KINET_FRAME_SET(field, value) \
    VM_Store(framePos + offsetof(VMCallFrame, field), static_cast<decltype(VMCallFrame::field)>(value))
    KINET_FRAME_SET(savedPc, ctx->pc);
    KINET_FRAME_SET(savedAux, ctx->aux);
    KINET_FRAME_SET(savedArgCount, g_VMArgCount);
    KINET_FRAME_SET(prevFrameLink, ctx->framePointer != nullptr ? end - ctx->framePointer : -1);
    KINET_FRAME_SET(savedArgLink, end - g_VMArgPointer);
    KINET_FRAME_SET(savedLocalsBorrowed, ctx->localsBorrowed);
    KINET_FRAME_SET(savedSelf, ctx->self);
    KINET_FRAME_SET(savedOther, ctx->other);
    KINET_FRAME_SET(savedCode, ctx->code);
    KINET_FRAME_SET(savedLocals, ctx->locals);
    KINET_FRAME_SET(callValue, callValue);
    KINET_FRAME_SET(tryList, nullptr);
#undef KINET_FRAME_SET
    g_VMArgPointer = args;
    g_VMArgCount = argc;
    // The fields come from the code object alone: a call within the same
    // code (recursion) keeps them.
    if (ctx->code != code)
        VM_SetCodeFields(ctx, code);
    ctx->pc = code->entryOffset;
    ctx->aux = 0;
    ctx->framePointer = framePos;
    if (locals != nullptr) {
        ctx->locals = locals;
        ctx->localsBorrowed = 1;
    } else {
        // Code without locals gets its object only when it first writes one
        // (VM_EnsureLocals); in JavaScript mode slot 0 is always used.
        ctx->locals = code->localsCount > 0 || g_VMJSMode ? VM_NewLocalsObject(code->localsCount) : nullptr;
        ctx->localsBorrowed = 0;
    }
    ++ctx->depth;
    if (g_ProfilerActive) [[unlikely]]
        Profiler_Get().Push(PROFILE_CODE, code->codeIndex);
    return framePos;
}

/// The code a call.v enters without the JavaScript runtime: the callee
/// value is a script function whose calls free their locals (decided for its
/// code, which has bytecode) and the this value an object. Null when the
/// call needs the runtime (native functions, an Arguments object, a this
/// value to convert); *scope is then untouched, else the function's scope.
inline CCode* VM_DirectCallCode(const RValue& callee, const RValue& thisValue, QVObjectBase** scope)
{
    if (RValue_Kind(callee) != VALUE_OBJECT || RValue_Kind(thisValue) != VALUE_OBJECT || callee.pObj == nullptr)
        return nullptr;
    const RValue* script = callee.pObj->Internal(INTERNAL_CALL_SCRIPT);
    if (script == nullptr || RValue_Kind(*script) != VALUE_PTR || script->ptr == nullptr)
        return nullptr;
    CCode* code = static_cast<const CScript*>(script->ptr)->GetCode();
    if (code == nullptr || code->jsCallObjectsFreeable <= 0 || code->bytecode == nullptr)
        return nullptr;
    const RValue* outer = callee.pObj->Internal(INTERNAL_SCOPE);
    *scope = outer != nullptr && RValue_Kind(*outer) == VALUE_OBJECT ? outer->pObj : nullptr;
    return code;
}

/// True for the base frame of VM_Execute (no caller code to return to).
inline bool VM_IsBaseFrame(const uint8_t* framePos)
{
    return VM_Load<CCode*>(framePos + offsetof(VMCallFrame, savedCode)) == nullptr;
}

/// Releases the values of the callee's arguments (out of line: rare).
void VM_ReleaseArguments(uint8_t* args, int32_t count);

/// Restores the caller from the script frame at framePos and releases the
/// callee's locals and arguments; returns the position just above them.
/// The caller has already decreased the depth.
inline uint8_t* VM_RestoreCaller(VMExec* ctx, uint8_t* framePos)
{
#define KINET_FRAME_GET(field) VM_Load<decltype(VMCallFrame::field)>(framePos + offsetof(VMCallFrame, field))
    uint8_t* end = VM_StackEnd(ctx);
    if (g_ProfilerActive) [[unlikely]]
        Profiler_Get().Pop();
    if (void* tries = KINET_FRAME_GET(tryList); tries != nullptr) [[unlikely]]
        VM_FreeTryList(tries);
    if (!ctx->localsBorrowed && ctx->locals != nullptr)
        VM_FreeLocalsObject(ctx->locals);
    ctx->locals = KINET_FRAME_GET(savedLocals);
    ctx->localsBorrowed = KINET_FRAME_GET(savedLocalsBorrowed);
    ctx->self = KINET_FRAME_GET(savedSelf);
    ctx->other = KINET_FRAME_GET(savedOther);
    ctx->pc = KINET_FRAME_GET(savedPc);
    ctx->aux = KINET_FRAME_GET(savedAux);
    if (CCode* caller = KINET_FRAME_GET(savedCode); caller != ctx->code)
        VM_SetCodeFields(ctx, caller);
    int32_t link = KINET_FRAME_GET(prevFrameLink);
    ctx->framePointer = link >= 0 ? end - link : nullptr;
    int32_t calleeArgs = g_VMArgCount;
    // Only values holding a reference need releasing; the slots then lie
    // below the stack pointer and are never read again.
    uint8_t* args = g_VMArgPointer;
    for (int32_t i = 0; i < calleeArgs; ++i) {
        if (VM_HoldsRef(VM_LoadValue(args + 16 * i))) {
            VM_ReleaseArguments(args, calleeArgs);
            break;
        }
    }
    g_VMArgPointer = end - KINET_FRAME_GET(savedArgLink);
    g_VMArgCount = KINET_FRAME_GET(savedArgCount);
#undef KINET_FRAME_GET
    return framePos + VM_FRAME_SIZE + 16 * calleeArgs;
}
