// Signal handling of the runtime: crash reports in headless mode and an
// orderly stop on SIGINT/SIGTERM.
#pragma once

/// Fatal signals print "Exception detected during the unit tests!" on
/// standard output and end the process with code 1.
void Signals_InstallHeadlessCrashHandlers();
/// SIGINT and SIGTERM call `stop` (which must only set flags).
void Signals_InstallStopHandlers(void (*stop)());
