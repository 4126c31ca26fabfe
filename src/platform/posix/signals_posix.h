// Signal handling of the runtime: crash reports in headless mode, an
// orderly stop on SIGINT, SIGTERM and SIGHUP, and broken connections that
// end through their owner.
#pragma once

/// Fatal signals print "Exception detected during the unit tests!" on
/// standard output, the signal's name on standard error, remove the run's
/// temporary folder and end the process with code 1.
void Signals_InstallHeadlessCrashHandlers();
/// Fatal signals remove the temporary folder, then take their default action
/// (the handlers of windowed runs).
void Signals_InstallCrashCleanUp();
/// The first SIGINT, SIGTERM or SIGHUP calls `stop` (which must be async-signal-safe);
/// a second one removes the temporary folder and ends the process at once,
/// killed by that signal, unless it is the first signal again within half a
/// second (one request sent to the process and then to its group), which is
/// ignored.
void Signals_InstallStopHandlers(void (*stop)());
/// A write past the file-size limit (RLIMIT_FSIZE) fails with EFBIG, as a
/// write to a full disk fails, instead of killing the process by SIGXFSZ.
/// Programs started later keep the signal's default action.
void Signals_FailWritesPastSizeLimit();
/// While on, a process this one forks (SDL shows its X11 message boxes from
/// one and waits for it) is killed by the first stop signal, and one forked
/// after a stop signal ends at once: the wait returns and the run can stop
/// instead of waiting for a box nobody answers.
void Signals_EndForkedOnStop(bool on);
/// A write to the connection on descriptor `fd` (a display's) once its peer
/// has gone fails with EPIPE, for its owner to end the run in its own way,
/// instead of killing the process by SIGPIPE. Any other SIGPIPE still ends
/// the process. One descriptor at a time; -1 for none.
void Signals_OutliveBrokenConnection(int fd);
/// After a run ended by a stop signal: ends the process by that signal (its
/// default action), so the parent sees how it ended. Returns when no stop
/// signal came.
void Signals_RaiseStopSignal();
/// The same end without writing anything out first (for an end that must not
/// wait on a stream another thread holds).
void Signals_EndByStopSignal();
