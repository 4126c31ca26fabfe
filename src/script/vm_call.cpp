// Calls and returns: the call instruction (built-ins, scripts, extensions,
// function values), script frames on the value stack, ret and exit.
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "core/console.h"
#include "core/vm_state.h"
#include "script/builtin_args.h"
#include "script/code.h"
#include "script/error_report.h"
#include "script/function_registry.h"
#include "script/js_seam.h"
#include "script/opcodes.h"
#include "script/script.h"
#include "script/vm_call.h"
#include "script/vm_handlers.h"
#include "script/vm_stack_shape.h"

// Arguments live on the value stack, possibly 4-byte aligned; built-ins get an
// aligned array. Small calls use a fixed buffer, so no allocation per call.
namespace {
struct AlignedArgs {
    RValue local[16];
    RValue* heap = nullptr;
    RValue* values = nullptr;
    AlignedArgs(uint8_t* sp, int32_t argc)
    {
        values = argc <= 16 ? local : (heap = new RValue[static_cast<size_t>(argc)]);
        for (int32_t i = 0; i < argc; ++i)
            VM_CopyValue(&values[i], sp + 16 * i);
    }
    ~AlignedArgs() { delete[] heap; }
};
}  // namespace

// Releases the argc argument copies. The copies are dropped afterwards, so
// only values holding a reference need anything done.
static inline void ReleaseArgCopies(RValue* args, int32_t argc)
{
    for (int32_t i = 0; i < argc; ++i) {
        if (VM_HoldsRef(args[i])) [[unlikely]]
            RValue_Free(&args[i]);
    }
}

// Releases the argc argument copies and pushes the result in place of their
// stack slots.
static inline uint8_t* FinishNativeCall(uint8_t* sp, RValue* args, int32_t argc, const RValue& result)
{
    ReleaseArgCopies(args, argc);
    sp += 16 * argc;
    sp -= 16;
    // by halves: the built-in wrote the result with narrower stores
    VM_CopyValue(sp, &result);
    return sp;
}

// The registry index of the script_execute built-in, -1 when none is
// registered (calls by name reach the scripts directly).
static int32_t ScriptExecuteBuiltin()
{
    for (int32_t i = 0; i < Function_GetCount(); ++i) {
        const BuiltinFunctionEntry* e = Function_GetEntryRecord(i);
        if (e != nullptr && std::strcmp(e->name, "script_execute") == 0)
            return i;
    }
    return -1;
}

static uint8_t* CallBuiltin(int32_t index, int32_t argc, uint8_t* sp, VMExec* ctx)
{
    const BuiltinFunctionEntry* entry = Function_GetEntryRecord(index);
    RValue result = RValue_Real(0.0);
    AlignedArgs args(sp, argc);
    if (entry == nullptr || entry->function == nullptr) {
        VM_Error(ctx, "DoCall :: function index %d is not a built-in", index);
        return sp;
    }
    const char* savedName = g_VMState.builtinName;
    g_VMState.builtinName = entry->name;
    bool profiled = g_ProfilerActive;
    if (profiled)
        Profiler_Get().Push(PROFILE_BUILTIN, index);
    entry->function(&result, ctx->self, ctx->other, argc, args.values);
    if (profiled && g_ProfilerActive)
        Profiler_Get().Pop();
    g_VMState.builtinName = savedName;
    g_VMState.exec = ctx;
    if (g_VMState.jsExceptionPending) {
        // The unwinding drops the argument slots: what they hold goes now.
        ReleaseArgCopies(args.values, argc);
        RValue_Clear(&result);
        return sp;
    }
    return FinishNativeCall(sp, args.values, argc, result);
}

uint8_t* VM_CallBuiltin(int32_t index, int32_t argc, uint8_t* sp, VMExec* ctx)
{
    return VM_CheckStack(CallBuiltin(index, argc, sp, ctx), ctx);
}

uint8_t* VM_CallScript(CScript* script, int32_t argc, uint8_t* args, VMExec* ctx, QVObjectBase* locals,
                       RValue* callValue)
{
    CCode* code = script != nullptr ? script->GetCode() : nullptr;
    if (script == nullptr) {
        VM_Error(ctx, "call to non-existent script\n");
        return args;
    }
    if (code == nullptr || code->bytecode == nullptr || code->bytecode->size <= 0) {
        VM_StoreValue(args - 16, RValue_Real(0.0));
        return args - 16;
    }
    if (g_VMTrace)
        DebugConsole->Output("script call = %s\n", script->name != nullptr ? script->name : "");
    return VM_EnterScript(ctx, code, argc, args, locals, callValue);
}

QVObjectBase* VM_EnsureLocals(VMExec* ctx)
{
    if (ctx->locals == nullptr && !ctx->localsBorrowed) {
        // the run's own code (depth 0) sizes its object as VM_Execute does
        const int32_t slots = ctx->code == nullptr ? 0 : ctx->depth == 0 ? VM_BaseLocalsSlots(ctx->code) : ctx->code->localsCount;
        ctx->locals = VM_NewLocalsObject(slots);
    }
    return ctx->locals;
}

void VM_ReleaseArguments(uint8_t* args, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        RValue v = VM_LoadValue(args + 16 * i);
        if (VM_HoldsRef(v))
            RValue_Free(&v);
        VM_StoreValue(args + 16 * i, RValue_Undefined());
    }
}

uint8_t* VM_ReturnFromScript(uint8_t* sp, VMExec* ctx)
{
    (void)sp;
    ++g_VMReturnCount;
    --ctx->depth;
    uint8_t* framePos = ctx->framePointer;
    if (VM_IsBaseFrame(framePos))
        return framePos + VM_FRAME_SIZE;
    return VM_RestoreCaller(ctx, framePos);
}

// Releases what a returning script leaves under the item its ret of `type`
// returns. ret.e returns an undefined of its own, which the layouts count as
// pushed on top.
static void ReleaseScriptItems(VMExec* ctx, uint8_t* sp, int32_t type)
{
    int32_t taken = 0;
    if (type == VT_VARIABLE)
        taken = 16;
    else if (type >= 0 && type <= 6)
        taken = VM_TypeStackSize(type);
    if (sp + taken >= ctx->framePointer) [[likely]]
        return;
    if (type == 0x0F)
        VM_ReleaseLeftItems(ctx, sp - 16, 16);
    else
        VM_ReleaseLeftItems(ctx, sp, taken);
}

uint8_t* DoRet(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* ctx)
{
    ++g_VMReturnCount;
    int32_t type = static_cast<int32_t>((word >> 16) & 0xFF);
    if (ctx->depth == 0) {
        ctx->pc = ctx->codeSize;
        ctx->retType = type == 0x0F ? -1 : (type & 0xF);
        if (type == 0x0F) {
            sp -= 16;
            VM_StoreValue(sp, RValue_Undefined());
        }
        return sp;
    }
    // The returned item becomes one 16-byte value: typed items other than .v
    // are converted, so the caller always finds a whole value in the slot.
    RValue value = RValue_Undefined();
    switch (type) {
    case VT_VARIABLE:
        // the common form, read in place
        if (ctx->framePointer - sp >= 16)
            value = VM_LoadValue(sp);
        break;
    case 0x00: case 0x01: case 0x02: case 0x03: case 0x04: case 0x06:
        if (ctx->framePointer - sp >= VM_TypeStackSize(type)) {
            value.flags = 0;
            value.v64 = 0;
            VM_ToRValue(&value, type, sp);
        }
        break;
    default:
        break;
    }
    if (!VM_IsBaseFrame(ctx->framePointer))
        ReleaseScriptItems(ctx, sp, type);
    --ctx->depth;
    uint8_t* framePos = ctx->framePointer;
    if (VM_IsBaseFrame(framePos)) {
        RValue_Clear(&value);
        return framePos + VM_FRAME_SIZE;
    }
    uint8_t* top = VM_RestoreCaller(ctx, framePos) - 16;
    VM_StoreValue(top, value);
    return top;
}

uint8_t* DoExit(uint32_t, uint8_t* sp, const uint8_t*, VMExec* ctx)
{
    if (ctx->depth == 0) {
        ctx->pc = ctx->codeSize;
        return sp;
    }
    if (sp < ctx->framePointer && !VM_IsBaseFrame(ctx->framePointer)) [[unlikely]]
        VM_ReleaseLeftItems(ctx, sp, 0);
    sp = VM_ReturnFromScript(sp, ctx) - 16;
    VM_StoreValue(sp, RValue_Real(0.0));
    return sp;
}

uint8_t* DoCall(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx)
{
    int32_t argc = word & 0xFFFF;
    int32_t type = VM_Type1(word);
    if (ctx->framePointer - sp < 16 * argc) {
        VM_Error(ctx, "DoCall :: %d arguments are not on the stack", argc);
        return sp;
    }
    if (type == VT_INT && VM_HasExtraOperand(word)) {
        int32_t index = VM_Load<int32_t>(operand);
        if (index >= 0 && index < FUNCTION_SCRIPT_BASE)
            return VM_CallBuiltin(index, argc, sp, ctx);
        if (index >= FUNCTION_SCRIPT_BASE && index < FUNCTION_EXTENSION_BASE) {
            uint8_t* args = sp;
            int32_t count = argc;
            if (index == FUNCTION_SCRIPT_EXECUTE) {
                // The script index is the first argument.
                RValue first = argc > 0 ? VM_LoadValue(sp) : RValue_Undefined();
                int32_t script = argc > 0 ? ValueRules(&first, 1).I(0) : -1;
                // A script that does not exist is the built-in's to report
                // (not fatal); the stack still owns the first argument here.
                if (Script_Get(script) == nullptr) {
                    int32_t builtin = ScriptExecuteBuiltin();
                    if (builtin >= 0)
                        return VM_CallBuiltin(builtin, argc, sp, ctx);
                }
                // The list then starts one value later. The dropped slot lies
                // under the new frame.
                index = script + FUNCTION_SCRIPT_BASE;
                if (argc > 0) {
                    RValue_Clear(&first);
                    VM_StoreValue(sp, first);
                    args = sp + 16;
                    count = argc - 1;
                }
            }
            return VM_CheckStack(VM_CallScript(Script_Get(index - FUNCTION_SCRIPT_BASE), count, args, ctx, nullptr, nullptr), ctx);
        }
        if (index >= FUNCTION_EXTENSION_BASE) {
            RValue result = RValue_Real(0.0);
            AlignedArgs args(sp, argc);
            g_ExtensionFunctionHooks.call(index - FUNCTION_EXTENSION_BASE, argc, args.values, &result);
            g_VMState.exec = ctx;
            return VM_CheckStack(FinishNativeCall(sp, args.values, argc, result), ctx);
        }
        VM_Error(ctx, "DoCall :: Execution Engine type error");
        return sp;
    }
    if (type == VT_VARIABLE)
        return VM_CheckStack(g_VMJSHooks.valueOp(VMJS_CALLV, word, sp, ctx), ctx);
    VM_Error(ctx, "DoCall :: Execution Engine type error");
    return sp;
}
