// With blocks: pushenv collects the targets and saves self and other in a
// frame on the value stack; popenv moves to the next target or restores them.
#pragma once

#include <cstdint>

class CInstanceBase;
struct VMExec;

// The with-target list: an intrusive list through the instances' with links,
// so an instance found twice while collecting is counted once.
void WithList_Clear();
/// Moves the instance to the end; true when it was on the list before.
bool WithList_Add(CInstanceBase* instance);
void WithList_Append(CInstanceBase* instance);
/// Writes the list into `array` (entry 0 null, entries 1.. the instances but
/// the last, which becomes ctx->self); empties the list; returns the end.
CInstanceBase** WithList_Drain(CInstanceBase** array, VMExec* ctx);
int32_t WithList_Count();
/// Logs whether the list holds n instances.
void WithList_Check(int32_t n);
void WithList_AddObjectList(int32_t objectIndex);
void WithList_AddPendingObjectChanges(int32_t objectIndex);
void WithList_AddPendingActivations(int32_t objectIndex);
