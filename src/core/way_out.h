// The game's files written on a way out of the run (a fatal error, running
// out of memory, a stop): a file that cannot be written then is named beside
// the report of why the run ended, on standard error and in the "-output"
// file, without taking memory.
#pragma once

/// Marks the writing of the game's files on a way out as begun or ended.
void WayOut_SetWriting(bool on);
bool WayOut_IsWriting();
/// On a way out, names a file of the game that is not written; otherwise
/// does nothing (the writer's own message stands alone).
void WayOut_NameUnwritten(const char* name);
