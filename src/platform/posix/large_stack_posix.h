// Running the program's work on a thread with a large native stack: deep
// recursion through the interpreter's nested runs needs far more stack than
// the process's first thread gets.
#pragma once

#include <cstddef>

/// The stack limit of the process (ulimit -s) times `times`, at most `most`
/// bytes; an unlimited limit gives `most`.
size_t LargeStack_Scaled(size_t times, size_t most);

/// Runs body(argc, argv) on a new thread whose stack reserves `bytes` (only
/// the pages it touches take memory), which then ends the process with
/// body's result as its exit code (exit). Meanwhile the calling thread waits
/// with every signal it can blocked, so signals sent to the process reach the
/// new thread as they reached the caller before. When no such thread can be
/// made (not even with a quarter of the size), body runs on the calling
/// thread and its result is returned.
int LargeStack_Run(int (*body)(int, char**), int argc, char** argv, size_t bytes);
