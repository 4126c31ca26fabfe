// Where the data-structure library's console lines go; tests redirect them.
#pragma once

/// Receives every console line of the library: `output` true for the output
/// console, false for the debug console.
typedef void (*TDsLineHook)(bool output, const char* text);
/// Redirects the lines (null: back to the consoles).
void Ds_SetLineHook(TDsLineHook hook);
/// Writes a finished line to the output or debug console.
void Ds_ConsoleWrite(bool output, const char* text);
