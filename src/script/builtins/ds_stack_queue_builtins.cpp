// ds_stack_* and ds_queue_* built-ins.
#include "core/ds/ds_stack_queue.h"
#include "script/builtins/ds_kind_common.h"

BUILTIN(F_DsStackCreate) { DsKind_Create(g_DsStacks, result); }
BUILTIN(F_DsStackDestroy) { Ds_DestroyIn(g_DsStacks, DsArg_Id(args, 0), true); }
BUILTIN(F_DsStackClear) { DsKind_Clear(g_DsStacks, args); }
BUILTIN(F_DsStackCopy) { DsKind_Copy(g_DsStacks, args, false); }
BUILTIN(F_DsStackSize) { DsKind_Size(g_DsStacks, result, args); }
BUILTIN(F_DsStackEmpty) { DsKind_Empty(g_DsStacks, result, args); }
BUILTIN(F_DsStackWrite) { DsKind_Write(g_DsStacks, result, DsArg_Id(args, 0)); }
BUILTIN(F_DsStackRead) { DsKind_Read(g_DsStacks, argc, args, DsArg_LegacyFlag(argc, args)); }

BUILTIN(F_DsStackPush)
{
    CDS_Stack* stack = g_DsStacks.Get(DsArg_Id(args, 0));
    if (stack == nullptr || argc < 2) {
        Ds_ReportMissing();
        return;
    }
    for (int i = 1; i < argc; ++i)
        if (!stack->Push(&args[i])) {
            Ds_ReportTooLarge("ds_stack_push");
            return;
        }
}

BUILTIN(F_DsStackPop)
{
    if (CDS_Stack* stack = DsStack_Lookup(DsArg_Id(args, 0)))
        DsResult_Copy(result, stack->Pop(), false);
}

BUILTIN(F_DsStackTop)
{
    if (CDS_Stack* stack = DsStack_Lookup(DsArg_Id(args, 0)))
        DsResult_Copy(result, stack->Top(), false);
}

BUILTIN(F_DsQueueCreate) { DsKind_Create(g_DsQueues, result); }
BUILTIN(F_DsQueueDestroy) { Ds_DestroyIn(g_DsQueues, DsArg_Id(args, 0), true); }
BUILTIN(F_DsQueueClear) { DsKind_Clear(g_DsQueues, args); }
BUILTIN(F_DsQueueCopy) { DsKind_Copy(g_DsQueues, args, true); }
BUILTIN(F_DsQueueSize) { DsKind_Size(g_DsQueues, result, args); }
BUILTIN(F_DsQueueEmpty) { DsKind_Empty(g_DsQueues, result, args); }
BUILTIN(F_DsQueueWrite) { DsKind_Write(g_DsQueues, result, DsArg_Id(args, 0)); }
BUILTIN(F_DsQueueRead) { DsKind_Read(g_DsQueues, argc, args, DsArg_LegacyFlag(argc, args)); }

BUILTIN(F_DsQueueEnqueue)
{
    CDS_Queue* queue = DsQueue_Lookup(DsArg_Id(args, 0));
    if (queue == nullptr)
        return;
    for (int i = 1; i < argc; ++i)
        if (!queue->Enqueue(&args[i])) {
            Ds_ReportTooLarge("ds_queue_enqueue");
            return;
        }
}

BUILTIN(F_DsQueueDequeue)
{
    if (CDS_Queue* queue = DsQueue_Lookup(DsArg_Id(args, 0)))
        DsResult_Copy(result, queue->Dequeue(), false);
}

BUILTIN(F_DsQueueHead)
{
    if (CDS_Queue* queue = DsQueue_Lookup(DsArg_Id(args, 0)))
        DsResult_Copy(result, queue->Head(), false);
}

BUILTIN(F_DsQueueTail)
{
    if (CDS_Queue* queue = DsQueue_Lookup(DsArg_Id(args, 0)))
        DsResult_Copy(result, queue->Tail(), false);
}
