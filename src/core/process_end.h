// Ending the process in the middle of a run (a fatal script error, running
// out of memory, a lost display, a way out that takes too long): what the
// run wrote reaches its files, nothing else is torn down.
#pragma once

/// Writes out what is still buffered (the standard streams and every other
/// open C stream, the allocation log), removes the temporary folder and ends
/// the process with `code`. Static destructors and exit handlers do not run:
/// mid-run they would free textures, sounds and buffers through a device,
/// and under threads, that are already gone or still using them.
[[noreturn]] void Process_EndNow(int code);
/// Writes `line` (may be null) straight to the standard error descriptor,
/// removes the temporary folder and writes out the standard streams, leaving
/// a stream that another thread holds (one blocked on a full pipe, say) as
/// it is: for an end that must not wait on a thread that is stuck.
void Process_WriteOutWithoutWaiting(const char* line);
/// Whether the calling process is one forked from the program (a helper of
/// a window system's library, say) rather than the program itself: such a
/// process ends on its own, never through the program's end.
bool Process_IsForkedChild();
