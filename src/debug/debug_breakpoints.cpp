// Debugger breakpoints checked against loaded code, and the paused loop the interpreter enters.
#include "debug/debug_breakpoints.h"

#include <set>

#include "core/clock.h"
#include "core/console.h"
#include "debug/debug_pick.h"
#include "debug/debug_session.h"
#include "debug/debug_step.h"
#include "script/code.h"
#include "script/opcodes.h"
#include "script/vm_exec.h"
#include "script/vm_handlers.h"

namespace {

// Words the debugger set, so that a disconnect clears exactly these.
std::set<uint32_t*> s_set;
VMExec* s_pausedContext = nullptr;
// Longest wait for the debugger between two window-message pumps.
constexpr int kPausedWaitMs = 16;

}  // namespace

uint32_t* DebugBreakpoint_Decode(uint64_t address)
{
    uint64_t entry = address >> 32;
    uint32_t offset = static_cast<uint32_t>(address);
    if (entry == 0 || entry > 0x7FFFFFFFu)
        return nullptr;
    // The entries the game structure named, in the global list.
    CCode* code = Code_ListHead();
    while (code != nullptr && code->codeIndex != static_cast<int32_t>(entry - 1))
        code = code->next;
    if (code == nullptr || code->bytecode == nullptr || code->bytecode->data == nullptr)
        return nullptr;
    const VMBuffer& b = *code->bytecode;
    if (offset % 4 != 0 || offset >= static_cast<uint32_t>(b.size))
        return nullptr;
    // Walk the instructions: the offset must start one, not fall on an operand.
    uint32_t at = 0;
    while (at < offset) {
        uint32_t word = 0;
        std::memcpy(&word, b.data + at, 4);
        at += 4;
        if (VM_HasExtraOperand(word))
            at += static_cast<uint32_t>(g_VMOperandSize[VM_Type1(word)]);
    }
    if (at != offset)
        return nullptr;
    // The bytecode lives in the loaded package's memory, which the
    // interpreter's break words are written into.
    return reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(b.data) + offset);
}

void Debug_SetBreakpoints(DebugReader& args)
{
    uint32_t n = 0;
    if (!args.U32(&n) || !args.Fits(n, 12)) {
        DebugConsole->Output("Debugger request %d is short: dropped\n", 9);
        return;
    }
    for (uint32_t k = 0; k < n; ++k) {
        uint64_t address = 0;
        uint32_t on = 0;
        args.U64(&address);
        args.U32(&on);
        uint32_t* word = DebugBreakpoint_Decode(address);
        if (word == nullptr) {
            DebugConsole->Output("Breakpoint address ignored: not an instruction of a loaded code entry\n");
            continue;
        }
        if (on != 0) {
            Breakpoint_Set(word);
            s_set.insert(word);
        } else {
            Breakpoint_Clear(word);
            s_set.erase(word);
        }
    }
}

void DebugBreakpoints_Clear()
{
    for (uint32_t* word : s_set)
        Breakpoint_Clear(word);
    s_set.clear();
}

bool DebugBreakpoints_Any() { return !s_set.empty(); }

void DebugBreakpoints_Serve(const std::function<void()>& serve)
{
    if (DebugBreakpoints_Any())
        Breakpoint_RemoveAll();
    serve();
    if (DebugBreakpoints_Any())
        Breakpoint_ApplyAll();
}

void DebugBreakpoints_PollLink()
{
    DebugBreakpoints_Serve([] { Debug_Session().link.Poll(); });
}

void Debug_PausedLoop(VMExec* ctx)
{
    DebugSession& s = Debug_Session();
    if (!s.connected)
        return;
    s_pausedContext = ctx;
    Debug_StopStepping();
    Debug_SetPaused(true);
    // The break words are out of the code while this runs.
    while (s.connected && Debug_IsPaused() && s.stepMode < 0) {
        Debug_PickInstance();
        s.lastService = Timing_Time();
        s.link.Poll();
        PumpMessages();
        s.link.Wait(kPausedWaitMs);
    }
    s_pausedContext = nullptr;
    // A pause the debugger asked for after letting the code go stays asked.
    if (Debug_IsPaused())
        Debug_SetPaused(false);
}

VMExec* Debug_PausedContext() { return s_pausedContext; }
