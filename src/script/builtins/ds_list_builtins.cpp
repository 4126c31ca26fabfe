// ds_list_* built-ins.
#include "core/ds/ds_compare.h"
#include "core/ds/ds_engine.h"
#include "core/ds/ds_list.h"
#include "script/builtins/ds_kind_common.h"

BUILTIN(F_DsListCreate) { DsKind_Create(g_DsLists, result); }
BUILTIN(F_DsListDestroy) { Ds_DestroyIn(g_DsLists, DsArg_Id(args, 0), false); }
BUILTIN(F_DsListClear) { DsKind_Clear(g_DsLists, args); }
BUILTIN(F_DsListCopy) { DsKind_Copy(g_DsLists, args, false); }
BUILTIN(F_DsListSize) { DsKind_Size(g_DsLists, result, args); }
BUILTIN(F_DsListEmpty) { DsKind_Empty(g_DsLists, result, args); }
BUILTIN(F_DsListWrite) { DsKind_Write(g_DsLists, result, DsArg_Id(args, 0)); }

BUILTIN(F_DsListRead)
{
    // the text is fetched first; no text means nothing to read
    const char* text = QVGetString(args, 1);
    bool legacy = DsArg_LegacyFlag(argc, args);
    CDS_List* list = DsList_Lookup(DsArg_Id(args, 0));
    if (list != nullptr && text != nullptr)
        list->ReadFromString(text, legacy);
}

BUILTIN(F_DsListAdd)
{
    CDS_List* list = g_DsLists.Get(DsArg_Id(args, 0));
    if (list == nullptr || argc < 2) {
        Ds_ReportMissing();
        return;
    }
    for (int i = 1; i < argc; ++i)
        if (!list->Add(&args[i])) {
            Ds_ReportTooLarge("ds_list_add");
            return;
        }
}

BUILTIN(F_DsListInsert)
{
    CDS_List* list = DsList_Lookup(DsArg_Id(args, 0));
    if (list != nullptr && !list->Insert(QVGetInt32(args, 1), &args[2]))
        Ds_ReportTooLarge("ds_list_insert");
}

BUILTIN(F_DsListReplace)
{
    if (CDS_List* list = DsList_Lookup(DsArg_Id(args, 0)))
        list->Replace(QVGetInt32(args, 1), &args[2]);
}

BUILTIN(F_DsListDelete)
{
    if (CDS_List* list = DsList_Lookup(DsArg_Id(args, 0)))
        list->Delete(QVGetInt32(args, 1));
}

BUILTIN(F_DsListFindIndex)
{
    if (CDS_List* list = DsList_Lookup(DsArg_Id(args, 0)))
        DsResult_Real(result, list->FindIndex(&args[1]));
}

BUILTIN(F_DsListFindValue)
{
    if (CDS_List* list = DsList_Lookup(DsArg_Id(args, 0)))
        DsResult_Copy(result, list->GetItem(QVGetInt32(args, 1)), true);
}

BUILTIN(F_DsListMarkAsList)
{
    if (CDS_List* list = DsList_Lookup(DsArg_IdRounded(args, 0)))
        DsList_MarkElement(list, QVGetInt32(args, 1), KIND_MARK_DS_LIST, result);
}

BUILTIN(F_DsListMarkAsMap)
{
    if (CDS_List* list = DsList_Lookup(DsArg_Id(args, 0)))
        DsList_MarkElement(list, QVGetInt32(args, 1), KIND_MARK_DS_MAP, result);
}

BUILTIN(F_DsListSort)
{
    if (CDS_List* list = DsList_Lookup(DsArg_Id(args, 0)))
        list->Sort(QVGetBool(args, 1));
}

BUILTIN(F_DsListShuffle)
{
    if (CDS_List* list = DsList_Lookup(DsArg_Id(args, 0)))
        list->Shuffle();
}

// Shared by the three setters: a negative position does nothing, one past the
// size limit is refused with a report.
static void ListSet(CDS_List* list, const RValue* args, RValue* old, const char* name)
{
    int32_t pos = QVGetInt32(args, 1);
    if (!list->Set(pos, &args[2], old) && pos >= 0)
        Ds_ReportTooLarge(name);
}

BUILTIN(F_DsListSet)
{
    if (CDS_List* list = DsList_Lookup(DsArg_Id(args, 0)))
        ListSet(list, args, nullptr, "ds_list_set");
}

BUILTIN(F_DsListSetPost)
{
    if (CDS_List* list = DsList_Lookup(DsArg_Id(args, 0)))
        ListSet(list, args, result, "ds_list_set_post");
}

BUILTIN(F_DsListSetPre)
{
    if (CDS_List* list = DsList_Lookup(DsArg_IdRounded(args, 0))) {
        ListSet(list, args, nullptr, "ds_list_set_pre");
        DsResult_Copy(result, &args[2], false);
    }
}
