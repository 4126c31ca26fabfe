// The built-in variable registry: a fixed table indexed by registration order.
#include "script/builtin_variables.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "core/message_box.h"
#include "script/variable_access.h"

// Holds the built-in variables in a flat array whose slot numbers are the indices that searches
// return, so entries are appended and stay where they are until the whole registry is emptied.
// Registration comes first; Variable_BuiltIn_Install then rebinds accessors on entries that
// already exist. Name searches go through a map that catches up with the array on demand. The
// array, its count, the map and the indexed count are reset together. The number helpers at the
// end serve the accessors and touch none of this state.
BuiltinVariable g_BuiltinVariables[BUILTIN_VARIABLE_MAX];
int32_t g_BuiltinVariableCount = 0;

// Name to first index, for the entries registered so far; emptied with the
// registry and filled again on the next search. The names it views are the
// entries' own copies.
static std::unordered_map<std::string_view, int32_t>& ByName()
{
    static auto* byName = new std::unordered_map<std::string_view, int32_t>;  // kept for every way out
    return *byName;
}
// Entries below this index are already in the map; it never passes g_BuiltinVariableCount.
static int32_t s_indexedCount = 0;

static void FreeEntries()
{
    // The map goes first because its keys point into the names freed below.
    ByName().clear();
    s_indexedCount = 0;
    for (int32_t i = 0; i < g_BuiltinVariableCount; ++i)
        VM_Free(g_BuiltinVariables[i].name);
    std::memset(g_BuiltinVariables, 0, sizeof(g_BuiltinVariables));
    g_BuiltinVariableCount = 0;
}

void Variable_Init()
{
    // Starting from empty makes a repeated call number the entries from 0 again; accessors
    // installed over the old entries are lost with them.
    FreeEntries();
    Variable_RegisterInstanceVars();
    Variable_RegisterGlobalVars();
}

void Variable_BuiltIn_Add(const char* name, TBuiltinGetter getter, TBuiltinSetter setter)
{
    if (g_BuiltinVariableCount >= BUILTIN_VARIABLE_MAX) {
        ShowMessageBox("INTERNAL ERROR: Adding too many variables");
        return;
    }
    BuiltinVariable& e = g_BuiltinVariables[g_BuiltinVariableCount++];
    e.name = VM_StrDup(name);
    e.getter = getter;
    e.setter = setter;
    e.canSet = setter != nullptr;
}

bool Variable_BuiltIn_Install(const BuiltinAccessor* table, size_t count)
{
    bool ok = true;
    for (size_t i = 0; i < count; ++i) {
        bool found = false;
        // Scans the array without stopping at a match, since the map knows just the first index of
        // a repeated name.
        for (int32_t v = 0; v < g_BuiltinVariableCount; ++v) {
            BuiltinVariable& e = g_BuiltinVariables[v];
            if (std::strcmp(e.name, table[i].name) != 0)
                continue;
            e.getter = table[i].getter;
            e.setter = table[i].setter;
            e.canSet = table[i].setter != nullptr;
            found = true;
        }
        if (!found) {
            std::fprintf(stderr, "Built-in variable %s is not registered\n", table[i].name);
            ok = false;
        }
    }
    return ok;
}

int32_t Variable_BuiltIn_Find(const char* name)
{
    if (name == nullptr)
        return -1;
    // entries are only ever appended until the registry is emptied
    std::unordered_map<std::string_view, int32_t>& byName = ByName();
    // emplace leaves an existing key alone, so a name registered at 3 and again at 40 is found at
    // 3.
    for (; s_indexedCount < g_BuiltinVariableCount; ++s_indexedCount)
        byName.emplace(g_BuiltinVariables[s_indexedCount].name, s_indexedCount);
    auto it = byName.find(name);
    return it != byName.end() ? it->second : -1;
}

const char* Variable_BuiltIn_GetName(int32_t index)
{
    if (index < 0 || index >= g_BuiltinVariableCount)
        return "<unknown built-in variable>";
    return g_BuiltinVariables[index].name;
}

void Variable_BuiltIn_Clear()
{
    FreeEntries();
    Variable_FreeGlobalUsed();
}

void Variable_DumpNames(const char* path)
{
    FILE* f = std::fopen(path, "w");
    if (f == nullptr)
        return;
    for (int32_t i = 0; i < g_BuiltinVariableCount; ++i)
        std::fprintf(f, g_BuiltinVariables[i].canSet ? "%s\n" : "%s*\n", g_BuiltinVariables[i].name);
    std::fclose(f);
}

int32_t BuiltinVar_RoundInt(double d)
{
    // Written as a negated range so that NaN, which fails both comparisons, is caught too.
    if (!(d >= -2147483648.5 && d <= 2147483647.5))
        return INT32_MIN;
    double r = std::nearbyint(d);  // default rounding mode: halves to even
    // 2147483647.5 passes the first test but rounds to the even 2147483648, which does not fit.
    if (r > 2147483647.0 || r < -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(r);
}

int32_t BuiltinVar_TruncInt(double d)
{
    // The open bounds admit fractions that truncate into range: 2147483647.9 gives 2147483647.
    if (!(d > -2147483649.0 && d < 2147483648.0))
        return INT32_MIN;
    return static_cast<int32_t>(d);
}

double BuiltinVar_ToDouble(const RValue* value)
{
    uint32_t kind = RValue_Kind(*value);
    if (kind == VALUE_REAL || kind == VALUE_BOOL)
        return value->val;
    return RValue_ToReal(value);
}

void BuiltinVar_SetReal(RValue* out, double d)
{
    if (RValue_NeedsFree(*out))
        RValue_Free(out);
    *out = RValue_Real(d);
}
