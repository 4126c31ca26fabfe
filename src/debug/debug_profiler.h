// The profiler's outputs: the "-profiledump" report file and the block a
// debugger status reply carries; start-up and shutdown steps.
#pragma once

#include <string>

class DebugWriter;

/// Starts the profiler for the run: debugger mode when the game waits for
/// the debugger, file mode with "-profiledump", otherwise nothing.
bool Profiler_StartForRun();
/// Writes the report to the profiler's report path (logged when it fails).
void Profiler_Dump();
/// The report text as Profiler_Dump writes it.
std::string Profiler_ReportText();
/// Appends the profiler block to a status reply and resets the totals.
void Profiler_WriteToBuffer(DebugWriter& out);
bool Profiler_DumpAtExit();
bool Profiler_ShutdownStep();
