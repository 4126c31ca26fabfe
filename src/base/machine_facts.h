// Facts about this machine that engine code reads, answered by the platform
// back end below run, and the platform identity games are shown.
#pragma once

#include <cstdint>
#include <string>

/// The operating-system type games see: 0 (os_windows), the system the
/// packages are built for, so a game takes the branches written for it.
/// The profiler's report and the debugger name the platform by it too.
int32_t Platform_GetOSType();
/// The Windows version games see, as major x 65536 + minor: 10.0 (655360),
/// what compatibility layers on Linux report by default, so a game that
/// checks for a recent Windows runs.
double Platform_GetOSVersion();
/// The machine id without blanks; empty when it cannot be read.
std::string Machine_Id();
