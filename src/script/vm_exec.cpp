// The interpreter loop: execution contexts, the value stack and dispatch.
#include "script/vm_exec.h"

#include "base/profiler.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/console.h"
#include "core/message_box.h"
#include "core/native_stack.h"
#include "core/process_dir.h"
#include "script/code.h"
#include "script/vm_disasm.h"
#include "script/error_report.h"
#include "script/js_seam.h"
#include "script/object_base.h"
#include "script/opcodes.h"
#include "script/vm_call.h"
#include "script/vm_handlers.h"
#include "script/vm_string_table.h"

uint8_t* g_VMArgPointer = nullptr;
int32_t g_VMArgCount = 0;
uint32_t g_VMRunCount = 0;
uint32_t g_VMReturnCount = 0;
uint32_t g_VMBranchCount = 0;
bool g_VMTrace = false;
bool g_VMDisassemble = false;
int32_t g_VMLocalVariableCount = 0;
bool g_VMJSMode = false;
VMJSHooks g_VMJSHooks;

// Nested runs (built-ins running script code) go as deep as the native
// stack allows: a run starts only while more than this is left below it,
// room for the deepest native work between two run starts and for showing
// the report. Sanitized builds take several times the stack per frame.
#if defined(__SANITIZE_ADDRESS__)
static constexpr size_t kNativeStackMargin = size_t{4} << 20;
#else
static constexpr size_t kNativeStackMargin = size_t{1} << 20;
#endif
// Runs (and native calls that may start runs) nested now.
static int32_t s_nestedRuns = 0;

// One value stack per nesting depth for the first kKeptDepths depths, kept
// between runs: a run uses the block of its depth in place, so an event run
// neither allocates nor clears a fresh block. Runs at one depth never
// overlap (a nested run is one deeper). A block that grew past
// kKeptStackSize is freed when its run ends. Deeper runs (recursion through
// built-ins) take a small block of their own and free it as they end, so a
// deep walk holds nothing once it is over.
namespace {
struct DepthStack {
    uint8_t* base = nullptr;
    int32_t size = 0;
    /// The last run at this depth was an event run that ended normally in
    /// this block: its base frame below the top slot is still in place and
    /// the slack is still zero, so the next event run keeps them.
    bool handlerFrameReady = false;
};
constexpr int32_t kKeptStackSize = 1 << 20;
constexpr int32_t kKeptDepths = 64;
DepthStack s_depthStacks[kKeptDepths];

// The block a run with `argc` arguments at `depth` starts with: the
// arguments take the top of the stack, so many arguments get room beyond
// the usual block. A deep run starts with just the room a run needs (it
// grows as any run does): deep recursion holds one block per level.
constexpr int32_t StackSizeFor(int32_t argc, int32_t depth)
{
    const int32_t need = 16 + 16 * argc + VM_FRAME_SIZE + 2 * VM_STACK_MARGIN;
    if (depth >= kKeptDepths)
        return (need + 63) & ~63;
    int32_t size = VM_STACK_INITIAL;
    while (size < need)
        size += VM_STACK_GROW;
    return size;
}

// A block of `size` bytes, cleared, with the readable slack past its end.
uint8_t* AllocStack(int32_t size)
{
    return static_cast<uint8_t*>(std::calloc(static_cast<size_t>(size) + VM_STACK_SLACK, 1));
}

// A new block of *size bytes for a run at a kept `depth`, in place of a kept
// one too small (or none).
[[gnu::noinline]] uint8_t* NewStack(int32_t depth, int32_t* size)
{
    DepthStack& kept = s_depthStacks[depth];
    std::free(kept.base);
    kept.base = AllocStack(*size);
    kept.size = kept.base != nullptr ? *size : 0;
    return kept.base;
}

// A block of at least *size bytes for a run at `depth`; *size becomes the
// block's size. The block stays the depth's until the run ends.
inline uint8_t* TakeStack(int32_t depth, int32_t* size)
{
    if (depth >= kKeptDepths) [[unlikely]]
        return AllocStack(*size);
    DepthStack& kept = s_depthStacks[depth];
    // Any other run may write where an event run's base frame lies.
    kept.handlerFrameReady = false;
    if (kept.base == nullptr || kept.size < *size) [[unlikely]]
        return NewStack(depth, size);
    *size = kept.size;
    // The result slot at the top and the slack past the end read as zero,
    // as in a fresh block.
    std::memset(kept.base + *size - 16, 0, 16 + VM_STACK_SLACK);
    return kept.base;
}

// After a run at `depth`: a block that grew replaced the depth's (growth
// freed the old one); it is kept unless it grew large.
inline void KeepStack(int32_t depth, const VMExec& ctx)
{
    if (depth >= kKeptDepths) [[unlikely]] {
        std::free(ctx.stackBase);
        return;
    }
    DepthStack& kept = s_depthStacks[depth];
    if (ctx.stackBase == kept.base) [[likely]]
        return;
    if (ctx.stackSize > kKeptStackSize) {
        std::free(ctx.stackBase);
        kept.base = nullptr;
        kept.size = 0;
        return;
    }
    kept.base = ctx.stackBase;
    kept.size = ctx.stackSize;
}
}  // namespace


const VMHandler g_VMHandlers[32] = {
    DoPush, DoPushLocal, DoPushGlobal, DoPushBuiltin, DoPushI, DoPop, DoDup, DoConv,
    DoMul, DoDiv, DoRem, DoMod, DoAdd, DoSub, DoAnd, DoOr,
    DoXor, DoNeg, DoNot, DoShl, DoShr, DoSet, DoB, DoBT,
    DoBF, DoCall, DoPushEnv, DoPopEnv, DoRet, DoExit, DoPopNull, DoPopNull,
};

int32_t VM_ExtraOperandSize(int32_t type)
{
    return type >= 0 && type < 16 ? g_VMOperandSize[type] : 0;
}

uint8_t* VM_ToRValue(RValue* out, int32_t type, uint8_t* sp)
{
    switch (type) {
    case VT_DOUBLE: out->val = VM_Load<double>(sp); out->kind = VALUE_REAL; return sp + 8;
    case VT_FLOAT: out->val = VM_Load<float>(sp); out->kind = VALUE_REAL; return sp + 4;
    case VT_INT: out->val = VM_Load<int32_t>(sp); out->kind = VALUE_REAL; return sp + 4;
    case VT_LONG: out->val = static_cast<double>(VM_Load<int64_t>(sp)); out->kind = VALUE_REAL; return sp + 8;
    case VT_BOOL: out->val = VM_Load<int32_t>(sp); out->kind = VALUE_BOOL; return sp + 4;
    case VT_VARIABLE: *out = VM_LoadValue(sp); return sp + 16;
    case VT_STRING:
        out->v64 = 0;
        out->pRefString = VMStr_Take(VM_Load<uint32_t>(sp));
        out->kind = VALUE_STRING;
        return sp + 4;
    case 9: *out = RValue_Undefined(); return sp;
    default: return sp;
    }
}

// Grows the stack block by one step; returns how far its contents moved, or 0
// when it cannot grow (the run has then been stopped with an error).
static ptrdiff_t GrowStack(VMExec* ctx)
{
    if (ctx->aborted)
        return 0;
    static const int32_t limit = Environment_GetLoweredLimit(kValueStackLimitTestVariable, VM_STACK_MAX);
    // Every step adds at least VM_STACK_GROW: the pushes after a growth rely
    // on the margin it leaves.
    if (ctx->stackSize > limit - VM_STACK_GROW) {
        VM_Error(ctx, "Value stack overflow");
        VM_AbortRun(ctx);
        return 0;
    }
    // Growth doubles the block (the last step up to the limit) so that deep
    // runs copy the stack a logarithmic number of times.
    int32_t grow = std::min(std::max(ctx->stackSize, VM_STACK_GROW), limit - ctx->stackSize);
    int32_t newSize = ctx->stackSize + grow;
    auto* block = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(newSize) + VM_STACK_SLACK, 1));
    if (block == nullptr) {
        VM_Error(ctx, "Value stack overflow");
        VM_AbortRun(ctx);
        return 0;
    }
    // Contents keep their distance from the end of the block.
    std::memcpy(block + grow, ctx->stackBase, static_cast<size_t>(ctx->stackSize));
    ptrdiff_t shift = (block + grow) - ctx->stackBase;
    bool argsInside = g_VMArgPointer >= ctx->stackBase && g_VMArgPointer <= ctx->stackBase + ctx->stackSize;
    std::free(ctx->stackBase);
    ctx->stackBase = block;
    ctx->stackSize = newSize;
    ctx->framePointer += shift;
    if (argsInside)
        g_VMArgPointer += shift;
    return shift;
}

uint8_t* VM_GrowStackFor(uint8_t* sp, VMExec* ctx)
{
    ptrdiff_t shift = GrowStack(ctx);
    // A stack that cannot grow keeps the pointer inside its block; the run
    // has been stopped.
    if (shift == 0)
        return sp < ctx->stackBase + VM_STACK_SLACK ? ctx->stackBase + VM_STACK_SLACK : sp;
    return sp + shift;
}

uint8_t* VM_EnsureStack(uint8_t* sp, VMExec* ctx, int32_t bytes)
{
    while (sp - ctx->stackBase < int64_t(bytes) + VM_STACK_MARGIN) {
        ptrdiff_t shift = GrowStack(ctx);
        if (shift == 0)
            break;
        sp += shift;
    }
    return sp;
}

// Walks the frames still on the stack (at most depth + 1, each inside the
// stack block) and frees their try records.
static void FreeFrameTryLists(VMExec* ctx)
{
    uint8_t* frame = ctx->framePointer;
    uint8_t* end = VM_StackEnd(ctx);
    for (int32_t i = 0; i <= ctx->depth && frame != nullptr; ++i) {
        if (frame < ctx->stackBase || frame + VM_FRAME_SIZE > end)
            break;
        VM_FreeTryList(VM_Load<void*>(frame + offsetof(VMCallFrame, tryList)));
        VM_Store<void*>(frame + offsetof(VMCallFrame, tryList), nullptr);
        int32_t link = VM_Load<int32_t>(frame + offsetof(VMCallFrame, prevFrameLink));
        frame = link >= 0 ? end - link : nullptr;
    }
}

void VM_FreeTryList(void* head)
{
    for (auto* r = static_cast<VMTryRecord*>(head); r != nullptr;) {
        VMTryRecord* next = r->next;
        delete r;
        r = next;
    }
}

void VM_EndStackExhaustion()
{
    g_VMState.stackExhausted = false;
    g_VMState.stackAbandoned = nullptr;
    g_VMState.jsExceptionPending = false;
}

namespace {

// Shows the exhaustion in a box (the running code's name as its text) and
// abandons the innermost running run, which ends it; with no run going,
// there is nothing to abandon.
[[gnu::noinline, gnu::cold]] void ExhaustStack()
{
    VMExec* running = g_VMState.exec;
    const char* name = running != nullptr && running->codeName != nullptr ? running->codeName : "";
    MessageBox_LeaveFullscreen();
    g_MessageBoxHooks.show(name, "Stack overflow...");
    g_VMState.stackExhausted = true;
    g_VMState.stackAbandoned = running;
    g_VMState.jsExceptionPending = true;
    if (running == nullptr)
        VM_EndStackExhaustion();
    else
        VM_AbortRun(running);
}

// Whether a run (or a native call that may start one) may start here: not
// while an exhaustion unwinds, and not with too little native stack left,
// which starts one.
inline bool RunMayStart()
{
    if (g_VMState.stackExhausted) [[unlikely]]
        return false;
    if (NativeStack_Room() >= kNativeStackMargin) [[likely]]
        return true;
    ExhaustStack();
    return false;
}

}  // namespace

bool VM_NestedRunEnter()
{
    if (!RunMayStart())
        return false;
    ++s_nestedRuns;
    return true;
}

void VM_NestedRunLeave() { --s_nestedRuns; }

int32_t VM_RunDepth() { return s_nestedRuns; }

void VM_AbortRun(VMExec* ctx)
{
    ctx->aborted = true;
    ctx->pc = ctx->codeSize;
}

namespace {

// The fields of a run's context that VM_Run reads before writing them, for a
// run of `code` (its fields already in ctx) over the stack block in ctx, with
// its base frame below the arguments at argBase. `frameInPlace`: the base
// frame is already there (the block's last event run left it).
inline void ResetRun(VMExec* ctx, CCode* code, CInstance* self, CInstance* other, uint8_t* argBase, bool frameInPlace)
{
    // Field by field: zeroing the whole context as one block costs a string
    // store on every event run.
    ctx->localsBorrowed = 0;
    ctx->locals = nullptr;
    ctx->self = self;
    ctx->other = other;
    ctx->aux = 0;
    ctx->instructionPc = 0;
    ctx->retType = -1;
    ctx->aborted = false;
    ctx->pc = code->entryOffset;
    // The base frame: no caller code, no previous frame, no try records.
    ctx->framePointer = argBase - VM_FRAME_SIZE;
    if (!frameInPlace) {
        std::memset(ctx->framePointer, 0, VM_FRAME_SIZE);
        VM_Store<int32_t>(ctx->framePointer + offsetof(VMCallFrame, prevFrameLink), -1);
    }
    ctx->depth = 0;
}

// ResetRun for a run that is not part of a row, which then becomes the
// current one. It calls no built-in yet: a nested run hides the name of the
// outer run's built-in until it ends (outside any run none is named, so an
// outermost run has nothing to hide).
inline void BeginRun(VMExec* ctx, CCode* code, CInstance* self, CInstance* other, uint8_t* argBase,
                     bool frameInPlace = false)
{
    VM_SetCodeFields(ctx, code);
    ResetRun(ctx, code, self, other, argBase, frameInPlace);
    ctx->row = nullptr;
    VMExec* outer = g_VMState.exec;
    if (outer != nullptr) {
        outer->inner = ctx;
        ctx->outerBuiltinName = g_VMState.builtinName;
        g_VMState.builtinName = "";
    }
    ctx->outer = outer;
    ctx->inner = nullptr;
    g_VMState.exec = ctx;
}

// Undoes BeginRun and the run's arguments, then frees the run's own locals.
inline void EndRun(VMExec* ctx, uint8_t* savedArgPointer, int32_t savedArgCount)
{
    if (ctx->outer != nullptr) {
        ctx->outer->inner = nullptr;
        g_VMState.builtinName = ctx->outerBuiltinName;
    }
    g_VMState.exec = ctx->outer;
    g_VMArgPointer = savedArgPointer;
    g_VMArgCount = savedArgCount;
    if (!ctx->localsBorrowed && ctx->locals != nullptr)
        VM_FreeLocalsObject(ctx->locals);
}

}  // namespace

void VM_Execute(CCode* code, CInstance* self, CInstance* other, RValue* result, QVObjectBase* locals,
                int32_t argc, RValue* args, uint32_t flags, RValue* callee)
{
    (void)callee;
    if (DeadInstances_Pending())
        g_VMJSHooks.forgetDeadInstances();
    // A locals object handed to a run is the run's to free, even when the
    // run does not start.
    auto dropOwnLocals = [&] {
        if (locals != nullptr && (flags & VM_EXEC_OWN_LOCALS) != 0)
            VM_FreeLocalsObject(locals);
    };
    if (code == nullptr || code->bytecode == nullptr || !RunMayStart()) {
        dropOwnLocals();
        return;
    }
    if (g_VMTrace)
        DebugConsole->Output("script = %s\n", code->name != nullptr ? code->name : "");
    if (g_VMDisassemble)
        DebugConsole->Output("%s", VM_Disassemble(code->name, code->bytecode).c_str());
    if (argc < 0)
        argc = 0;
    VMExec ctx;
    const int32_t depth = s_nestedRuns;
    ctx.stackSize = StackSizeFor(argc, depth);
    ctx.stackBase = TakeStack(depth, &ctx.stackSize);
    if (ctx.stackBase == nullptr) {
        dropOwnLocals();
        return;
    }
    uint8_t* argBase = VM_StackEnd(&ctx) - 16 - 16 * argc;
    if (argc > 0 && args != nullptr)
        std::memcpy(argBase, args, 16 * static_cast<size_t>(argc));
    uint8_t* savedArgPointer = g_VMArgPointer;
    int32_t savedArgCount = g_VMArgCount;
    g_VMArgPointer = argBase;
    g_VMArgCount = argc;
    BeginRun(&ctx, code, self, other, argBase);

    if (locals != nullptr) {
        ctx.locals = locals;
        ctx.localsBorrowed = (flags & VM_EXEC_OWN_LOCALS) != 0 ? 0 : 1;
    } else if (code->localsCount > 0 || g_VMJSMode) {
        // Code that declares no locals gets its object only when it first
        // writes one (VM_EnsureLocals); in JavaScript mode slot 0 is always
        // used.
        ctx.locals = VM_NewLocalsObject(VM_BaseLocalsSlots(code));
    }

    // Flags bit 0: the instance's variables join the scope chain for the run.
    QVObjectBase* savedScopeHead = g_ScopeChainHead;
    auto* selfObject = reinterpret_cast<QVObjectBase*>(self);
    if ((flags & 1) != 0 && selfObject != nullptr && selfObject != g_ScopeChainHead) {
        selfObject->SetOuterScope(g_ScopeChainHead);
        g_ScopeChainHead = selfObject;
    }

    // Script frames the run unwinds without returning leave their markers:
    // the run's own marker closes them all.
    bool profiled = g_ProfilerActive;
    size_t profileDepth = profiled ? Profiler_Get().Depth() : 0;
    if (profiled)
        Profiler_Get().Push(PROFILE_CODE, code->codeIndex);
    ++s_nestedRuns;
    VM_Run(&ctx, result);
    --s_nestedRuns;
    if (profiled && g_ProfilerActive)
        Profiler_Get().PopTo(profileDepth);
    // Try blocks of frames that never returned (the run ended or unwound).
    if (g_VMJSMode)
        FreeFrameTryLists(&ctx);
    KeepStack(depth, ctx);
    g_ScopeChainHead = savedScopeHead;
    EndRun(&ctx, savedArgPointer, savedArgCount);
}

// A row run's own state beside the context: its source, the scope chain
// each run starts with, and the block its base frame was written in.
struct VMHandlerRowRun {
    VMHandlerRowSource* source;
    QVObjectBase* scopeHead;
    uint8_t* frameBlock;
};

namespace {

// Whether an event run at `depth` takes the short way: the block of its depth
// is there, nothing traces, disassembles or profiles, and the package is not
// in JavaScript mode. Anything else runs as any other code does.
inline bool HandlerRunsShort(int32_t depth)
{
    return depth < kKeptDepths && !g_VMTrace && !g_VMDisassemble && !g_ProfilerActive && !g_VMJSMode;
}

// The short way of an event run at `depth`; with a row source, the run goes
// on through the row's further runs before it ends. In line in both entries:
// the single run's copy drops the row's part.
[[gnu::always_inline]] inline void ExecuteHandlerAt(int32_t depth, CCode* code, CInstance* self, CInstance* other,
                                                 VMHandlerRowSource* source)
{
    // Event runs one after another at a depth (a row of instances) keep the
    // block, its zero slack and the base frame the first of them wrote; only
    // the top slot is cleared again.
    DepthStack& kept = s_depthStacks[depth];
    const bool frameInPlace = kept.handlerFrameReady;
    VMExec ctx;
    if (frameInPlace) [[likely]] {
        ctx.stackBase = kept.base;
        ctx.stackSize = kept.size;
        std::memset(VM_StackEnd(&ctx) - 16, 0, 16);
    } else {
        ctx.stackSize = StackSizeFor(0, depth);
        ctx.stackBase = TakeStack(depth, &ctx.stackSize);
        if (ctx.stackBase == nullptr)
            return;
    }
    uint8_t* argBase = VM_StackEnd(&ctx) - 16;
    uint8_t* savedArgPointer = g_VMArgPointer;
    int32_t savedArgCount = g_VMArgCount;
    g_VMArgPointer = argBase;
    g_VMArgCount = 0;
    BeginRun(&ctx, code, self, other, argBase, frameInPlace);
    QVObjectBase* savedScopeHead = g_ScopeChainHead;
    VMHandlerRowRun row{source, savedScopeHead, ctx.stackBase};
    if (source != nullptr)
        ctx.row = &row;
    if (code->localsCount > 0)
        ctx.locals = VM_NewLocalsObject(VM_BaseLocalsSlots(code));
    RValue result = RValue_Undefined();
    ++s_nestedRuns;
    VM_Run(&ctx, &result);
    --s_nestedRuns;
    // A run that grew its block or ended in an error leaves the next event
    // run at this depth to write its frame afresh.
    kept.handlerFrameReady = ctx.stackBase == kept.base && !ctx.aborted;
    KeepStack(depth, ctx);
    g_ScopeChainHead = savedScopeHead;
    EndRun(&ctx, savedArgPointer, savedArgCount);
    RValue_Clear(&result);
}

}  // namespace

void VM_ExecuteHandler(CCode* code, CInstance* self, CInstance* other)
{
    g_ErrorState.errorFlag = false;
    if (!RunMayStart()) [[unlikely]]
        return;
    const int32_t depth = s_nestedRuns;
    if (!HandlerRunsShort(depth)) [[unlikely]] {
        RValue result = RValue_Undefined();
        VM_Execute(code, self, other, &result, nullptr, 0, nullptr, 0, nullptr);
        RValue_Clear(&result);
        return;
    }
    ExecuteHandlerAt(depth, code, self, other, nullptr);
}

bool VM_ExecuteHandlerRow(VMHandlerRowSource* source)
{
    const int32_t depth = s_nestedRuns;
    if (!HandlerRunsShort(depth) || !RunMayStart()) [[unlikely]]
        return false;
    if (source->next(source)) {
        g_ErrorState.errorFlag = false;
        ExecuteHandlerAt(depth, source->code, source->self, source->other, source);
    }
    return true;
}

bool VM_NextRowRun(VMExec* ctx, RValue* result)
{
    VMHandlerRowRun* row = ctx->row;
    // What VM_ExecuteHandler does after each run, as far as the next run
    // can see it.
    RValue_Clear(result);
    g_ScopeChainHead = row->scopeHead;
    // Profiling that a run started: the rest of the row runs one by one.
    if (g_ProfilerActive)
        return false;
    VMHandlerRowSource* source = row->source;
    if (!source->next(source))
        return false;
    g_ErrorState.errorFlag = false;
    CCode* code = source->code;
    if (ctx->code != code)
        VM_SetCodeFields(ctx, code);
    uint8_t* argBase = VM_StackEnd(ctx) - 16;
    std::memset(argBase, 0, 16);
    g_VMArgPointer = argBase;
    // The base frame stays where the last run left it, unless that run ended
    // in an error or moved the block.
    ResetRun(ctx, code, source->self, source->other, argBase, !ctx->aborted && ctx->stackBase == row->frameBlock);
    row->frameBlock = ctx->stackBase;
    if (code->localsCount > 0)
        ctx->locals = VM_NewLocalsObject(VM_BaseLocalsSlots(code));
    ++g_VMRunCount;
    return true;
}
