// Tables that tie variable ids to names: the growing user-name list of older
// packages, the global and instance slot names of slot-mode packages, and the
// local names of each code entry.
#pragma once

#include <cstdint>

/// Ids below this address the built-in variable registry.
constexpr int32_t VARIABLE_BUILTIN_LIMIT = 10000;
/// Ordinary variables: id = VARIABLE_ID_BASE + slot (or name) index.
constexpr int32_t VARIABLE_ID_BASE = 100000;

/// Set by the package header pass for bytecode 15 and later: each scope has
/// its own slot numbering and names come from the package's variable table.
extern bool g_SlotVariableMode;

// ---- User variable names (packages before slot mode) ------------------------
/// Id of the name, appending it to the list when new.
int32_t Variable_FindOrAddName(const char* name);
/// Id of the name, or -1 when the list does not hold it.
int32_t Variable_FindName(const char* name);
/// Name of a user id, or "<unknown variable>".
const char* Variable_GetName(int32_t id);
/// A built-in variable index when the name is one, else Variable_FindOrAddName.
int32_t Variable_Lookup(const char* name);
/// Resolves a name for by-name access in a scope (-5 global, else instance):
/// built-in first, then in slot mode the package's slot names (a new name gets
/// a new slot at the end of that table); before slot mode Variable_Lookup.
int32_t Variable_LookupInScope(const char* name, int32_t scope);
/// Like Variable_LookupInScope without adding anything; -1 when unknown.
int32_t Variable_FindInScope(const char* name, int32_t scope);

// ---- Slot tables (slot mode) ------------------------------------------------
void Variable_InitSlotTables(int32_t globalCount, int32_t instanceCount, int32_t localMax);
/// Records a package variable; returns its id, or -1 for scope -6 with a name
/// that is no built-in variable.
int32_t Variable_DefineSlot(const char* name, int32_t scope, int32_t index);
int32_t Variable_FindGlobalSlot(const char* name);
int32_t Variable_FindInstanceSlot(const char* name);
int32_t Variable_GlobalSlotCount();
int32_t Variable_InstanceSlotCount();
/// Instance slots numbered by the package (0 before slot mode): the slots
/// past them belong to names added at run time, whose numbers differ from
/// run to run.
int32_t Variable_PackageInstanceSlotCount();
/// The same for global slots.
int32_t Variable_PackageGlobalSlotCount();
/// Reads the package's per-code local-name lists; `image` is the package's
/// load address (name offsets are relative to it), `size` its byte length.
/// Returns false for a table that runs past the image or names outside it.
bool Variable_LoadLocalNames(const uint8_t* table, const uint8_t* image, uint32_t size);
/// The per-code local-name lists in package order: their number, and of
/// list `table` the code's name, its number of locals and the name of local
/// slot k (null outside the lists).
int32_t Variable_LocalTableCount();
const char* Variable_LocalTableCode(int32_t table);
int32_t Variable_LocalTableSize(int32_t table);
const char* Variable_LocalTableName(int32_t table, int32_t k);

class QVObjectBase;
/// Dense slot of a name on an object: global slots for the global object
/// outside JavaScript mode, else instance slots; -1 when unknown.
int32_t Code_FindVariableSlot(QVObjectBase* object, const char* name);

// ---- Naming an id -----------------------------------------------------------
const char* Variable_GetNameInScope(const char* codeName, int32_t scope, int32_t id);
const char* Variable_GetSlotName(const char* codeName, int32_t scope, int32_t id);

/// Names are kept for the process; shutdown leaves them.
void Code_Variable_Shutdown();
/// Empties every name table (tests and a restart with another package).
void Variable_ResetNames();
/// Changes whenever the name tables are reset or laid out again, a slot is
/// named or a name added, so that a cache of what a name id stands for can
/// tell it is stale.
extern uint32_t g_VariableNamesGeneration;
inline uint32_t Variable_NamesGeneration() { return g_VariableNamesGeneration; }
