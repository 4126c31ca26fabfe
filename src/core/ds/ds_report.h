// How the data-structure library reports problems and reads cell numbers. The
// script engine installs the real error reporter and number reader at start;
// until then (and in core-only tests) simple fallbacks are used.
#pragma once

#include "core/rvalue.h"

/// Text of every report about an id that names no container of its kind.
constexpr const char* DS_MSG_NO_INDEX = "Data structure with index does not exist.";

/// Receives a runtime error of the data-structure library.
typedef void (*TDsErrorHook)(const char* message, bool fatal);
/// Reads a value as a number the way argument getters do (argument `index`).
typedef double (*TDsRealReaderHook)(const RValue* args, int index);

/// Installs the reporter; null restores the default (a line on stderr).
void Ds_SetErrorHook(TDsErrorHook hook);
/// Installs the number reader; null restores the default (`RValue_ToReal`
/// with non-finite values read as 0).
void Ds_SetRealReaderHook(TDsRealReaderHook hook);

/// Reports a runtime error through the installed reporter.
void Ds_ReportError(const char* message, bool fatal);
/// Reports "Data structure with index does not exist." (non-fatal).
void Ds_ReportMissing();
/// A value read as a number (grid statistics and arithmetic).
double Ds_ReadReal(const RValue* value);

/// A line on the game's output console (script output and warnings).
void Ds_OutputLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// A line on the engine's debug console.
void Ds_DebugLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
