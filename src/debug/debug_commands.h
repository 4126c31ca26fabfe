// The debugger's commands: the read commands answered in one reply (alone
// or batched), stepping, breakpoints, restart and the game structure.
#pragma once

#include <cstdint>

#include "debug/debug_wire.h"

/// Appends the answer of read command `command` (19: a batch) to `out`;
/// false when the request ran short (the reply is then not sent).
bool Debug_ReplyRead(uint32_t command, DebugReader& args, DebugWriter& out);
/// One read command inside a reply; false when short or unknown.
enum class DebugReadResult { Done, Unknown, Short };
DebugReadResult Debug_ReadCommand(uint32_t command, DebugReader& args, DebugWriter& out);

void Debug_RestartGame();
/// Identifier of a code entry: (code index + 1) x 2^32; a breakpoint
/// address adds the byte offset of an instruction word.
uint64_t Debug_CodeId(int32_t codeIndex);
/// The game-structure packet, complete with its header.
void Debug_SendGameStructure(DebugWriter& out);

/// The frame rate the status reply averages (fps_real of the last frame).
double Debug_FpsReal();
/// Bytes in use in the process heap less what the debugger itself holds.
uint32_t Debug_MemoryInUse();
