// Blocks of the state replies: values, variables, the instance list,
// data-structure counts and pages, and buffer pages.
#pragma once

#include <cstdint>

#include "core/rvalue.h"
#include "debug/debug_wire.h"

class CInstanceBase;
class QVObjectBase;

/// Kind word, then the payload by kind. Arrays (and objects of JavaScript-
/// mode games) are sent as handles of the debugger's handle table, other
/// objects and pointers as handle 0: no address leaves the process.
void VMDebug_WriteRValue(DebugWriter& out, const RValue& value);
/// u32 total and u32 count of a page of at most `pageMax` entries; returns
/// the count (0 for a negative start unless total <= pageMax).
int32_t VMDebug_WriteRange(DebugWriter& out, int32_t total, int32_t start, int32_t pageMax = 50);
void Debug_WriteGlobals(DebugWriter& out, bool on);
/// Count, then (name, value) of each enumerable property of the object.
void Debug_WriteObjectMembers(DebugWriter& out, QVObjectBase* object);
void Debug_WriteInstanceList(DebugWriter& out);
void VMDebug_WriteDSCounts(DebugWriter& out);
/// The page of data structure `kind` (0 list .. 5 grid) id from `start`.
void Debug_WriteDSPage(DebugWriter& out, uint32_t kind, int32_t id, int32_t start);
/// Where page `page` of a buffer of `size` bytes starts and how long it is:
/// a page past the end is the last one; an empty buffer has offset 0, length 0.
void Debug_BufferPage(int64_t size, uint32_t page, int64_t* offset, int64_t* length);
/// One buffer's page: header values and bytes, or 0xFFFFFFFF.
void Debug_WriteBufferPage(DebugWriter& out, int32_t index, uint32_t page);
/// u32 id, u32 found, and when found the instance's built-in variables.
bool Debug_WriteInstance(DebugWriter& out, int32_t id);
/// The instance's built-in variables in the debugger's order, then its
/// own variables.
void Debug_WriteInstanceBuiltins(DebugWriter& out, CInstanceBase& instance);
/// Locals are named to the debugger by this base + their slot.
constexpr int32_t DEBUG_LOCAL_ID_BASE = 200000;
/// The locals block: count, then (DEBUG_LOCAL_ID_BASE + slot, value) of each
/// set slot.
void Debug_WriteLocals(DebugWriter& out, const QVObjectBase* locals, bool on);
/// Command 17: replaces one element of a data structure (list, map entry
/// value, stack from the top, queue from the head, priority value, grid
/// cell); false when the structure or the position does not exist.
bool Debug_SetElement(uint32_t kind, int32_t id, int32_t index, int32_t second, const RValue& value);
