// Out-of-line parts of the interpreter's fast instruction forms.
#include "script/vm_fast_paths.h"

#include <cstdio>

#include "script/builtin_variables.h"

namespace {
constexpr int32_t kArgumentVariables = 16;
// Id of argument0 and the getters of argument0..15, found on first use. The
// getters are compared on every use, so a re-registered table cannot mislead.
int32_t s_firstArgumentId = -1;
TBuiltinGetter s_argumentGetters[kArgumentVariables] = {};

bool FindArgumentVariables()
{
    int32_t first = Variable_BuiltIn_Find("argument0");
    if (first < 0)
        return false;
    for (int32_t n = 0; n < kArgumentVariables; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "argument%d", static_cast<int>(n));
        int32_t id = Variable_BuiltIn_Find(name);
        if (id != first + n)
            return false;
        s_argumentGetters[n] = g_BuiltinVariables[id].getter;
    }
    s_firstArgumentId = first;
    return true;
}
}  // namespace

int32_t VM_ArgumentVariableNumber(int32_t id)
{
    if (id < 0 || id >= g_BuiltinVariableCount)
        return -1;
    if (s_firstArgumentId < 0 && !FindArgumentVariables())
        return -1;
    int32_t n = id - s_firstArgumentId;
    if (n < 0 || n >= kArgumentVariables || g_BuiltinVariables[id].getter != s_argumentGetters[n])
        return -1;
    return n;
}
