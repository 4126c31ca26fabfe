// Shared pieces of the ds_* built-ins: id arguments, result forming, and the
// implementations the registration table names.
#pragma once

#include <cstdint>

#include "core/rvalue.h"
#include "script/function_registry.h"

/// Registers the 129 ds_* built-ins in their fixed order and installs the
/// library's error reporter and number reader.
void InitDataStructuresFunctions();
/// Binds "ds_grid_set" / "ds_grid_get" to the checked or unchecked forms and
/// sets the grid's checked flag; called by the release-mode switch.
void DsGrid_SelectAccessors(bool checked);

class IBuffer;
/// How ds_map_secure_load_buffer finds a buffer by id (installed by the
/// buffer subsystem; without it no buffer is found).
void DsMapSecure_SetBufferLookup(IBuffer* (*lookup)(int32_t id));

/// Id argument read with QVGetInt32.
int32_t DsArg_Id(const RValue* args, int index);
/// Id argument read by rounding a real payload to the nearest integer (halves
/// to even); other kinds go through QVGetInt32.
int32_t DsArg_IdRounded(const RValue* args, int index);
/// The result releases what it held, then becomes a copy of `value` (undefined
/// for null); `strip` clears the nested-container marks of the copy.
void DsResult_Copy(RValue* result, const RValue* value, bool strip);
/// The result becomes a real.
void DsResult_Real(RValue* result, double d);
/// The result becomes a new string holding the text (freed here).
void DsResult_Text(RValue* result, char* text);
/// The legacy flag of the read built-ins: set only with exactly three arguments.
bool DsArg_LegacyFlag(int argc, const RValue* args);
/// Reports a container that refuses to grow past its size limit.
void Ds_ReportTooLarge(const char* builtin);

/// Declares or defines a built-in with the registry's signature.
#define DS_BUILTIN(name)                                                                                  \
    void name([[maybe_unused]] RValue* result, [[maybe_unused]] CInstance* self,                        \
              [[maybe_unused]] CInstance* other, [[maybe_unused]] int argc, [[maybe_unused]] RValue* args)

// ---- Common ------------------------------------------------------------------
DS_BUILTIN(F_DsSetPrecision);
DS_BUILTIN(F_DsExists);
// ---- Stacks ------------------------------------------------------------------
DS_BUILTIN(F_DsStackCreate);
DS_BUILTIN(F_DsStackDestroy);
DS_BUILTIN(F_DsStackClear);
DS_BUILTIN(F_DsStackCopy);
DS_BUILTIN(F_DsStackSize);
DS_BUILTIN(F_DsStackEmpty);
DS_BUILTIN(F_DsStackPush);
DS_BUILTIN(F_DsStackPop);
DS_BUILTIN(F_DsStackTop);
DS_BUILTIN(F_DsStackWrite);
DS_BUILTIN(F_DsStackRead);
// ---- Queues ------------------------------------------------------------------
DS_BUILTIN(F_DsQueueCreate);
DS_BUILTIN(F_DsQueueDestroy);
DS_BUILTIN(F_DsQueueClear);
DS_BUILTIN(F_DsQueueCopy);
DS_BUILTIN(F_DsQueueSize);
DS_BUILTIN(F_DsQueueEmpty);
DS_BUILTIN(F_DsQueueEnqueue);
DS_BUILTIN(F_DsQueueDequeue);
DS_BUILTIN(F_DsQueueHead);
DS_BUILTIN(F_DsQueueTail);
DS_BUILTIN(F_DsQueueWrite);
DS_BUILTIN(F_DsQueueRead);
// ---- Lists -------------------------------------------------------------------
DS_BUILTIN(F_DsListCreate);
DS_BUILTIN(F_DsListDestroy);
DS_BUILTIN(F_DsListClear);
DS_BUILTIN(F_DsListCopy);
DS_BUILTIN(F_DsListSize);
DS_BUILTIN(F_DsListEmpty);
DS_BUILTIN(F_DsListAdd);
DS_BUILTIN(F_DsListInsert);
DS_BUILTIN(F_DsListReplace);
DS_BUILTIN(F_DsListDelete);
DS_BUILTIN(F_DsListFindIndex);
DS_BUILTIN(F_DsListFindValue);
DS_BUILTIN(F_DsListMarkAsList);
DS_BUILTIN(F_DsListMarkAsMap);
DS_BUILTIN(F_DsListSort);
DS_BUILTIN(F_DsListShuffle);
DS_BUILTIN(F_DsListWrite);
DS_BUILTIN(F_DsListRead);
DS_BUILTIN(F_DsListSet);
DS_BUILTIN(F_DsListSetPost);
DS_BUILTIN(F_DsListSetPre);
// ---- Maps --------------------------------------------------------------------
DS_BUILTIN(F_DsMapCreate);
DS_BUILTIN(F_DsMapDestroy);
DS_BUILTIN(F_DsMapClear);
DS_BUILTIN(F_DsMapCopy);
DS_BUILTIN(F_DsMapSize);
DS_BUILTIN(F_DsMapEmpty);
DS_BUILTIN(F_DsMapAdd);
DS_BUILTIN(F_DsMapSet);
DS_BUILTIN(F_DsMapSetPre);
DS_BUILTIN(F_DsMapSetPost);
DS_BUILTIN(F_DsMapAddList);
DS_BUILTIN(F_DsMapAddMap);
DS_BUILTIN(F_DsMapReplace);
DS_BUILTIN(F_DsMapReplaceList);
DS_BUILTIN(F_DsMapReplaceMap);
DS_BUILTIN(F_DsMapDelete);
DS_BUILTIN(F_DsMapExists);
DS_BUILTIN(F_DsMapFindValue);
DS_BUILTIN(F_DsMapFindPrevious);
DS_BUILTIN(F_DsMapFindNext);
DS_BUILTIN(F_DsMapFindFirst);
DS_BUILTIN(F_DsMapFindLast);
DS_BUILTIN(F_DsMapWrite);
DS_BUILTIN(F_DsMapRead);
DS_BUILTIN(F_DsMapSecureSave);
DS_BUILTIN(F_DsMapSecureLoad);
DS_BUILTIN(F_DsMapSecureLoadBuffer);
// ---- Priority queues ---------------------------------------------------------
DS_BUILTIN(F_DsPriorityCreate);
DS_BUILTIN(F_DsPriorityDestroy);
DS_BUILTIN(F_DsPriorityClear);
DS_BUILTIN(F_DsPriorityCopy);
DS_BUILTIN(F_DsPrioritySize);
DS_BUILTIN(F_DsPriorityEmpty);
DS_BUILTIN(F_DsPriorityAdd);
DS_BUILTIN(F_DsPriorityChangePriority);
DS_BUILTIN(F_DsPriorityFindPriority);
DS_BUILTIN(F_DsPriorityDeleteValue);
DS_BUILTIN(F_DsPriorityDeleteMin);
DS_BUILTIN(F_DsPriorityFindMin);
DS_BUILTIN(F_DsPriorityDeleteMax);
DS_BUILTIN(F_DsPriorityFindMax);
DS_BUILTIN(F_DsPriorityWrite);
DS_BUILTIN(F_DsPriorityRead);
// ---- Grids -------------------------------------------------------------------
DS_BUILTIN(F_DsGridCreate);
DS_BUILTIN(F_DsGridDestroy);
DS_BUILTIN(F_DsGridCopy);
DS_BUILTIN(F_DsGridResize);
DS_BUILTIN(F_DsGridWidth);
DS_BUILTIN(F_DsGridHeight);
DS_BUILTIN(F_DsGridClear);
DS_BUILTIN(F_DsGridSet);
DS_BUILTIN(F_DsGridSetPre);
DS_BUILTIN(F_DsGridSetPost);
DS_BUILTIN(F_DsGridAdd);
DS_BUILTIN(F_DsGridMultiply);
DS_BUILTIN(F_DsGridSetRegion);
DS_BUILTIN(F_DsGridAddRegion);
DS_BUILTIN(F_DsGridMultiplyRegion);
DS_BUILTIN(F_DsGridSetDisk);
DS_BUILTIN(F_DsGridAddDisk);
DS_BUILTIN(F_DsGridMultiplyDisk);
DS_BUILTIN(F_DsGridSetGridRegion);
DS_BUILTIN(F_DsGridAddGridRegion);
DS_BUILTIN(F_DsGridMultiplyGridRegion);
DS_BUILTIN(F_DsGridGet);
DS_BUILTIN(F_DsGridGetSum);
DS_BUILTIN(F_DsGridGetMax);
DS_BUILTIN(F_DsGridGetMin);
DS_BUILTIN(F_DsGridGetMean);
DS_BUILTIN(F_DsGridGetDiskSum);
DS_BUILTIN(F_DsGridGetDiskMax);
DS_BUILTIN(F_DsGridGetDiskMin);
DS_BUILTIN(F_DsGridGetDiskMean);
DS_BUILTIN(F_DsGridValueExists);
DS_BUILTIN(F_DsGridValueX);
DS_BUILTIN(F_DsGridValueY);
DS_BUILTIN(F_DsGridValueDiskExists);
DS_BUILTIN(F_DsGridValueDiskX);
DS_BUILTIN(F_DsGridValueDiskY);
DS_BUILTIN(F_DsGridShuffle);
DS_BUILTIN(F_DsGridWrite);
DS_BUILTIN(F_DsGridRead);
DS_BUILTIN(F_DsGridSort);
DS_BUILTIN(F_DsGridSetUnchecked);
DS_BUILTIN(F_DsGridGetUnchecked);
