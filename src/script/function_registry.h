// The flat registry of built-in functions. Registration order gives each
// built-in its function index, which the package's code references resolve to.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/rvalue.h"

class CInstance;

/// Every built-in: (result, self, other, argument count, arguments). The
/// result holds the real 0 on entry; arguments stay owned by the caller.
typedef void (*TBuiltinFunction)(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);

/// Declares or defines a built-in with the registry's signature; arguments are
/// read through the getters of script/builtin_args.h.
#define BUILTIN(name)                                                                                 \
    void name([[maybe_unused]] RValue* result, [[maybe_unused]] CInstance* self,                   \
              [[maybe_unused]] CInstance* other, [[maybe_unused]] int argc, [[maybe_unused]] RValue* args)

struct BuiltinFunctionEntry {
    char name[64];
    TBuiltinFunction function;
    int32_t argCount;  // -1: any number
    uint8_t flag;
    int32_t last;      // -1 at registration
};

/// Function index space shared by calls, package references and script_execute.
constexpr int32_t FUNCTION_SCRIPT_BASE = 100000;
constexpr int32_t FUNCTION_SCRIPT_EXECUTE = 499999;
constexpr int32_t FUNCTION_EXTENSION_BASE = 500000;
/// Answer of Function_GetArgCount for an index that names nothing.
constexpr int32_t FUNCTION_ARGCOUNT_NONE = -100;
/// The registry grows by this many entries at a time.
constexpr int32_t FUNCTION_REGISTRY_GROWTH = 500;

/// Appends an entry; returns the new count (the entry's index + 1). Names
/// longer than 63 bytes are cut to fit; duplicates are not checked.
int32_t Function_Add(const char* name, TBuiltinFunction function, int32_t argCount, uint8_t flag);

/// Fills the outputs for 0 <= index < count; leaves them untouched otherwise.
/// Any output may be null.
void Function_GetEntry(int32_t index, const char** name, TBuiltinFunction* function, int32_t* argCount, uint8_t* flag);

/// One row of a family's registration table.
struct BuiltinRegistration {
    const char* name;
    TBuiltinFunction function;
    int32_t argCount;
    uint8_t flag;
};

/// Registers the rows of a table in order (the order gives their indices).
void Function_AddTable(const BuiltinRegistration* rows, size_t count);
template <size_t N>
void Function_AddTable(const BuiltinRegistration (&rows)[N])
{
    Function_AddTable(rows, N);
}

/// Gives the first entry named exactly `name` a new implementation.
void Function_Replace(const char* name, TBuiltinFunction function);

/// Argument count for any function index: extension functions above 499,999,
/// -1 for scripts and script_execute, the entry's count for built-ins, -100
/// for anything else.
int32_t Function_GetArgCount(int32_t index);

/// Resolves a name to a function index: scripts first, then extension
/// functions, then "script_execute" (not in precompiled mode), then the
/// registry. `index` is -1 when nothing matches.
bool Function_Find(const char* name, int32_t* index);

/// Frees the registry (shutdown); count and capacity become 0.
void Function_Clear();

/// Number of registered built-ins, and the registry's current capacity.
int32_t Function_GetCount();
int32_t Function_GetCapacity();

/// Entry of a registry index, or null outside the table.
const BuiltinFunctionEntry* Function_GetEntryRecord(int32_t index);
/// The first entry whose implementation is `function`, or null.
const BuiltinFunctionEntry* Function_EntryOf(TBuiltinFunction function);

/// Flags of the pointer value of a function object's "[[Call_Cpp]]" when it
/// holds a registry built-in, which a call through the object runs as the
/// registry's calls do (result starting as the real 0, its name in messages).
constexpr int32_t FUNCTION_VALUE_REGISTRY = 16;
static_assert((FUNCTION_VALUE_REGISTRY & (RVALUE_FLAG_OWNED | 7)) == 0, "a bit of its own");

// ---- Lookups owned by higher layers -------------------------------------------

/// The script table's side of function lookups, which the script engine
/// installs. The null row finds no script and the run is not precompiled;
/// nothing installs `precompiled`, as every run here executes bytecode.
struct ScriptFunctionHooks {
    static constexpr const char* kName = "script functions";
    /// Script index of a name (the last script of that name), -1 when none.
    int32_t (*find)(const char* name) = [](const char*) { return -1; };
    /// True while the game runs native code instead of bytecode.
    bool (*precompiled)() = [] { return false; };
};
extern ScriptFunctionHooks g_ScriptFunctionHooks;

/// The extension layer's functions, which host services install; the null
/// row has none.
struct ExtensionFunctionHooks {
    static constexpr const char* kName = "extension functions";
    /// Extension function id of a name, -1 when none.
    int32_t (*find)(const char* name) = [](const char*) { return -1; };
    /// Argument count of an extension function id, -100 when there is none.
    int32_t (*argCount)(int32_t id) = [](int32_t) { return FUNCTION_ARGCOUNT_NONE; };
    /// Calls extension function `id`; the null row does nothing and leaves
    /// the result as it is.
    void (*call)(int32_t id, int32_t argc, RValue* args, RValue* result) = [](int32_t, int32_t, RValue*, RValue*) {};
};
extern ExtensionFunctionHooks g_ExtensionFunctionHooks;
