// Where the data-structure library's console lines go (the null row of its
// line hook; tests redirect them).
#pragma once

/// Writes a finished line to the output or debug console.
void Ds_ConsoleWrite(bool output, const char* text);
