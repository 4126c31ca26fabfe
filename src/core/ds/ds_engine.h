// Data-structure entry points for engine code and extension libraries: maps
// and lists built from C values, queues filled from C, and the data maps that
// asynchronous events carry. Bad ids report as the matching built-ins do.
#pragma once

#include <cstdint>

#include "core/rvalue.h"

class CDS_Map;
class CDS_List;

// ---- Maps ---------------------------------------------------------------------
/// A new empty map (default bucket count); returns its id.
int32_t DsMap_Create();
/// A new map of `count` (key text, double real, const char* text) entries:
/// string values where a text is given, reals otherwise; a repeated key keeps
/// its first entry. Returns the new map's id. Extension callback.
int32_t DsMap_CreateWithEntries(int32_t count, ...);
/// Destroys a map as ds_map_destroy does (an empty slot is quietly ignored).
void DsMap_Destroy(int32_t id);
/// Marks the map now in slot id, for DsMap_DestroyMarked.
uint32_t DsMap_Mark(int32_t id);
/// Destroys map id only when it is still the map marked: once a script has
/// destroyed that map, the id may name a map of its own, which stays.
void DsMap_DestroyMarked(int32_t id, uint32_t mark);
/// Empties the map; false, after the missing-index report, when there is none.
bool DsMap_Clear(int32_t id);
/// Add a key (as a string) unless present; the old value always stays.
void DsMap_AddInt(int32_t id, const char* key, int32_t value);
void DsMap_AddReal(int32_t id, const char* key, double value);
void DsMap_AddInt64(int32_t id, const char* key, int64_t value);
void DsMap_AddString(int32_t id, const char* key, const char* text);
/// Adds a list id with the list mark, checked against the list registry.
void DsMap_AddList(int32_t id, const char* key, int32_t listId);
/// Extension callbacks: true when added, false when the key was present or the
/// id names no map (nothing is reported).
bool DsMap_AddDoubleExt(int32_t id, const char* key, double value);
bool DsMap_AddStringExt(int32_t id, const char* key, const char* text);

/// The nested add behind ds_map_add_list / _map and ds_map_replace_list / _map:
/// `value` must be a plain real naming a live list (`list`) or map; else
/// "Invalid list index for value" / "Invalid map index for value" is reported
/// and 0 returned. Returns 1 when added (or, with `replace`, when replaced).
double DsMap_AddNested(CDS_Map* map, const RValue* key, const RValue* value, bool list, bool replace);

// ---- Lists --------------------------------------------------------------------
int32_t DsList_Create();
/// Empties the list; false, after the missing-index report, when there is none.
bool DsList_Clear(int32_t id);
void DsList_AddInt64(int32_t id, int64_t value);
/// Appends the map id as a real carrying the map mark (the id is not checked).
void DsList_AddMap(int32_t id, int32_t mapId);
/// ORs `mark` into the kind word of element `pos`; `out` (released first)
/// receives the element without marks, or undefined when pos is outside.
void DsList_MarkElement(CDS_List* list, int32_t pos, uint32_t mark, RValue* out);

// ---- Queues -------------------------------------------------------------------
int32_t DsQueue_Create();
/// `count` pairs (double real, const char* text): a string copy of the text
/// when not null, else the real. Nothing for id < 0 or count < 1.
void DsQueue_EnqueueValues(int32_t id, int32_t count, ...);
/// `count` pairs (double real, void* pointer): a non-owned pointer value when
/// not null, else the real.
void DsQueue_EnqueueValuesPtr(int32_t id, int32_t count, ...);
/// Dequeues into `out` (undefined when empty); nothing for id < 0.
void DsQueue_Dequeue(int32_t id, RValue* out);
int32_t DsQueue_Size(int32_t id);
void DsQueue_Clear(int32_t id);
