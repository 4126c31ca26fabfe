// Reading and writing variables by id on one object, on the global object,
// along the scope chain and on targets (all, object index, instance id);
// the global-used table and the global variables of save games.
#pragma once

#include <cstdint>
#include <vector>

#include "core/rvalue.h"

class CInstance;
class CInstanceBase;
class IBuffer;

/// Raised when a target read or write found no live instance.
extern bool g_InstanceNotFound;

// ---- World services ----------------------------------------------------------------
/// Visitor over instances; return false to stop the walk.
typedef bool (*TInstanceVisitor)(CInstanceBase* instance, void* context);

/// What variable access and with blocks need of the world model. Its null
/// row is an empty world (no instances, no objects).
struct WorldHooks {
    static constexpr const char* kName = "script world";
    /// null for none or a negative id
    CInstanceBase* (*instanceFind)(int32_t id) = [](int32_t) -> CInstanceBase* { return nullptr; };
    /// "<undefined>" (or null) for none
    const char* (*objectGetName)(int32_t objectIndex) = [](int32_t) -> const char* { return nullptr; };
    bool (*objectExists)(int32_t objectIndex) = [](int32_t) { return false; };
    /// -1 at the root
    int32_t (*objectParent)(int32_t objectIndex) = [](int32_t) { return -1; };
    /// The current room's active list, in list order.
    void (*forEachActive)(TInstanceVisitor visit, void* context) = [](TInstanceVisitor, void*) {};
    /// The object's instance list (the object's and its descendants' instances).
    void (*forEachObjectInstance)(int32_t objectIndex, TInstanceVisitor visit, void* context) =
        [](int32_t, TInstanceVisitor, void*) {};
    void (*forEachPendingObjectChange)(TInstanceVisitor visit, void* context) = [](TInstanceVisitor, void*) {};
    void (*forEachPendingActivation)(TInstanceVisitor visit, void* context) = [](TInstanceVisitor, void*) {};
};
extern WorldHooks g_WorldHooks;

// Wrappers that apply the empty-world defaults.
CInstanceBase* World_InstanceFind(int32_t id);
const char* World_ObjectGetName(int32_t objectIndex);
bool World_ObjectExists(int32_t objectIndex);
/// True when the instance's own object or one of its ancestors is objectIndex.
bool World_InstanceIsA(const CInstanceBase* instance, int32_t objectIndex);
/// First live instance of the current room's active list, or null.
CInstanceBase* World_FirstLiveActive();
void World_ForEachActive(TInstanceVisitor visit, void* context);
void World_ForEachObjectInstance(int32_t objectIndex, TInstanceVisitor visit, void* context);
void World_ForEachPendingObjectChange(TInstanceVisitor visit, void* context);
void World_ForEachPendingActivation(TInstanceVisitor visit, void* context);

// ---- One object --------------------------------------------------------------------
bool Variable_GetValue(CInstance* object, int32_t id, int32_t arrayIndex, RValue* out);
bool Variable_SetValue(CInstance* object, int32_t id, int32_t arrayIndex, RValue* value);
/// The same on any script object (locals objects, the global object).
bool Variable_GetValueOf(QVObjectBase* object, int32_t id, int32_t arrayIndex, RValue* out);
bool Variable_SetValueOf(QVObjectBase* object, int32_t id, int32_t arrayIndex, RValue* value);

// ---- Global object -------------------------------------------------------------------
bool Variable_GetGlobal(int32_t id, int32_t arrayIndex, RValue* out);
void Variable_SetGlobal(int32_t id, int32_t arrayIndex, RValue* value);

// ---- Scope chain (JavaScript mode) -------------------------------------------------------
bool ScopeChain_Get(int32_t id, int32_t arrayIndex, RValue* out);
void ScopeChain_Set(int32_t id, int32_t arrayIndex, RValue* value);
bool ScopeChain_Delete(int32_t id, int32_t arrayIndex);

// ---- Targets ---------------------------------------------------------------------------
bool Variable_GetOfInstanceId(int32_t instanceId, int32_t id, int32_t arrayIndex, RValue* out);
bool Variable_GetOfObject(int32_t objectIndex, int32_t id, int32_t arrayIndex, RValue* out);
bool Variable_GetOfTarget(int32_t target, int32_t id, int32_t arrayIndex, RValue* out);
/// Object name of a target for messages.
const char* Variable_TargetName(int32_t target);
bool Variable_SetOfTargets(int32_t target, int32_t id, int32_t arrayIndex, RValue* value);

bool Variable_GetSlotOfInstanceId(int32_t instanceId, int32_t slot, int32_t arrayIndex, RValue* out);
bool Variable_GetSlotOfObject(int32_t objectIndex, int32_t slot, int32_t arrayIndex, RValue* out);
bool Variable_GetSlotOfTarget(int32_t target, int32_t slot, int32_t arrayIndex, RValue* out);
bool Variable_SetSlotOfTargets(int32_t target, int32_t slot, int32_t arrayIndex, RValue* value);

// ---- Global-used table and save games --------------------------------------------------------
void Variable_InitGlobalUsed();
bool Variable_IsGlobalUsed(int32_t id);
void Variable_FreeGlobalUsed();
int32_t Variable_GlobalUsedLength();
/// Global slot count used by save games (the package's count).
extern int32_t g_GlobalSlotCount;
void Variable_SaveGlobals(IBuffer* buffer);
bool Variable_LoadGlobals(IBuffer* buffer);

/// A set slot of a name made at run time, whose number differs from run to run.
struct NamedSlot {
    int32_t slot;
    const char* name;
    RValue* value;
};
/// The set slots of `object` from `first` on (dense or beyond) whose name in
/// `scope` leads back to their slot, by slot number.
std::vector<NamedSlot> Variable_RunTimeSlots(QVObjectBase* object, int32_t scope, int32_t first);
/// Whether a global named at run time is set.
bool Variable_HasRunTimeGlobals();
/// The globals named at run time, for a save game: an s32 count, then each
/// name (text) and value.
void Variable_SaveRunTimeGlobals(IBuffer* buffer);
/// Reads that record; false when it is cut short or damaged. With `apply`
/// every global named at run time is unset first and each saved name takes
/// its slot of this run (a new one when this run has not named it yet).
bool Variable_LoadRunTimeGlobals(IBuffer* buffer, bool apply);
