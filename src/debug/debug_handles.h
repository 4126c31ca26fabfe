// Handles the debugger gets for arrays and, in JavaScript-mode games,
// objects: (generation x 2^32 + slot) in a table of live entries, so that no
// address leaves the process and no number from the peer is dereferenced.
// The table keeps a reference to each array it names; an array nothing else
// holds any more drops out at the next sweep and its handle then finds
// nothing. Objects it names are roots of the script collector until the
// table is cleared (debugger gone, server closed).
#pragma once

#include <cstdint>

#include "core/rvalue.h"

class QVObjectBase;
struct JSRootMarker;

/// Entries the table holds at most; items past it are sent as handle 0.
constexpr uint32_t DEBUG_HANDLE_LIMIT = 65536;

/// The handle of an array value, or of an object value in a JavaScript-mode
/// game (the same item keeps its handle); 0 for any other kind or when the
/// table is full.
uint64_t Debug_HandleOf(const RValue& value);
/// The array value a handle names, or null when it names no live array.
const RValue* Debug_FindArray(uint64_t handle);
/// The object a handle names, or null when it names no live object.
QVObjectBase* Debug_FindObject(uint64_t handle);
/// Drops the entries whose array only the table still holds.
void Debug_SweepHandles();
/// Drops every entry (debugger gone, server closed).
void Debug_ClearHandles();
/// Marks the objects the table names (a root visitor of the collector).
void Debug_VisitHandleRoots(const JSRootMarker& marker);
