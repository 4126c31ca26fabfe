// Shared pieces of the ds_* built-ins: id arguments, result forming, and the
// implementations the registration table names.
#pragma once

#include <cstdint>

#include "core/rvalue.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"

/// Registers the 129 ds_* built-ins in their fixed order and installs the
/// library's error reporter and number reader.
void InitDataStructuresFunctions();
/// Binds "ds_grid_set" / "ds_grid_get" to the checked or unchecked forms and
/// sets the grid's checked flag; called by the release-mode switch.
void DsGrid_SelectAccessors(bool checked);

/// Id argument read with the int32 rule.
int32_t DsArg_Id(const ArgReader& a, int index);
/// Id argument read by rounding a real payload to the nearest integer (halves
/// to even); other kinds go through the int32 rule.
int32_t DsArg_IdRounded(const ArgReader& a, int index);
/// The result releases what it held, then becomes a copy of `value` (undefined
/// for null); `strip` clears the nested-container marks of the copy.
void DsResult_Copy(RValue* result, const RValue* value, bool strip);
/// The result becomes a real.
void DsResult_Real(RValue* result, double d);
/// The result becomes a new string holding the text (freed here).
void DsResult_Text(RValue* result, char* text);
/// The legacy flag of the read built-ins: set only with exactly three arguments.
bool DsArg_LegacyFlag(const ArgReader& a);
/// Reports a container that refuses to grow past its size limit.
void Ds_ReportTooLarge(const char* builtin);

// ---- Common ------------------------------------------------------------------
BUILTIN(F_DsSetPrecision);
BUILTIN(F_DsExists);
// ---- Stacks ------------------------------------------------------------------
BUILTIN(F_DsStackCreate);
BUILTIN(F_DsStackDestroy);
BUILTIN(F_DsStackClear);
BUILTIN(F_DsStackCopy);
BUILTIN(F_DsStackSize);
BUILTIN(F_DsStackEmpty);
BUILTIN(F_DsStackPush);
BUILTIN(F_DsStackPop);
BUILTIN(F_DsStackTop);
BUILTIN(F_DsStackWrite);
BUILTIN(F_DsStackRead);
// ---- Queues ------------------------------------------------------------------
BUILTIN(F_DsQueueCreate);
BUILTIN(F_DsQueueDestroy);
BUILTIN(F_DsQueueClear);
BUILTIN(F_DsQueueCopy);
BUILTIN(F_DsQueueSize);
BUILTIN(F_DsQueueEmpty);
BUILTIN(F_DsQueueEnqueue);
BUILTIN(F_DsQueueDequeue);
BUILTIN(F_DsQueueHead);
BUILTIN(F_DsQueueTail);
BUILTIN(F_DsQueueWrite);
BUILTIN(F_DsQueueRead);
// ---- Lists -------------------------------------------------------------------
BUILTIN(F_DsListCreate);
BUILTIN(F_DsListDestroy);
BUILTIN(F_DsListClear);
BUILTIN(F_DsListCopy);
BUILTIN(F_DsListSize);
BUILTIN(F_DsListEmpty);
BUILTIN(F_DsListAdd);
BUILTIN(F_DsListInsert);
BUILTIN(F_DsListReplace);
BUILTIN(F_DsListDelete);
BUILTIN(F_DsListFindIndex);
BUILTIN(F_DsListFindValue);
BUILTIN(F_DsListMarkAsList);
BUILTIN(F_DsListMarkAsMap);
BUILTIN(F_DsListSort);
BUILTIN(F_DsListShuffle);
BUILTIN(F_DsListWrite);
BUILTIN(F_DsListRead);
BUILTIN(F_DsListSet);
BUILTIN(F_DsListSetPost);
BUILTIN(F_DsListSetPre);
// ---- Maps --------------------------------------------------------------------
BUILTIN(F_DsMapCreate);
BUILTIN(F_DsMapDestroy);
BUILTIN(F_DsMapClear);
BUILTIN(F_DsMapCopy);
BUILTIN(F_DsMapSize);
BUILTIN(F_DsMapEmpty);
BUILTIN(F_DsMapAdd);
BUILTIN(F_DsMapSet);
BUILTIN(F_DsMapSetPre);
BUILTIN(F_DsMapSetPost);
BUILTIN(F_DsMapAddList);
BUILTIN(F_DsMapAddMap);
BUILTIN(F_DsMapReplace);
BUILTIN(F_DsMapReplaceList);
BUILTIN(F_DsMapReplaceMap);
BUILTIN(F_DsMapDelete);
BUILTIN(F_DsMapExists);
BUILTIN(F_DsMapFindValue);
BUILTIN(F_DsMapFindPrevious);
BUILTIN(F_DsMapFindNext);
BUILTIN(F_DsMapFindFirst);
BUILTIN(F_DsMapFindLast);
BUILTIN(F_DsMapWrite);
BUILTIN(F_DsMapRead);
BUILTIN(F_DsMapSecureSave);
BUILTIN(F_DsMapSecureLoad);
BUILTIN(F_DsMapSecureLoadBuffer);
// ---- Priority queues ---------------------------------------------------------
BUILTIN(F_DsPriorityCreate);
BUILTIN(F_DsPriorityDestroy);
BUILTIN(F_DsPriorityClear);
BUILTIN(F_DsPriorityCopy);
BUILTIN(F_DsPrioritySize);
BUILTIN(F_DsPriorityEmpty);
BUILTIN(F_DsPriorityAdd);
BUILTIN(F_DsPriorityChangePriority);
BUILTIN(F_DsPriorityFindPriority);
BUILTIN(F_DsPriorityDeleteValue);
BUILTIN(F_DsPriorityDeleteMin);
BUILTIN(F_DsPriorityFindMin);
BUILTIN(F_DsPriorityDeleteMax);
BUILTIN(F_DsPriorityFindMax);
BUILTIN(F_DsPriorityWrite);
BUILTIN(F_DsPriorityRead);
// ---- Grids -------------------------------------------------------------------
BUILTIN(F_DsGridCreate);
BUILTIN(F_DsGridDestroy);
BUILTIN(F_DsGridCopy);
BUILTIN(F_DsGridResize);
BUILTIN(F_DsGridWidth);
BUILTIN(F_DsGridHeight);
BUILTIN(F_DsGridClear);
BUILTIN(F_DsGridSet);
BUILTIN(F_DsGridSetPre);
BUILTIN(F_DsGridSetPost);
BUILTIN(F_DsGridAdd);
BUILTIN(F_DsGridMultiply);
BUILTIN(F_DsGridSetRegion);
BUILTIN(F_DsGridAddRegion);
BUILTIN(F_DsGridMultiplyRegion);
BUILTIN(F_DsGridSetDisk);
BUILTIN(F_DsGridAddDisk);
BUILTIN(F_DsGridMultiplyDisk);
BUILTIN(F_DsGridSetGridRegion);
BUILTIN(F_DsGridAddGridRegion);
BUILTIN(F_DsGridMultiplyGridRegion);
BUILTIN(F_DsGridGet);
BUILTIN(F_DsGridGetSum);
BUILTIN(F_DsGridGetMax);
BUILTIN(F_DsGridGetMin);
BUILTIN(F_DsGridGetMean);
BUILTIN(F_DsGridGetDiskSum);
BUILTIN(F_DsGridGetDiskMax);
BUILTIN(F_DsGridGetDiskMin);
BUILTIN(F_DsGridGetDiskMean);
BUILTIN(F_DsGridValueExists);
BUILTIN(F_DsGridValueX);
BUILTIN(F_DsGridValueY);
BUILTIN(F_DsGridValueDiskExists);
BUILTIN(F_DsGridValueDiskX);
BUILTIN(F_DsGridValueDiskY);
BUILTIN(F_DsGridShuffle);
BUILTIN(F_DsGridWrite);
BUILTIN(F_DsGridRead);
BUILTIN(F_DsGridSort);
BUILTIN(F_DsGridSetUnchecked);
BUILTIN(F_DsGridGetUnchecked);
