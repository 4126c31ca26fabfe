// ds_stack_* and ds_queue_* built-ins.
#include "core/ds/ds_stack_queue.h"
#include "script/builtins/ds_kind_common.h"

// Script access to stacks and queues, which follow the same pattern: shared operations go through
// the DsKind templates, adding calls take any number of values, and removing or peeking calls copy
// the returned element into the result. A missing container leaves the result untouched.
BUILTIN(F_DsStackCreate) { DsKind_Create(g_DsStacks, result); }
BUILTIN(F_DsStackDestroy) { BuiltinReader<1> a(argc, args); Ds_DestroyIn(g_DsStacks, DsArg_Id(a, 0), true); }
BUILTIN(F_DsStackClear) { BuiltinReader<1> a(argc, args); DsKind_Clear(g_DsStacks, a); }
BUILTIN(F_DsStackCopy) { BuiltinReader<2> a(argc, args); DsKind_Copy(g_DsStacks, a, false); }
BUILTIN(F_DsStackSize) { BuiltinReader<1> a(argc, args); DsKind_Size(g_DsStacks, result, a); }
BUILTIN(F_DsStackEmpty) { BuiltinReader<1> a(argc, args); DsKind_Empty(g_DsStacks, result, a); }
BUILTIN(F_DsStackWrite) { BuiltinReader<1> a(argc, args); DsKind_Write(g_DsStacks, result, DsArg_Id(a, 0)); }
BUILTIN(F_DsStackRead) { BuiltinReader<3> a(argc, args); DsKind_Read(g_DsStacks, a, DsArg_LegacyFlag(a)); }

BUILTIN(F_DsStackPush)
{
    VariadicReader<1> a(argc, args);
    CDS_Stack* stack = g_DsStacks.Get(DsArg_Id(a, 0));
    // A push without values is reported as missing, whereas ds_queue_enqueue with only an id does
    // nothing.
    if (stack == nullptr || argc < 2) {
        Ds_ReportMissing();
        return;
    }
    // Values go on in argument order, so the last one ends up on top. A refusal ends the loop and
    // keeps those already pushed.
    for (int i = 1; i < argc; ++i)
        if (!stack->Push(a.Value(i))) {
            Ds_ReportTooLarge("ds_stack_push");
            return;
        }
}

BUILTIN(F_DsStackPop)
{
    BuiltinReader<1> a(argc, args);
    // The popped element is copied to the result at once, before anything else can use the stack.
    if (CDS_Stack* stack = DsStack_Lookup(DsArg_Id(a, 0)))
        DsResult_Copy(result, stack->Pop(), false);
}

BUILTIN(F_DsStackTop)
{
    BuiltinReader<1> a(argc, args);
    if (CDS_Stack* stack = DsStack_Lookup(DsArg_Id(a, 0)))
        DsResult_Copy(result, stack->Top(), false);
}

BUILTIN(F_DsQueueCreate) { DsKind_Create(g_DsQueues, result); }
BUILTIN(F_DsQueueDestroy) { BuiltinReader<1> a(argc, args); Ds_DestroyIn(g_DsQueues, DsArg_Id(a, 0), true); }
BUILTIN(F_DsQueueClear) { BuiltinReader<1> a(argc, args); DsKind_Clear(g_DsQueues, a); }
// The source id is read by rounding here, unlike in ds_stack_copy; the destination id uses the
// plain read in both.
BUILTIN(F_DsQueueCopy) { BuiltinReader<2> a(argc, args); DsKind_Copy(g_DsQueues, a, true); }
BUILTIN(F_DsQueueSize) { BuiltinReader<1> a(argc, args); DsKind_Size(g_DsQueues, result, a); }
BUILTIN(F_DsQueueEmpty) { BuiltinReader<1> a(argc, args); DsKind_Empty(g_DsQueues, result, a); }
BUILTIN(F_DsQueueWrite) { BuiltinReader<1> a(argc, args); DsKind_Write(g_DsQueues, result, DsArg_Id(a, 0)); }
BUILTIN(F_DsQueueRead) { BuiltinReader<3> a(argc, args); DsKind_Read(g_DsQueues, a, DsArg_LegacyFlag(a)); }

BUILTIN(F_DsQueueEnqueue)
{
    VariadicReader<1> a(argc, args);
    CDS_Queue* queue = DsQueue_Lookup(DsArg_Id(a, 0));
    if (queue == nullptr)
        return;
    // Index 0 is the id, so values start at 1. As with push, a refusal leaves the earlier values
    // queued.
    for (int i = 1; i < argc; ++i)
        if (!queue->Enqueue(a.Value(i))) {
            Ds_ReportTooLarge("ds_queue_enqueue");
            return;
        }
}

BUILTIN(F_DsQueueDequeue)
{
    BuiltinReader<1> a(argc, args);
    if (CDS_Queue* queue = DsQueue_Lookup(DsArg_Id(a, 0)))
        DsResult_Copy(result, queue->Dequeue(), false);
}

BUILTIN(F_DsQueueHead)
{
    BuiltinReader<1> a(argc, args);
    // Head and tail only look, so repeated calls give the same element until the queue changes.
    if (CDS_Queue* queue = DsQueue_Lookup(DsArg_Id(a, 0)))
        DsResult_Copy(result, queue->Head(), false);
}

BUILTIN(F_DsQueueTail)
{
    BuiltinReader<1> a(argc, args);
    if (CDS_Queue* queue = DsQueue_Lookup(DsArg_Id(a, 0)))
        DsResult_Copy(result, queue->Tail(), false);
}
