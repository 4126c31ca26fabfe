// The ds_* registration table, the built-ins shared by every kind, and the
// argument and result helpers of the family.
#include <cmath>
#include <cstdio>

#include "core/ds/ds_compare.h"
#include "core/ds/ds_grid.h"
#include "core/ds/ds_registry.h"
#include "core/ds/ds_report.h"
#include "core/ds/ds_values.h"
#include "core/hook_table.h"
#include "script/builtin_args.h"
#include "script/builtins/ds_builtins.h"
#include "script/error_report.h"

// Registers the ds_* built-ins and supplies the helpers with which they read ids and form results.
// InitDataStructuresFunctions connects the container library to the script side through g_DsHooks,
// then adds the table, which names the checked grid accessors. DsGrid_SelectAccessors swaps two of
// those entries by name, so it has to run after registration. Ids come in either through the plain
// int32 rule or through rounding, and each kind of container has its own registry in which an id
// is looked up.
int32_t DsArg_Id(const ArgReader& a, int index) { return a.I(index); }

// Differs from DsArg_Id for real and bool arguments, whose payload is rounded here: 2.7 gives 3. A
// number that does not fit an int32 gives -1.
int32_t DsArg_IdRounded(const ArgReader& a, int index)
{
    // The kind field can also carry container marks in its upper bits, the ones DsResult_Copy
    // strips, so it is masked before it is compared.
    uint32_t kind = a.V(index)->kind & KIND_MASK;
    if (kind != VALUE_REAL && kind != VALUE_BOOL)
        return a.I(index);
    // The range tests below must stay ahead of the cast, because converting an out-of-range double
    // to int32 is undefined. The cast back then proves that nothing was cut off: 7.0 returns at
    // once, while 7.5 becomes 7 and goes on to the rounding.
    double v = a.V(index)->val;
    // whole numbers in range, the usual id, need no rounding call
    if (v >= -2147483648.0 && v <= 2147483647.0 && static_cast<double>(static_cast<int32_t>(v)) == v)
        return static_cast<int32_t>(v);
    // Fractions, out-of-range numbers and NaN get this far. 2.5 rounds to 2 and 3.5 to 4.
    double d = std::nearbyint(v);  // default rounding: halves to even
    // The range is tested after rounding, as 2147483647.5 becomes 2147483648 and no longer fits.
    // NaN fails both comparisons and so also ends as -1.
    return d >= -2147483648.0 && d <= 2147483647.0 ? static_cast<int32_t>(d) : -1;
}

// The old content of result is released before value is read, so value must not be result itself
// or lie in something that only result keeps alive.
void DsResult_Copy(RValue* result, const RValue* value, bool strip)
{
    Ds_Release(result);
    if (value == nullptr) {
        *result = RValue_Undefined();
        return;
    }
    RValue_Copy(result, value);
    // Keeps the low 24 bits, so a kind of 0x80000001 would become 0x00000001. The marks are
    // cleared on the copy alone; the element inside the container keeps its own.
    if (strip)
        result->kind &= 0x00FFFFFFu;
}

// Because the old value is released each time, a built-in may set a provisional result and
// overwrite it later, as F_DsExists does.
void DsResult_Real(RValue* result, double d)
{
    Ds_Release(result);
    *result = RValue_Real(d);
}

// Takes over text, which must therefore be a block that VM_Free accepts, not a literal or a stack
// buffer. The caller must not use it afterwards.
void DsResult_Text(RValue* result, char* text)
{
    // The string is built before the free, since text is its source.
    RValue_SetString(result, text);
    VM_Free(text);
}

// The count is tested first, so the third argument is read only when it was passed. With three
// arguments, 1 gives true, while 0 and negative numbers give false.
bool DsArg_LegacyFlag(const ArgReader& a) { return a.Count() == 3 && a.I(2) > 0; }

void Ds_ReportTooLarge(const char* builtin)
{
    char text[160];
    // snprintf ends the text within the buffer, so a very long built-in name shortens the message
    // instead of running past the 160 bytes.
    std::snprintf(text, sizeof text, "%s: a data structure cannot hold more than %d elements", builtin,
                  DS_MAX_ELEMENTS);
    Ds_ReportError(text, false);
}

BUILTIN(F_DsSetPrecision) { BuiltinReader<1> a(argc, args); Ds_SetPrecision(a.R(0)); }

BUILTIN(F_DsExists)
{
    BuiltinReader<2> a(argc, args);
    // Starts from "exists" and is turned to 0 at the end unless the lookup succeeds.
    DsResult_Real(result, 1);
    int32_t id = a.I(0);
    int32_t kind = a.I(1);
    bool live = false;
    // An id means something only together with its kind: the same number can be live among the
    // lists and unknown among the maps. Hence exactly one registry is asked.
    switch (kind) {
    case DS_KIND_MAP: live = g_DsMaps.Get(id) != nullptr; break;
    case DS_KIND_LIST: live = g_DsLists.Get(id) != nullptr; break;
    case DS_KIND_STACK: live = g_DsStacks.Get(id) != nullptr; break;
    case DS_KIND_QUEUE: live = g_DsQueues.Get(id) != nullptr; break;
    case DS_KIND_GRID: live = g_DsGrids.Get(id) != nullptr; break;
    case DS_KIND_PRIORITY: live = g_DsPriorities.Get(id) != nullptr; break;
    // A kind number outside the six leaves live false, so the script gets 0 and no error.
    default: break;
    }
    if (!live)
        DsResult_Real(result, 0);
}

namespace {

// Registration order fixes the function indices that packages refer to.
// Every data-structure built-in carries flag 1.
const BuiltinRegistration kDsFunctions[] = {
    {"ds_set_precision", F_DsSetPrecision, 1, 1},
    {"ds_exists", F_DsExists, 2, 1},
    {"ds_stack_create", F_DsStackCreate, 0, 1},
    {"ds_stack_destroy", F_DsStackDestroy, 1, 1},
    {"ds_stack_clear", F_DsStackClear, 1, 1},
    {"ds_stack_copy", F_DsStackCopy, 2, 1},
    {"ds_stack_size", F_DsStackSize, 1, 1},
    {"ds_stack_empty", F_DsStackEmpty, 1, 1},
    {"ds_stack_push", F_DsStackPush, -1, 1},
    {"ds_stack_pop", F_DsStackPop, 1, 1},
    {"ds_stack_top", F_DsStackTop, 1, 1},
    {"ds_stack_write", F_DsStackWrite, 1, 1},
    {"ds_stack_read", F_DsStackRead, 2, 1},
    {"ds_queue_create", F_DsQueueCreate, 0, 1},
    {"ds_queue_destroy", F_DsQueueDestroy, 1, 1},
    {"ds_queue_clear", F_DsQueueClear, 1, 1},
    {"ds_queue_copy", F_DsQueueCopy, 2, 1},
    {"ds_queue_size", F_DsQueueSize, 1, 1},
    {"ds_queue_empty", F_DsQueueEmpty, 1, 1},
    {"ds_queue_enqueue", F_DsQueueEnqueue, -1, 1},
    {"ds_queue_dequeue", F_DsQueueDequeue, 1, 1},
    {"ds_queue_head", F_DsQueueHead, 1, 1},
    {"ds_queue_tail", F_DsQueueTail, 1, 1},
    {"ds_queue_write", F_DsQueueWrite, 1, 1},
    {"ds_queue_read", F_DsQueueRead, 2, 1},
    {"ds_list_create", F_DsListCreate, 0, 1},
    {"ds_list_destroy", F_DsListDestroy, 1, 1},
    {"ds_list_clear", F_DsListClear, 1, 1},
    {"ds_list_copy", F_DsListCopy, 2, 1},
    {"ds_list_size", F_DsListSize, 1, 1},
    {"ds_list_empty", F_DsListEmpty, 1, 1},
    {"ds_list_add", F_DsListAdd, -1, 1},
    {"ds_list_insert", F_DsListInsert, 3, 1},
    {"ds_list_replace", F_DsListReplace, 3, 1},
    {"ds_list_delete", F_DsListDelete, 2, 1},
    {"ds_list_find_index", F_DsListFindIndex, 2, 1},
    {"ds_list_find_value", F_DsListFindValue, 2, 1},
    {"ds_list_mark_as_list", F_DsListMarkAsList, 2, 1},
    {"ds_list_mark_as_map", F_DsListMarkAsMap, 2, 1},
    {"ds_list_sort", F_DsListSort, 2, 1},
    {"ds_list_shuffle", F_DsListShuffle, 1, 1},
    {"ds_list_write", F_DsListWrite, 1, 1},
    {"ds_list_read", F_DsListRead, 2, 1},
    {"ds_list_set", F_DsListSet, 3, 1},
    {"ds_list_set_post", F_DsListSetPost, 3, 1},
    {"ds_list_set_pre", F_DsListSetPre, 3, 1},
    {"ds_map_create", F_DsMapCreate, 0, 1},
    {"ds_map_destroy", F_DsMapDestroy, 1, 1},
    {"ds_map_clear", F_DsMapClear, 1, 1},
    {"ds_map_copy", F_DsMapCopy, 2, 1},
    {"ds_map_size", F_DsMapSize, 1, 1},
    {"ds_map_empty", F_DsMapEmpty, 1, 1},
    {"ds_map_add", F_DsMapAdd, 3, 1},
    {"ds_map_set", F_DsMapSet, 3, 1},
    {"ds_map_set_pre", F_DsMapSetPre, 3, 1},
    {"ds_map_set_post", F_DsMapSetPost, 3, 1},
    {"ds_map_add_list", F_DsMapAddList, 3, 1},
    {"ds_map_add_map", F_DsMapAddMap, 3, 1},
    {"ds_map_replace", F_DsMapReplace, 3, 1},
    {"ds_map_replace_list", F_DsMapReplaceList, 3, 1},
    {"ds_map_replace_map", F_DsMapReplaceMap, 3, 1},
    {"ds_map_delete", F_DsMapDelete, 2, 1},
    {"ds_map_exists", F_DsMapExists, 2, 1},
    {"ds_map_find_value", F_DsMapFindValue, 2, 1},
    {"ds_map_find_previous", F_DsMapFindPrevious, 2, 1},
    {"ds_map_find_next", F_DsMapFindNext, 2, 1},
    {"ds_map_find_first", F_DsMapFindFirst, 1, 1},
    {"ds_map_find_last", F_DsMapFindLast, 1, 1},
    {"ds_map_write", F_DsMapWrite, 1, 1},
    {"ds_map_read", F_DsMapRead, 2, 1},
    {"ds_map_secure_save", F_DsMapSecureSave, 2, 1},
    {"ds_map_secure_load", F_DsMapSecureLoad, 1, 1},
    {"ds_map_secure_load_buffer", F_DsMapSecureLoadBuffer, 1, 1},
    {"ds_priority_create", F_DsPriorityCreate, 0, 1},
    {"ds_priority_destroy", F_DsPriorityDestroy, 1, 1},
    {"ds_priority_clear", F_DsPriorityClear, 1, 1},
    {"ds_priority_copy", F_DsPriorityCopy, 2, 1},
    {"ds_priority_size", F_DsPrioritySize, 1, 1},
    {"ds_priority_empty", F_DsPriorityEmpty, 1, 1},
    {"ds_priority_add", F_DsPriorityAdd, 3, 1},
    {"ds_priority_change_priority", F_DsPriorityChangePriority, 3, 1},
    {"ds_priority_find_priority", F_DsPriorityFindPriority, 2, 1},
    {"ds_priority_delete_value", F_DsPriorityDeleteValue, 2, 1},
    {"ds_priority_delete_min", F_DsPriorityDeleteMin, 1, 1},
    {"ds_priority_find_min", F_DsPriorityFindMin, 1, 1},
    {"ds_priority_delete_max", F_DsPriorityDeleteMax, 1, 1},
    {"ds_priority_find_max", F_DsPriorityFindMax, 1, 1},
    {"ds_priority_write", F_DsPriorityWrite, 1, 1},
    {"ds_priority_read", F_DsPriorityRead, 2, 1},
    {"ds_grid_create", F_DsGridCreate, 2, 1},
    {"ds_grid_destroy", F_DsGridDestroy, 1, 1},
    {"ds_grid_copy", F_DsGridCopy, 2, 1},
    {"ds_grid_resize", F_DsGridResize, 3, 1},
    {"ds_grid_width", F_DsGridWidth, 1, 1},
    {"ds_grid_height", F_DsGridHeight, 1, 1},
    {"ds_grid_clear", F_DsGridClear, 2, 1},
    {"ds_grid_set", F_DsGridSet, 4, 1},
    {"ds_grid_set_pre", F_DsGridSetPre, 4, 1},
    {"ds_grid_set_post", F_DsGridSetPost, 4, 1},
    {"ds_grid_add", F_DsGridAdd, 4, 1},
    {"ds_grid_multiply", F_DsGridMultiply, 4, 1},
    {"ds_grid_set_region", F_DsGridSetRegion, 6, 1},
    {"ds_grid_add_region", F_DsGridAddRegion, 6, 1},
    {"ds_grid_multiply_region", F_DsGridMultiplyRegion, 6, 1},
    {"ds_grid_set_disk", F_DsGridSetDisk, 5, 1},
    {"ds_grid_add_disk", F_DsGridAddDisk, 5, 1},
    {"ds_grid_multiply_disk", F_DsGridMultiplyDisk, 5, 1},
    {"ds_grid_set_grid_region", F_DsGridSetGridRegion, 8, 1},
    {"ds_grid_add_grid_region", F_DsGridAddGridRegion, 8, 1},
    {"ds_grid_multiply_grid_region", F_DsGridMultiplyGridRegion, 8, 1},
    {"ds_grid_get", F_DsGridGet, 3, 1},
    {"ds_grid_get_sum", F_DsGridGetSum, 5, 1},
    {"ds_grid_get_max", F_DsGridGetMax, 5, 1},
    {"ds_grid_get_min", F_DsGridGetMin, 5, 1},
    {"ds_grid_get_mean", F_DsGridGetMean, 5, 1},
    {"ds_grid_get_disk_sum", F_DsGridGetDiskSum, 4, 1},
    {"ds_grid_get_disk_max", F_DsGridGetDiskMax, 4, 1},
    {"ds_grid_get_disk_min", F_DsGridGetDiskMin, 4, 1},
    {"ds_grid_get_disk_mean", F_DsGridGetDiskMean, 4, 1},
    {"ds_grid_value_exists", F_DsGridValueExists, 6, 1},
    {"ds_grid_value_x", F_DsGridValueX, 6, 1},
    {"ds_grid_value_y", F_DsGridValueY, 6, 1},
    {"ds_grid_value_disk_exists", F_DsGridValueDiskExists, 5, 1},
    {"ds_grid_value_disk_x", F_DsGridValueDiskX, 5, 1},
    {"ds_grid_value_disk_y", F_DsGridValueDiskY, 5, 1},
    {"ds_grid_shuffle", F_DsGridShuffle, 1, 1},
    {"ds_grid_write", F_DsGridWrite, 1, 1},
    {"ds_grid_read", F_DsGridRead, 2, 1},
    {"ds_grid_sort", F_DsGridSort, 3, 1},
};

// Has the signature of the error hook, which lets the container library reach the script error
// report without depending on it.
void ReportThroughErrorReport(const char* message, bool fatal) { Error_Report(message, fatal); }

}  // namespace

// The hooks are in place before the table is added, so no ds_* built-in can be called by name
// while the library still lacks its reporter and number reader.
void InitDataStructuresFunctions()
{
    Hooks_Set(g_DsHooks, &DsHooks::error, ReportThroughErrorReport, "script");
    // The reader is built over i + 1 values, the smallest count that makes index i valid: for i =
    // 2 it covers three. Elements are thus converted to numbers by the script's own value rules.
    // The lambda captures nothing, so it can serve as a plain function pointer.
    Hooks_Set(g_DsHooks, &DsHooks::readReal, [](const RValue* values, int i) { return ValueRules(values, i + 1).R(i); },
              "script");
    // Rows are added in table order, so a row inserted in the middle shifts the function index of
    // those after it.
    Function_AddTable(kDsFunctions);
}

// The flag and both bindings change in one call so that they agree; changing one alone would mix
// the two modes. The pre and post forms of ds_grid_set keep their table entries in either mode.
void DsGrid_SelectAccessors(bool checked)
{
    g_DsGridChecked = checked;
    Function_Replace("ds_grid_set", checked ? F_DsGridSet : F_DsGridSetUnchecked);
    Function_Replace("ds_grid_get", checked ? F_DsGridGet : F_DsGridGetUnchecked);
}
