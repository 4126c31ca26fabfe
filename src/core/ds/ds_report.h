// How the data-structure library reports problems and reads cell numbers. The
// script engine installs the real error reporter and number reader at start;
// until then (and in core-only tests) simple fallbacks are used.
#pragma once

#include "core/ds/ds_lines.h"
#include "core/rvalue.h"

/// Text of every report about an id that names no container of its kind.
constexpr const char* DS_MSG_NO_INDEX = "Data structure with index does not exist.";

/// The null row's reporter: a line on standard error.
void Ds_ErrorToStandardError(const char* message, bool fatal);
/// The null row's number reader: `RValue_ToReal`, non-finite values read as 0.
double Ds_PlainReal(const RValue* args, int index);

/// What the library reaches above it. The script engine installs the
/// reporter and the number reader when it registers the data-structure
/// built-ins; tests redirect the lines.
struct DsHooks {
    static constexpr const char* kName = "data structures";
    /// Receives a runtime error of the library.
    void (*error)(const char* message, bool fatal) = Ds_ErrorToStandardError;
    /// Reads a value as a number the way argument getters do (argument
    /// `index`).
    double (*readReal)(const RValue* args, int index) = Ds_PlainReal;
    /// Receives every console line of the library: `output` true for the
    /// output console, false for the debug console.
    void (*line)(bool output, const char* text) = Ds_ConsoleWrite;
};
extern DsHooks g_DsHooks;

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
