// A table of built-ins to register in order; names holding "colour" can be
// registered under the "color" spelling as well.
#pragma once

#include "script/function_registry.h"

struct BuiltinTableEntry {
    const char* name;
    TBuiltinFunction function;
    int args;
    bool bothSpellings;
};

void Builtin_RegisterTable(const BuiltinTableEntry* entries, int count);

template <int N>
void Builtin_RegisterTable(const BuiltinTableEntry (&entries)[N])
{
    Builtin_RegisterTable(entries, N);
}
