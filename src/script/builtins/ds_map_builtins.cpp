// ds_map_* built-ins (the machine-bound file forms report that they are not
// available in this build).
#include "core/ds/ds_engine.h"
#include "core/ds/ds_map.h"
#include "core/ds/ds_report.h"
#include "script/builtins/ds_kind_common.h"

BUILTIN(F_DsMapCreate)
{
    int32_t buckets = CDS_Map::kDefaultBuckets;
    if (argc == 1) {
        buckets = QVGetInt32(args, 0);
        if (buckets < 1 || buckets > CDS_Map::kMaxBuckets) {
            Ds_ReportError("ds_map_create: the size must be between 1 and 1048576", false);
            buckets = CDS_Map::kDefaultBuckets;
        }
    }
    DsResult_Real(result, g_DsMaps.Add(new CDS_Map(buckets)));
}

BUILTIN(F_DsMapDestroy) { Ds_DestroyIn(g_DsMaps, DsArg_Id(args, 0), false); }
BUILTIN(F_DsMapClear) { DsKind_Clear(g_DsMaps, args); }
BUILTIN(F_DsMapCopy) { DsKind_Copy(g_DsMaps, args, false); }
BUILTIN(F_DsMapSize) { DsKind_Size(g_DsMaps, result, args); }
BUILTIN(F_DsMapEmpty) { DsKind_Empty(g_DsMaps, result, args); }
BUILTIN(F_DsMapWrite) { DsKind_Write(g_DsMaps, result, DsArg_Id(args, 0)); }

BUILTIN(F_DsMapRead)
{
    QVGetInt32(args, 0);  // a wrong kind still raises the getter's error
    CDS_Map* map = DsMap_Lookup(DsArg_IdRounded(args, 0));
    if (map != nullptr)
        map->ReadFromString(QVGetString(args, 1));
}

BUILTIN(F_DsMapAdd)
{
    if (CDS_Map* map = DsMap_Lookup(DsArg_Id(args, 0)))
        DsResult_Real(result, map->Add(&args[1], &args[2]) ? 1 : 0);
}

BUILTIN(F_DsMapSet)
{
    if (CDS_Map* map = DsMap_Lookup(DsArg_Id(args, 0)))
        map->Set(&args[1], &args[2], nullptr);
}

BUILTIN(F_DsMapSetPre)
{
    DsResult_Copy(result, &args[2], false);
    if (CDS_Map* map = DsMap_Lookup(DsArg_Id(args, 0)))
        map->Set(&args[1], &args[2], nullptr);
}

BUILTIN(F_DsMapSetPost)
{
    if (CDS_Map* map = DsMap_Lookup(DsArg_Id(args, 0)))
        map->Set(&args[1], &args[2], result);
}

// The four nested adds differ in the registry named and in add or replace.
static void NestedAdd(RValue* result, const RValue* args, bool list, bool replace)
{
    DsResult_Real(result, 0);
    if (CDS_Map* map = DsMap_Lookup(DsArg_Id(args, 0)))
        DsResult_Real(result, DsMap_AddNested(map, &args[1], &args[2], list, replace));
}

BUILTIN(F_DsMapAddList) { NestedAdd(result, args, true, false); }
BUILTIN(F_DsMapAddMap) { NestedAdd(result, args, false, false); }
BUILTIN(F_DsMapReplaceList) { NestedAdd(result, args, true, true); }
BUILTIN(F_DsMapReplaceMap) { NestedAdd(result, args, false, true); }

BUILTIN(F_DsMapReplace)
{
    if (CDS_Map* map = DsMap_Lookup(DsArg_Id(args, 0)))
        DsResult_Real(result, map->Replace(&args[1], &args[2]) ? 1 : 0);
}

BUILTIN(F_DsMapDelete)
{
    if (CDS_Map* map = DsMap_Lookup(DsArg_Id(args, 0)))
        map->Delete(&args[1]);
}

BUILTIN(F_DsMapExists)
{
    if (CDS_Map* map = DsMap_Lookup(DsArg_Id(args, 0)))
        DsResult_Real(result, map->Exists(&args[1]) ? 1 : 0);
}

BUILTIN(F_DsMapFindValue)
{
    if (CDS_Map* map = DsMap_Lookup(DsArg_IdRounded(args, 0))) {
        DsMapEntry* e = map->Find(&args[1]);
        DsResult_Copy(result, e != nullptr ? &e->value : nullptr, true);
    }
}

// The key finders return stripped copies of keys, never values.
static void ResultKey(RValue* result, const DsMapEntry* e) { DsResult_Copy(result, e != nullptr ? &e->key : nullptr, true); }

BUILTIN(F_DsMapFindPrevious)
{
    if (CDS_Map* map = DsMap_Lookup(DsArg_Id(args, 0)))
        ResultKey(result, map->FindPrevious(&args[1]));
}

BUILTIN(F_DsMapFindNext)
{
    if (CDS_Map* map = DsMap_Lookup(DsArg_Id(args, 0)))
        ResultKey(result, map->FindNext(&args[1]));
}

BUILTIN(F_DsMapFindFirst)
{
    if (CDS_Map* map = DsMap_Lookup(DsArg_Id(args, 0)))
        ResultKey(result, map->FindFirst());
}

BUILTIN(F_DsMapFindLast)
{
    if (CDS_Map* map = DsMap_Lookup(DsArg_Id(args, 0)))
        ResultKey(result, map->FindLast());
}
