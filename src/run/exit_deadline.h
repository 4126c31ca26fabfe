// A bound on the way out of a run. Once the game's end events have run and
// the files it left open are written, what is left (the shutdown steps,
// thread joins, the audio and display libraries, static teardown and exit
// handlers) must end the process within a few seconds; when something there
// waits on what never comes, the process ends at once with the code, or by
// the stop signal, it was ending with.
#pragma once

/// Seconds the way out may take.
inline constexpr int kExitDeadlineSeconds = 10;
/// The environment variable through which tests shorten it (whole seconds).
inline constexpr const char* kExitDeadlineTestVariable = "KINET_TEST_EXIT_DEADLINE";

/// Starts the bound for an end with `exitCode`.
void ExitDeadline_Arm(int exitCode);
/// Lifts it: a restart runs the next game.
void ExitDeadline_Disarm();
