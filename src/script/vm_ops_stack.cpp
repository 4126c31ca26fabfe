// Constant pushes, dup, branches and break words.
#include <algorithm>

#include "core/clock.h"
#include "core/error_hook.h"
#include "core/stop_request.h"
#include "script/error_report.h"
#include "script/opcodes.h"
#include "script/vm_decode.h"
#include "script/vm_fast_paths.h"
#include "script/vm_handlers.h"
#include "script/vm_ops_common.h"
#include "script/vm_string_table.h"

// Long-running loops keep the window responsive through the one message pump
// the window layer installs in core. A tight loop reaches its 4096th branch
// every few microseconds, and asking the system for messages that often
// costs more than the loop itself, so the system is asked at most once a
// millisecond: the window answers as quickly as a person can tell.
void VM_PumpMessagesPaced()
{
    static bool s_pumped = false;
    static int64_t s_last = 0;
    int64_t now = Timing_Time();
    if (s_pumped && now >= s_last && now - s_last < 1000)
        return;
    s_pumped = true;
    s_last = now;
    PumpMessages();
}

VMMessageHooks g_VMMessageHooks;

bool VM_PeriodicCheck()
{
    g_VMMessageHooks.pump();
    g_VMDebugPause.poll();
    return StopRequest_Pending();
}

uint8_t* DoPush(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx)
{
    switch (VM_Type1(word)) {
    case VT_DOUBLE: sp -= 8; std::memcpy(sp, operand, 8); break;
    case VT_FLOAT: case VT_INT: case VT_BOOL: sp -= 4; std::memcpy(sp, operand, 4); break;
    case VT_LONG: sp -= 8; std::memcpy(sp, operand, 8); break;
    case VT_VARIABLE: return VM_CheckStack(VM_PushVariable(word, sp, operand, ctx), ctx);
    case VT_STRING:
        sp -= 4;
        VM_Store<uint32_t>(sp, VMStr_NewText(VM_PackageString(VM_Load<int32_t>(operand))));
        break;
    case VT_DSTRING:
        sp -= 4;
        VM_Store<uint32_t>(sp, VMStr_NewText(VM_DebugString(VM_Load<int32_t>(operand))));
        break;
    case VT_ERROR: sp -= 4; VM_Store<int32_t>(sp, VM_Imm16(word)); break;
    default: break;
    }
    return VM_CheckStack(sp, ctx);
}

uint8_t* DoPushI(uint32_t word, uint8_t* sp, const uint8_t*, VMExec*)
{
    sp -= 4;
    VM_Store<int32_t>(sp, VM_Imm16(word));
    return sp;
}

// Copies `count` items of `size` bytes starting at `from` to the new top.
static uint8_t* PushCopies(int32_t type, int32_t size, const uint8_t* from, int32_t count, uint8_t* sp)
{
    int32_t bytes = size * count;
    sp -= bytes;
    std::memmove(sp, from, static_cast<size_t>(bytes));
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* item = sp + size * i;
        if (type == VT_VARIABLE) {
            RValue copy;
            RValue src = VM_LoadValue(item);
            RValue_Copy(&copy, &src);
            VM_StoreValue(item, copy);
        } else if (type == VT_STRING) {
            // Each copy gets its own record with a copy of the text.
            const RefString* s = VMStr_Peek(VM_Load<uint32_t>(item));
            VM_Store<uint32_t>(item, s != nullptr ? VMStr_NewText(VM_RecordTextOrEmpty(s)) : 0u);
        }
    }
    return sp;
}

uint8_t* DoDup(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* ctx)
{
    int32_t type = VM_Type1(word);
    uint32_t imm = word & 0xFFFF;
    int32_t available = static_cast<int32_t>(ctx->framePointer - sp);
    // Swap mode is selected by bits 8-14; bit 15 belongs to the ordinary copy
    // mode (copy one item n items down), as in "dup.i 0x8002".
    if ((imm & 0x7F00) != 0) {
        if (type != VT_VARIABLE) {
            VM_BuiltinError("Argument type %d currently unhandled by DoDup swap mode", type);
            return sp;
        }
        int32_t a = (imm >> 4) & 0xF, b = imm & 0xF;
        if (16 * (a + b) > available) {
            VM_Error(ctx, "DoDup :: not enough items on the stack");
            return sp;
        }
        std::rotate(sp, sp + 16 * a, sp + 16 * (a + b));
        return sp;
    }
    int32_t size = VM_TypeStackSize(type);
    if (size == 0)
        return sp;
    int32_t n = static_cast<int32_t>(imm & 0x7FFF);
    int32_t offset = (imm & 0x8000) != 0 ? n : 0;
    int32_t count = (imm & 0x8000) != 0 ? 1 : n + 1;
    if (size * (offset + count) > available) {
        VM_Error(ctx, "DoDup :: not enough items on the stack");
        return sp;
    }
    int32_t bytes = size * count;
    int32_t fromDistance = static_cast<int32_t>(VM_StackEnd(ctx) - (sp + size * offset));
    sp = VM_EnsureStack(sp, ctx, bytes);
    if (sp - ctx->stackBase < bytes)
        return sp;
    return PushCopies(type, size, VM_StackEnd(ctx) - fromDistance, count, sp);
}

// Counts a branch; every 4096th pumps window messages.
void VM_BranchFault(VMExec* ctx, int64_t target)
{
    VM_Error(ctx, "Branch target %lld outside the code", static_cast<long long>(target));
    VM_AbortRun(ctx);
}

uint8_t* DoB(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* ctx)
{
    if (VM_CountBranch()) [[unlikely]]
        VM_AbortRun(ctx);
    else
        VM_Jump(word, ctx);
    return sp;
}

uint8_t* DoBT(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* ctx)
{
    if (VM_CountBranch()) [[unlikely]]
        VM_AbortRun(ctx);
    else if (VM_Load<int32_t>(sp) != 0)
        VM_Jump(word, ctx);
    return sp + 4;
}

uint8_t* DoBF(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* ctx)
{
    if (VM_CountBranch()) [[unlikely]]
        VM_AbortRun(ctx);
    else if (VM_Load<int32_t>(sp) == 0)
        VM_Jump(word, ctx);
    return sp + 4;
}

// ---- Break words and breakpoints ------------------------------------------------

namespace {
struct Breakpoint {
    uint32_t word = 0;
    uint32_t* address = nullptr;
};
Breakpoint s_breakpoints[255];
constexpr uint32_t kBreakWord = 0xFFFF0000u;

// Rebuilds the decoded forms of the code holding any breakpoint.
void DecodeChangedWords()
{
    const void* addresses[255];
    int32_t count = 0;
    for (const Breakpoint& b : s_breakpoints)
        if (b.address != nullptr)
            addresses[count++] = b.address;
    if (count > 0)
        VM_CodeWordsChanged(addresses, count);
}
}  // namespace

void VM_Init()
{
    for (Breakpoint& b : s_breakpoints)
        b = Breakpoint{};
}

void Breakpoint_Set(uint32_t* address)
{
    for (const Breakpoint& b : s_breakpoints)
        if (b.address == address)
            return;
    for (Breakpoint& b : s_breakpoints) {
        if (b.address == nullptr) {
            b.address = address;
            b.word = *address;
            return;
        }
    }
}

void Breakpoint_Clear(uint32_t* address)
{
    for (Breakpoint& b : s_breakpoints) {
        if (b.address != address)
            continue;
        // A break word still in place gives back the instruction it covers.
        if (*address == kBreakWord && b.word != kBreakWord) {
            *address = b.word;
            const void* changed = address;
            VM_CodeWordsChanged(&changed, 1);
        }
        b = Breakpoint{};
    }
}

void Breakpoint_ApplyAll()
{
    for (Breakpoint& b : s_breakpoints)
        if (b.address != nullptr)
            *b.address = kBreakWord;
    // Decoded forms hold fast ops for the words just covered.
    DecodeChangedWords();
}

void Breakpoint_RemoveAll()
{
    for (int i = 254; i >= 0; --i)
        if (s_breakpoints[i].address != nullptr)
            *s_breakpoints[i].address = s_breakpoints[i].word;
    DecodeChangedWords();
}

DebugPauseHooks g_VMDebugPause;

uint8_t* DoBreak(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* ctx, bool reexecute)
{
    int32_t imm = VM_Imm16(word);
    if (imm == -1) {
        int32_t index = VM_Load<int32_t>(sp);
        if (index < 0)
            VM_Error(ctx, "Array index must be +'ve");
        else if (index >= 32000)
            VM_Error(ctx, "Array index must be < %d", 32000);
        return sp;
    }
    if (imm != 0)
        return sp;
    if (reexecute)
        ctx->pc = ctx->instructionPc;
    Breakpoint_RemoveAll();
    g_VMDebugPause.pausedLoop(ctx);
    uint32_t real = VM_Load<uint32_t>(ctx->codeData + ctx->pc);
    int32_t at = ctx->pc;
    ctx->pc += 4;
    if (VM_HasExtraOperand(real))
        ctx->pc += g_VMOperandSize[VM_Type1(real)];
    // A break word written in the code itself (no breakpoint behind it) is
    // only stepped over.
    if (real == word || ctx->pc > ctx->codeSize) {
        Breakpoint_ApplyAll();
        return sp;
    }
    ctx->instructionPc = at;
    g_VMState.exec = ctx;
    sp = g_VMHandlers[VM_HandlerIndex(real)](real, sp, ctx->codeData + at + 4, ctx);
    g_VMState.exec = ctx;
    Breakpoint_ApplyAll();
    return sp;
}
