// The script call stack the "-memlog" allocation log records with each allocation.
#include "script/alloc_call_stack.h"

#include "script/code.h"
#include "script/error_report.h"
#include "script/vm_exec.h"

namespace {

// Builds a script backtrace for the allocation log by walking the VM's call frames outwards from
// the running code. Each position becomes a source line through the line table of the code it
// belongs to.
int32_t LineAt(const VMBuffer* lineTable, const char* source, int32_t pc)
{
    return VM_GetLineNumber(VM_FindLineEntry(lineTable, pc), source, nullptr);
}

}  // namespace

int32_t VM_AllocCallStack(MemLogFrame* frames, int32_t max)
{
    const VMExec* ctx = g_VMState.exec;
    if (ctx == nullptr || max <= 0)
        return 0;
    int32_t count = 0;
    frames[count++] = {ctx->codeName, LineAt(ctx->lineTable, ctx->source, ctx->instructionPc)};
    const uint8_t* at = ctx->framePointer;
    for (int32_t i = 0; i < ctx->depth && at != nullptr && count < max; ++i) {
        // The pc saved in a frame is a position in its caller, so it is read before `at` moves
        // outwards and then looked up in the caller's line table.
        int32_t savedPc = VM_Load<VMCallFrame>(at).savedPc;
        const CCode* caller = nullptr;
        at = VM_OuterFrame(ctx, at, &caller);
        if (caller == nullptr)
            break;
        frames[count++] = {caller->name, LineAt(caller->lineTable, caller->source, savedPc)};
    }
    return count;
}
