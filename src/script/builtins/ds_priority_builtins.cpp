// ds_priority_* built-ins.
#include "core/ds/ds_priority.h"
#include "script/builtins/ds_kind_common.h"

BUILTIN(F_DsPriorityCreate) { DsKind_Create(g_DsPriorities, result); }
BUILTIN(F_DsPriorityDestroy) { Ds_DestroyIn(g_DsPriorities, DsArg_Id(args, 0), true); }
BUILTIN(F_DsPriorityClear) { DsKind_Clear(g_DsPriorities, args); }
BUILTIN(F_DsPriorityCopy) { DsKind_Copy(g_DsPriorities, args, false); }
BUILTIN(F_DsPrioritySize) { DsKind_Size(g_DsPriorities, result, args); }
BUILTIN(F_DsPriorityEmpty) { DsKind_Empty(g_DsPriorities, result, args); }
BUILTIN(F_DsPriorityWrite) { DsKind_Write(g_DsPriorities, result, DsArg_IdRounded(args, 0)); }
BUILTIN(F_DsPriorityRead) { DsKind_Read(g_DsPriorities, argc, args, argc == 3 && QVGetBool(args, 2)); }

BUILTIN(F_DsPriorityAdd)
{
    CDS_Priority* pq = DsPriority_Lookup(DsArg_Id(args, 0));
    if (pq != nullptr && !pq->Add(&args[1], &args[2]))
        Ds_ReportTooLarge("ds_priority_add");
}

BUILTIN(F_DsPriorityChangePriority)
{
    if (CDS_Priority* pq = DsPriority_Lookup(DsArg_Id(args, 0)))
        pq->ChangePriority(&args[1], &args[2]);
}

BUILTIN(F_DsPriorityFindPriority)
{
    if (CDS_Priority* pq = DsPriority_Lookup(DsArg_Id(args, 0)))
        DsResult_Copy(result, pq->FindPriority(&args[1]), false);
}

BUILTIN(F_DsPriorityDeleteValue)
{
    if (CDS_Priority* pq = DsPriority_Lookup(DsArg_Id(args, 0)))
        pq->DeleteValue(&args[1]);
}

BUILTIN(F_DsPriorityDeleteMin)
{
    if (CDS_Priority* pq = DsPriority_Lookup(DsArg_Id(args, 0))) {
        DsResult_Real(result, 0);
        pq->DeleteMin(result);
    }
}

BUILTIN(F_DsPriorityDeleteMax)
{
    if (CDS_Priority* pq = DsPriority_Lookup(DsArg_Id(args, 0))) {
        DsResult_Real(result, 0);
        pq->DeleteMax(result);
    }
}

BUILTIN(F_DsPriorityFindMin)
{
    if (CDS_Priority* pq = DsPriority_Lookup(DsArg_Id(args, 0)))
        DsResult_Copy(result, pq->FindMin(), false);
}

BUILTIN(F_DsPriorityFindMax)
{
    if (CDS_Priority* pq = DsPriority_Lookup(DsArg_Id(args, 0)))
        DsResult_Copy(result, pq->FindMax(), false);
}
