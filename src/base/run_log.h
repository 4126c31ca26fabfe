// Engine and script log lines of start-up: the debug console (engine
// progress) and the output console (lines meant for the game's author).
#pragma once

/// Debug-console line (printf-style; callers add the line break).
void Log_Debug(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Output-console line.
void Log_Output(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Applies headless mode and the "-output"/"-debugoutput" files; engine
/// traces are no longer echoed on standard output.
void Log_Configure(bool headless, const char* outputFile, const char* debugOutputFile);
