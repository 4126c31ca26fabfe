// ds_priority_* built-ins.
#include "core/ds/ds_priority.h"
#include "script/builtins/ds_kind_common.h"

// Script access to priority queues. The DsKind templates cover the shared operations, and the rest
// look up the queue by id and call CDS_Priority with a value, a priority or both. Finders copy
// from a pointer and leave the queue unchanged, while the delete calls for min and max fill in the
// result themselves. A missing queue leaves the result alone.
BUILTIN(F_DsPriorityCreate) { DsKind_Create(g_DsPriorities, result); }
BUILTIN(F_DsPriorityDestroy) { BuiltinReader<1> a(argc, args); Ds_DestroyIn(g_DsPriorities, DsArg_Id(a, 0), true); }
BUILTIN(F_DsPriorityClear) { BuiltinReader<1> a(argc, args); DsKind_Clear(g_DsPriorities, a); }
BUILTIN(F_DsPriorityCopy) { BuiltinReader<2> a(argc, args); DsKind_Copy(g_DsPriorities, a, false); }
BUILTIN(F_DsPrioritySize) { BuiltinReader<1> a(argc, args); DsKind_Size(g_DsPriorities, result, a); }
BUILTIN(F_DsPriorityEmpty) { BuiltinReader<1> a(argc, args); DsKind_Empty(g_DsPriorities, result, a); }
BUILTIN(F_DsPriorityWrite) { BuiltinReader<1> a(argc, args); DsKind_Write(g_DsPriorities, result, DsArg_IdRounded(a, 0)); }
// The count is tested first so that B(2) is not read when the third argument is absent.
BUILTIN(F_DsPriorityRead) { BuiltinReader<3> a(argc, args); DsKind_Read(g_DsPriorities, a, argc == 3 && a.B(2)); }

BUILTIN(F_DsPriorityAdd)
{
    BuiltinReader<3> a(argc, args);
    CDS_Priority* pq = DsPriority_Lookup(DsArg_Id(a, 0));
    // Add runs only when the queue exists, and false from it is reported as too large.
    if (pq != nullptr && !pq->Add(a.Value(1), a.Value(2)))
        Ds_ReportTooLarge("ds_priority_add");
}

BUILTIN(F_DsPriorityChangePriority)
{
    BuiltinReader<3> a(argc, args);
    if (CDS_Priority* pq = DsPriority_Lookup(DsArg_Id(a, 0)))
        pq->ChangePriority(a.Value(1), a.Value(2));
}

BUILTIN(F_DsPriorityFindPriority)
{
    BuiltinReader<2> a(argc, args);
    if (CDS_Priority* pq = DsPriority_Lookup(DsArg_Id(a, 0)))
        DsResult_Copy(result, pq->FindPriority(a.Value(1)), false);
}

BUILTIN(F_DsPriorityDeleteValue)
{
    BuiltinReader<2> a(argc, args);
    if (CDS_Priority* pq = DsPriority_Lookup(DsArg_Id(a, 0)))
        pq->DeleteValue(a.Value(1));
}

BUILTIN(F_DsPriorityDeleteMin)
{
    BuiltinReader<1> a(argc, args);
    if (CDS_Priority* pq = DsPriority_Lookup(DsArg_Id(a, 0))) {
        // Gives the script 0 if DeleteMin writes nothing. It is set only after the lookup, so a
        // missing queue does not produce 0.
        DsResult_Real(result, 0);
        pq->DeleteMin(result);
    }
}

BUILTIN(F_DsPriorityDeleteMax)
{
    BuiltinReader<1> a(argc, args);
    if (CDS_Priority* pq = DsPriority_Lookup(DsArg_Id(a, 0))) {
        // The same default as for the minimum, so both ends behave alike.
        DsResult_Real(result, 0);
        pq->DeleteMax(result);
    }
}

BUILTIN(F_DsPriorityFindMin)
{
    BuiltinReader<1> a(argc, args);
    // Peeks only: the element stays queued and the result gets a copy.
    if (CDS_Priority* pq = DsPriority_Lookup(DsArg_Id(a, 0)))
        DsResult_Copy(result, pq->FindMin(), false);
}

BUILTIN(F_DsPriorityFindMax)
{
    BuiltinReader<1> a(argc, args);
    if (CDS_Priority* pq = DsPriority_Lookup(DsArg_Id(a, 0)))
        DsResult_Copy(result, pq->FindMax(), false);
}
