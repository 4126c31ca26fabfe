// The built-in function registry: a growable array of entries whose order
// fixes function indices, and name resolution across scripts, extension
// functions, script_execute and built-ins.
#include "script/function_registry.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace {

// The first s_count of s_capacity entries are filled. Growth may move the block, so entry and name
// pointers handed out by the getters hold only until the next Function_Add or Function_Clear; an
// index stays good across growth.
BuiltinFunctionEntry* s_entries = nullptr;
int32_t s_count = 0;
int32_t s_capacity = 0;
// Implementation -> first index, rebuilt after the table changed.
std::unordered_map<TBuiltinFunction, int32_t> s_byFunction;
// Code that changes an entry's function must set this, or Function_EntryOf answers from the old
// map.
bool s_byFunctionStale = true;

}  // namespace

ScriptFunctionHooks g_ScriptFunctionHooks;
ExtensionFunctionHooks g_ExtensionFunctionHooks;

int32_t Function_Add(const char* name, TBuiltinFunction function, int32_t argCount, uint8_t flag)
{
    if (s_count >= s_capacity) {
        int32_t capacity = s_capacity + FUNCTION_REGISTRY_GROWTH;
        void* grown = std::realloc(s_entries, static_cast<size_t>(capacity) * sizeof(BuiltinFunctionEntry));
        // The old block is still valid when realloc fails, so the table stays as it was and the
        // caller gets the unchanged count.
        if (grown == nullptr)
            return s_count;
        s_entries = static_cast<BuiltinFunctionEntry*>(grown);
        s_capacity = capacity;
    }
    BuiltinFunctionEntry& e = s_entries[s_count];
    // The zeroed name also supplies the terminator, since at most 63 bytes are copied over it.
    std::memset(&e, 0, sizeof(e));
    if (name != nullptr) {
        size_t n = std::strlen(name);
        if (n >= sizeof(e.name))
            n = sizeof(e.name) - 1;
        std::memcpy(e.name, name, n);
    }
    e.function = function;
    e.argCount = argCount;
    e.flag = flag;
    e.last = -1;
    s_byFunctionStale = true;
    return ++s_count;
}

void Function_AddTable(const BuiltinRegistration* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        Function_Add(rows[i].name, rows[i].function, rows[i].argCount, rows[i].flag);
}

void Function_GetEntry(int32_t index, const char** name, TBuiltinFunction* function, int32_t* argCount, uint8_t* flag)
{
    if (index < 0 || index >= s_count)
        return;
    const BuiltinFunctionEntry& e = s_entries[index];
    if (name != nullptr)
        *name = e.name;
    if (function != nullptr)
        *function = e.function;
    if (argCount != nullptr)
        *argCount = e.argCount;
    if (flag != nullptr)
        *flag = e.flag;
}

const BuiltinFunctionEntry* Function_GetEntryRecord(int32_t index)
{
    return index >= 0 && index < s_count ? &s_entries[index] : nullptr;
}

const BuiltinFunctionEntry* Function_EntryOf(TBuiltinFunction function)
{
    if (s_byFunctionStale) {
        s_byFunction.clear();
        // Runs from the last entry to the first so that the lowest index is written last and wins:
        // with one function at 3 and 7, the map ends up holding 3.
        for (int32_t i = s_count - 1; i >= 0; --i)
            s_byFunction[s_entries[i].function] = i;
        s_byFunctionStale = false;
    }
    auto it = s_byFunction.find(function);
    return it != s_byFunction.end() ? &s_entries[it->second] : nullptr;
}

// Index, argument count and flag stay, so code that already holds the index reaches the new
// implementation. A name that is not found changes nothing.
void Function_Replace(const char* name, TBuiltinFunction function)
{
    if (name == nullptr)
        return;
    for (int32_t i = 0; i < s_count; ++i) {
        if (std::strcmp(s_entries[i].name, name) == 0) {
            s_entries[i].function = function;
            s_byFunctionStale = true;
            return;
        }
    }
}

int32_t Function_GetArgCount(int32_t index)
{
    // The ranges are tested from the top down: 500003 asks for extension id 3, while 499999
    // (script_execute) fails this test and gets -1 from the next one, as scripts do.
    if (index > FUNCTION_SCRIPT_EXECUTE) {
        return g_ExtensionFunctionHooks.argCount(index - FUNCTION_EXTENSION_BASE);
    }
    if (index >= FUNCTION_SCRIPT_BASE)
        return -1;
    if (index >= 0 && index < s_count)
        return s_entries[index].argCount;
    return FUNCTION_ARGCOUNT_NONE;
}

bool Function_Find(const char* name, int32_t* index)
{
    int32_t dummy;
    // With a null index the result goes to a local, so the writes below need no test.
    if (index == nullptr)
        index = &dummy;
    *index = -1;
    if (name == nullptr || name[0] == '\0')
        return false;

    // A script hides an extension function or built-in of the same name. Script 12 becomes index
    // 100012.
    if (int32_t script = g_ScriptFunctionHooks.find(name); script >= 0) {
        *index = script + FUNCTION_SCRIPT_BASE;
        return true;
    }
    if (int32_t id = g_ExtensionFunctionHooks.find(name); id >= 0) {
        *index = id + FUNCTION_EXTENSION_BASE;
        return true;
    }
    bool precompiled = g_ScriptFunctionHooks.precompiled();
    // In precompiled mode the name gets no special index and is looked up in the registry like
    // another.
    if (!precompiled && std::strcmp(name, "script_execute") == 0) {
        *index = FUNCTION_SCRIPT_EXECUTE;
        return true;
    }
    for (int32_t i = 0; i < s_count; ++i) {
        if (std::strcmp(s_entries[i].name, name) == 0) {
            *index = i;
            return true;
        }
    }
    return false;
}

// Leaves the state the program starts with, so Function_Add can fill the registry again: realloc
// of a null pointer allocates a new block.
void Function_Clear()
{
    std::free(s_entries);
    s_entries = nullptr;
    s_count = 0;
    s_capacity = 0;
    s_byFunction.clear();
    s_byFunctionStale = true;
}

int32_t Function_GetCount() { return s_count; }
int32_t Function_GetCapacity() { return s_capacity; }

