// Where core code reports a script-visible runtime error. The script engine
// installs the real reporter at start-up; tests install their own sink.
#pragma once

#include <cstdarg>

/// Receives the formatted message of a built-in or interpreter error.
typedef void (*TBuiltinErrorHandler)(const char* message);

/// Installs the handler; null restores the default (print to stderr).
void Error_SetBuiltinHandler(TBuiltinErrorHandler handler);

/// Reports a runtime error raised while a built-in or the interpreter runs.
/// Returns when the installed handler returns (e.g. while errors are trapped).
void VM_BuiltinError(const char* format, ...) __attribute__((format(printf, 1, 2)));
