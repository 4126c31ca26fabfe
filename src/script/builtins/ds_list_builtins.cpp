// ds_list_* built-ins.
#include "core/ds/ds_compare.h"
#include "core/ds/ds_engine.h"
#include "core/ds/ds_list.h"
#include "script/builtins/ds_kind_common.h"

// Script access to lists. Operations shared by all container kinds go through the DsKind
// templates, and the rest look up the list by id, unpack the arguments and call CDS_List. When the
// list is not found, the result is left as it was. Calls that can grow a list return false on
// refusal, which is turned into a too-large report naming the script function.
BUILTIN(F_DsListCreate) { DsKind_Create(g_DsLists, result); }
BUILTIN(F_DsListDestroy) { BuiltinReader<1> a(argc, args); Ds_DestroyIn(g_DsLists, DsArg_Id(a, 0), false); }
BUILTIN(F_DsListClear) { BuiltinReader<1> a(argc, args); DsKind_Clear(g_DsLists, a); }
BUILTIN(F_DsListCopy) { BuiltinReader<2> a(argc, args); DsKind_Copy(g_DsLists, a, false); }
BUILTIN(F_DsListSize) { BuiltinReader<1> a(argc, args); DsKind_Size(g_DsLists, result, a); }
BUILTIN(F_DsListEmpty) { BuiltinReader<1> a(argc, args); DsKind_Empty(g_DsLists, result, a); }
BUILTIN(F_DsListWrite) { BuiltinReader<1> a(argc, args); DsKind_Write(g_DsLists, result, DsArg_Id(a, 0)); }

BUILTIN(F_DsListRead)
{
    BuiltinReader<3> a(argc, args);
    // the text is fetched first; no text means nothing to read
    const char* text = a.S(1);
    // Unlike DsKind_Read, this passes the flag on without also checking the argument count.
    bool legacy = DsArg_LegacyFlag(a);
    CDS_List* list = DsList_Lookup(DsArg_Id(a, 0));
    if (list != nullptr && text != nullptr)
        list->ReadFromString(text, legacy);
}

BUILTIN(F_DsListAdd)
{
    VariadicReader<1> a(argc, args);
    CDS_List* list = g_DsLists.Get(DsArg_Id(a, 0));
    // A call with an id but no values gets the same report as a missing list.
    if (list == nullptr || argc < 2) {
        Ds_ReportMissing();
        return;
    }
    // Values are appended one at a time, and a refusal stops the loop without undoing anything. If
    // the second of three is refused, the first stays in the list and the third is not tried.
    for (int i = 1; i < argc; ++i)
        if (!list->Add(a.Value(i))) {
            Ds_ReportTooLarge("ds_list_add");
            return;
        }
}

BUILTIN(F_DsListInsert)
{
    BuiltinReader<3> a(argc, args);
    CDS_List* list = DsList_Lookup(DsArg_Id(a, 0));
    if (list != nullptr && !list->Insert(a.I(1), a.Value(2)))
        Ds_ReportTooLarge("ds_list_insert");
}

BUILTIN(F_DsListReplace)
{
    BuiltinReader<3> a(argc, args);
    if (CDS_List* list = DsList_Lookup(DsArg_Id(a, 0)))
        list->Replace(a.I(1), a.Value(2));
}

BUILTIN(F_DsListDelete)
{
    BuiltinReader<2> a(argc, args);
    if (CDS_List* list = DsList_Lookup(DsArg_Id(a, 0)))
        list->Delete(a.I(1));
}

BUILTIN(F_DsListFindIndex)
{
    BuiltinReader<2> a(argc, args);
    if (CDS_List* list = DsList_Lookup(DsArg_Id(a, 0)))
        DsResult_Real(result, list->FindIndex(a.Value(1)));
}

BUILTIN(F_DsListFindValue)
{
    BuiltinReader<2> a(argc, args);
    // The last argument is true here but false in the setters; true asks for a stripped copy of
    // the element.
    if (CDS_List* list = DsList_Lookup(DsArg_Id(a, 0)))
        DsResult_Copy(result, list->GetItem(a.I(1)), true);
}

BUILTIN(F_DsListMarkAsList)
{
    BuiltinReader<2> a(argc, args);
    // This id is read by rounding, while the map form below uses the plain read, so the two are
    // not interchangeable for fractional ids.
    if (CDS_List* list = DsList_Lookup(DsArg_IdRounded(a, 0)))
        DsList_MarkElement(list, a.I(1), KIND_MARK_DS_LIST, result);
}

BUILTIN(F_DsListMarkAsMap)
{
    BuiltinReader<2> a(argc, args);
    if (CDS_List* list = DsList_Lookup(DsArg_Id(a, 0)))
        DsList_MarkElement(list, a.I(1), KIND_MARK_DS_MAP, result);
}

BUILTIN(F_DsListSort)
{
    BuiltinReader<2> a(argc, args);
    if (CDS_List* list = DsList_Lookup(DsArg_Id(a, 0)))
        list->Sort(a.B(1));
}

BUILTIN(F_DsListShuffle)
{
    BuiltinReader<1> a(argc, args);
    if (CDS_List* list = DsList_Lookup(DsArg_Id(a, 0)))
        list->Shuffle();
}

// Shared by the three setters: a negative position does nothing, one past the
// size limit is refused with a report.
static void ListSet(CDS_List* list, const ArgReader& a, RValue* old, const char* name)
{
    int32_t pos = a.I(1);
    // Set returns false for both kinds of bad position, so the sign tells them apart: -1 passes
    // silently, while a refused position of 0 or more is reported.
    if (!list->Set(pos, a.Value(2), old) && pos >= 0)
        Ds_ReportTooLarge(name);
}

BUILTIN(F_DsListSet)
{
    BuiltinReader<3> a(argc, args);
    if (CDS_List* list = DsList_Lookup(DsArg_Id(a, 0)))
        ListSet(list, a, nullptr, "ds_list_set");
}

BUILTIN(F_DsListSetPost)
{
    BuiltinReader<3> a(argc, args);
    // The result is passed as `old`, so Set itself supplies the return value.
    if (CDS_List* list = DsList_Lookup(DsArg_Id(a, 0)))
        ListSet(list, a, result, "ds_list_set_post");
}

BUILTIN(F_DsListSetPre)
{
    BuiltinReader<3> a(argc, args);
    if (CDS_List* list = DsList_Lookup(DsArg_IdRounded(a, 0))) {
        // The return value does not depend on success: position -1 stores nothing, yet the passed
        // value is still returned.
        ListSet(list, a, nullptr, "ds_list_set_pre");
        DsResult_Copy(result, a.Value(2), false);
    }
}
