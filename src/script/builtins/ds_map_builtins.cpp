// ds_map_* built-ins (the machine-bound file forms report that they are not
// available in this build).
#include "core/ds/ds_engine.h"
#include "core/ds/ds_map.h"
#include "core/ds/ds_report.h"
#include "script/builtins/ds_kind_common.h"

// Script access to maps: creation with an optional bucket count, adding and replacing, nested
// containers, and stepping through keys. Most calls look up the map by id and forward keys and
// values to CDS_Map. What a missing map returns varies: many calls leave the result alone, but the
// nested adds give 0 and ds_map_set_pre still returns its value. Finders turn a null entry into
// undefined.
BUILTIN(F_DsMapCreate)
{
    BuiltinReader<1> a(argc, args);
    int32_t buckets = CDS_Map::kDefaultBuckets;
    if (argc == 1) {
        buckets = a.I(0);
        // A bad size is reported but does not stop creation: 0 or 2000000 still yields a map with
        // the default bucket count. The message spells the limit out as text, so it must be kept
        // in step with kMaxBuckets by hand.
        if (buckets < 1 || buckets > CDS_Map::kMaxBuckets) {
            Ds_ReportError("ds_map_create: the size must be between 1 and 1048576", false);
            buckets = CDS_Map::kDefaultBuckets;
        }
    }
    // DsKind_Create is not used because it can only call a constructor without arguments, and the
    // bucket count has to be passed.
    DsResult_Real(result, g_DsMaps.Add(new CDS_Map(buckets)));
}

BUILTIN(F_DsMapDestroy) { BuiltinReader<1> a(argc, args); Ds_DestroyIn(g_DsMaps, DsArg_Id(a, 0), false); }
BUILTIN(F_DsMapClear) { BuiltinReader<1> a(argc, args); DsKind_Clear(g_DsMaps, a); }
BUILTIN(F_DsMapCopy) { BuiltinReader<2> a(argc, args); DsKind_Copy(g_DsMaps, a, false); }
BUILTIN(F_DsMapSize) { BuiltinReader<1> a(argc, args); DsKind_Size(g_DsMaps, result, a); }
BUILTIN(F_DsMapEmpty) { BuiltinReader<1> a(argc, args); DsKind_Empty(g_DsMaps, result, a); }
BUILTIN(F_DsMapWrite) { BuiltinReader<1> a(argc, args); DsKind_Write(g_DsMaps, result, DsArg_Id(a, 0)); }

// Separate from DsKind_Read because maps take no legacy flag and their ReadFromString accepts the
// text alone.
BUILTIN(F_DsMapRead)
{
    BuiltinReader<2> a(argc, args);
    a.I(0);  // a wrong kind still raises the getter's error
    CDS_Map* map = DsMap_Lookup(DsArg_IdRounded(a, 0));
    if (map != nullptr)
        map->ReadFromString(a.S(1));
}

BUILTIN(F_DsMapAdd)
{
    BuiltinReader<3> a(argc, args);
    // The result is 1 when Add succeeds and 0 when it does not; ds_map_set returns no such answer.
    if (CDS_Map* map = DsMap_Lookup(DsArg_Id(a, 0)))
        DsResult_Real(result, map->Add(a.Value(1), a.Value(2)) ? 1 : 0);
}

BUILTIN(F_DsMapSet)
{
    BuiltinReader<3> a(argc, args);
    if (CDS_Map* map = DsMap_Lookup(DsArg_Id(a, 0)))
        map->Set(a.Value(1), a.Value(2), nullptr);
}

BUILTIN(F_DsMapSetPre)
{
    BuiltinReader<3> a(argc, args);
    // Filled in before the lookup, so the value comes back even when the map is missing. The list
    // form copies only after finding its list.
    DsResult_Copy(result, a.Value(2), false);
    if (CDS_Map* map = DsMap_Lookup(DsArg_Id(a, 0)))
        map->Set(a.Value(1), a.Value(2), nullptr);
}

BUILTIN(F_DsMapSetPost)
{
    BuiltinReader<3> a(argc, args);
    // The result goes in as Set's third argument, where the other two setters pass null, so Set
    // supplies what is returned.
    if (CDS_Map* map = DsMap_Lookup(DsArg_Id(a, 0)))
        map->Set(a.Value(1), a.Value(2), result);
}

// The four nested adds differ in the registry named and in add or replace.
static void NestedAdd(RValue* result, const ArgReader& a, bool list, bool replace)
{
    // A missing map therefore answers 0, the same kind of number DsMap_AddNested returns.
    DsResult_Real(result, 0);
    if (CDS_Map* map = DsMap_Lookup(DsArg_Id(a, 0)))
        DsResult_Real(result, DsMap_AddNested(map, a.Value(1), a.Value(2), list, replace));
}

// The two flags are `list` and then `replace`; swapping them would still compile but would call a
// different variant.
BUILTIN(F_DsMapAddList) { BuiltinReader<3> a(argc, args); NestedAdd(result, a, true, false); }
BUILTIN(F_DsMapAddMap) { BuiltinReader<3> a(argc, args); NestedAdd(result, a, false, false); }
BUILTIN(F_DsMapReplaceList) { BuiltinReader<3> a(argc, args); NestedAdd(result, a, true, true); }
BUILTIN(F_DsMapReplaceMap) { BuiltinReader<3> a(argc, args); NestedAdd(result, a, false, true); }

BUILTIN(F_DsMapReplace)
{
    BuiltinReader<3> a(argc, args);
    if (CDS_Map* map = DsMap_Lookup(DsArg_Id(a, 0)))
        DsResult_Real(result, map->Replace(a.Value(1), a.Value(2)) ? 1 : 0);
}

BUILTIN(F_DsMapDelete)
{
    BuiltinReader<2> a(argc, args);
    if (CDS_Map* map = DsMap_Lookup(DsArg_Id(a, 0)))
        map->Delete(a.Value(1));
}

BUILTIN(F_DsMapExists)
{
    BuiltinReader<2> a(argc, args);
    if (CDS_Map* map = DsMap_Lookup(DsArg_Id(a, 0)))
        DsResult_Real(result, map->Exists(a.Value(1)) ? 1 : 0);
}

BUILTIN(F_DsMapFindValue)
{
    BuiltinReader<2> a(argc, args);
    if (CDS_Map* map = DsMap_Lookup(DsArg_IdRounded(a, 0))) {
        // Find hands back a pointer to the entry, or null when there is none, so the value's
        // address may be taken only after the test.
        DsMapEntry* e = map->Find(a.Value(1));
        DsResult_Copy(result, e != nullptr ? &e->value : nullptr, true);
    }
}

// The key finders return stripped copies of keys, never values.
static void ResultKey(RValue* result, const DsMapEntry* e) { DsResult_Copy(result, e != nullptr ? &e->key : nullptr, true); }

BUILTIN(F_DsMapFindPrevious)
{
    BuiltinReader<2> a(argc, args);
    if (CDS_Map* map = DsMap_Lookup(DsArg_Id(a, 0)))
        ResultKey(result, map->FindPrevious(a.Value(1)));
}

BUILTIN(F_DsMapFindNext)
{
    BuiltinReader<2> a(argc, args);
    // To walk a map, a script passes the key it last received, starting from ds_map_find_first.
    if (CDS_Map* map = DsMap_Lookup(DsArg_Id(a, 0)))
        ResultKey(result, map->FindNext(a.Value(1)));
}

BUILTIN(F_DsMapFindFirst)
{
    BuiltinReader<1> a(argc, args);
    if (CDS_Map* map = DsMap_Lookup(DsArg_Id(a, 0)))
        ResultKey(result, map->FindFirst());
}

BUILTIN(F_DsMapFindLast)
{
    BuiltinReader<1> a(argc, args);
    if (CDS_Map* map = DsMap_Lookup(DsArg_Id(a, 0)))
        ResultKey(result, map->FindLast());
}
