// Conversions between script values with their data structures and json-c
// trees: maps become objects and lists arrays, both ways. The JSON built-ins
// and the machine-bound map files share them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/rvalue.h"

struct json_object;

/// Containers (maps, lists, arrays) nested deeper than this are not written
/// as JSON: writing and reading recurse once per level on the native stack.
/// No honest document comes near it; a conversion that meets it is reported
/// and gives nothing.
constexpr size_t JSON_MAX_DEPTH = 10000;

/// A new JSON value for a script value (null pointer: JSON null). Marked
/// values follow the map or list they name; a container already being
/// converted further up (a cycle) gives null. Nesting past JSON_MAX_DEPTH
/// gives null for the whole value, reported.
json_object* RValue_ToJson(const RValue* value);
/// A new JSON object for the map of that id, or null when the id names none
/// or it nests past JSON_MAX_DEPTH (reported).
json_object* DsMap_ToJson(int32_t mapId);
/// The JSON text of the map of that id; empty when the id names no map, or
/// when it nests past JSON_MAX_DEPTH (reported, and `*tooDeep` set).
std::string DsMap_ToJsonText(int32_t mapId, bool* tooDeep = nullptr);

/// A JSON scalar as a script value: null -> undefined, boolean -> 1 or 0,
/// numbers -> real, string -> string. `out` holds nothing to release.
void Json_ToRValue(const json_object* json, RValue* out);
/// A new map (and nested maps and lists) from a JSON object; its id.
int32_t Json_ToDsMap(const json_object* object);
/// A new list from a JSON array; its id.
int32_t Json_ToDsList(const json_object* array);

/// json_decode's reading of a text: a text that is not an object is wrapped
/// as the member "default" (an array as it is, anything else as a string),
/// and a text that does not parse is tried once more as a string. Returns
/// the id of a new map, or -1.
int32_t Json_DecodeText(const char* text);
/// Parses a text that must be a JSON object into a new map; -1 otherwise.
int32_t Json_ObjectTextToDsMap(const char* text);
