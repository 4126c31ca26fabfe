// Out-of-line parts of the interpreter's fast instruction forms.
#include "script/vm_fast_paths.h"

#include <cstdio>

// Finds the sixteen argument variables in the built-in registry and caches the first id and their
// getters for the decoder.
int32_t g_VMFirstArgumentId = -1;
TBuiltinGetter g_VMArgumentGetters[16] = {};

bool VM_FindArgumentVariables()
{
    int32_t first = Variable_BuiltIn_Find("argument0");
    if (first < 0)
        return false;
    for (int32_t n = 0; n < 16; ++n) {
        char name[24];
        std::snprintf(name, sizeof name, "argument%d", static_cast<int>(n));
        int32_t id = Variable_BuiltIn_Find(name);
        if (id != first + n)
            return false;
        g_VMArgumentGetters[n] = g_BuiltinVariables[id].getter;
    }
    // Set last, so a failed lookup leaves -1.
    g_VMFirstArgumentId = first;
    return true;
}
