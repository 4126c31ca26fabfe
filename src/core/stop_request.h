// A request from outside the game to end the run (SIGINT, SIGTERM, SIGHUP).
// It is set from a signal handler, so it is a lock-free flag and nothing
// more; the interpreter's periodic branch check ends running code when it
// sees it, and the main loop then ends the run as for a closed window.
#pragma once

/// Sets the request. Async-signal-safe.
void StopRequest_Set();
/// Whether a stop was requested and not yet taken.
bool StopRequest_Pending();
/// Takes the request: code run from now on (room end and game end events)
/// runs to its end again.
void StopRequest_Clear();
