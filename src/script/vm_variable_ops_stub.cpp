// Placeholder variable forms: each reports that it is not available yet.
#include "script/vm_variable_ops.h"

#include "script/error_report.h"

// Gives the dispatch loop linkable handlers whose bodies all funnel into one helper, which raises
// a VM error naming the instruction and leaves the stack as it was.
static uint8_t* NotImplemented(const char* what, uint8_t* sp, VMExec* ctx)
{
    VM_Error(ctx, "%s :: not implemented", what);
    // Nothing is popped or pushed, so the operands of the failed instruction are still on the
    // stack.
    return sp;
}

// Reports as DoPush, the handler that forwards .v pushes here.
uint8_t* VM_PushVariable(uint32_t, uint8_t* sp, const uint8_t*, VMExec* ctx) { return NotImplemented("DoPush", sp, ctx); }
uint8_t* DoPushLocal(uint32_t, uint8_t* sp, const uint8_t*, VMExec* ctx) { return NotImplemented("DoPushLocal", sp, ctx); }
uint8_t* DoPushGlobal(uint32_t, uint8_t* sp, const uint8_t*, VMExec* ctx) { return NotImplemented("DoPushGlobal", sp, ctx); }
uint8_t* DoPushBuiltin(uint32_t, uint8_t* sp, const uint8_t*, VMExec* ctx) { return NotImplemented("DoPushBuiltin", sp, ctx); }
uint8_t* DoPop(uint32_t, uint8_t* sp, const uint8_t*, VMExec* ctx) { return NotImplemented("DoPop", sp, ctx); }
uint8_t* DoPushEnv(uint32_t, uint8_t* sp, const uint8_t*, VMExec* ctx) { return NotImplemented("DoPushEnv", sp, ctx); }
uint8_t* DoPopEnv(uint32_t, uint8_t* sp, const uint8_t*, VMExec* ctx) { return NotImplemented("DoPopEnv", sp, ctx); }

// Allocates nothing, so the matching free has nothing to release.
QVObjectBase* VM_NewLocalsObject(int32_t) { return nullptr; }
void VM_FreeLocalsObject(QVObjectBase*) {}
