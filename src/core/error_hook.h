// Where core code reports a script-visible runtime error. The script engine
// installs the real reporter at start-up; tests install their own sink.
#pragma once

#include <cstdarg>

/// The null row's report: the message on standard error.
void Error_PrintBuiltinError(const char* message);
/// Receives the formatted message of a built-in or interpreter error; the
/// script engine installs its handler.
struct BuiltinErrorHooks {
    static constexpr const char* kName = "built-in errors";
    void (*report)(const char* message) = Error_PrintBuiltinError;
};
extern BuiltinErrorHooks g_BuiltinErrorHooks;

/// Reports a runtime error raised while a built-in or the interpreter runs.
/// Returns when the installed handler returns (e.g. while errors are trapped).
void VM_BuiltinError(const char* format, ...) __attribute__((format(printf, 1, 2)));
