// Stepping from the debugger: the step's origin and the per-instruction check.
#include "debug/debug_step.h"

#include <string>

#include "core/console.h"
#include "debug/debug_breakpoints.h"
#include "debug/debug_session.h"
#include "script/error_report.h"
#include "script/vm_exec.h"
#include "script/vm_handlers.h"

namespace {

struct StepOrigin {
    const CCode* code = nullptr;
    int32_t line = -1;
    int32_t depth = 0;
};
StepOrigin s_origin;

// The source line of an instruction; code without a line table counts
// each instruction as a line of its own.
int32_t StepLineOf(const VMExec* ctx, int32_t pc)
{
    if (ctx->lineTable != nullptr) {
        std::string file;
        int32_t line = VM_GetLineNumber(VM_FindLineEntry(ctx->lineTable, pc), ctx->source, &file);
        if (line >= 0)
            return line;
    }
    return pc;
}

// Script frames from the outermost running code to this one: calls made by
// built-ins (events, callbacks) count as one level deeper, so stepping over
// them does not stop inside.
int32_t StepDepthOf(const VMExec* ctx)
{
    int32_t depth = ctx->depth;
    for (const VMExec* c = ctx->outer; c != nullptr; c = c->outer)
        depth += c->depth + 1;
    return depth;
}

VMDebugAction StepCheck(VMExec* ctx)
{
    DebugSession& s = Debug_Session();
    int32_t mode = s.stepMode;
    if (mode < 0 || !s.connected) {
        Debug_StopStepping();
        return VMDebugAction::Run;
    }
    const CCode* code = ctx->code;
    if (code == nullptr)
        return VMDebugAction::Run;
    if (code == s_origin.code && StepLineOf(ctx, ctx->instructionPc) == s_origin.line)
        return VMDebugAction::Run;
    int32_t depth = StepDepthOf(ctx);
    bool goOn = mode == 0 ? false : mode == 2 ? !(depth <= s_origin.depth && code != s_origin.code) : depth > s_origin.depth;
    if (goOn)
        return VMDebugAction::Run;
    Debug_StopStepping();
    return VMDebugAction::Stop;
}

}  // namespace

void Debug_Step(DebugReader& args)
{
    uint32_t mode = 0;
    if (!args.U32(&mode) || mode > 0x7FFFFFFFu) {
        DebugConsole->Output("Debugger request %d is short: dropped\n", 6);
        return;
    }
    const VMExec* ctx = Debug_PausedContext();
    s_origin = StepOrigin{};
    if (ctx != nullptr && ctx->code != nullptr) {
        s_origin.code = ctx->code;
        s_origin.line = StepLineOf(ctx, ctx->instructionPc);
        s_origin.depth = StepDepthOf(ctx);
    }
    DebugSession& s = Debug_Session();
    s.stepMode = static_cast<int32_t>(mode);
    g_VMState.debugStepCheck = StepCheck;
    Debug_SetPaused(false);
}

void Debug_StopStepping()
{
    Debug_Session().stepMode = -1;
    g_VMState.debugStepCheck = nullptr;
}
