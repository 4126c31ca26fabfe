// The built-in variable registry: names that scripts use like variables but
// that the engine implements through a getter and an optional setter.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/rvalue.h"

class CInstance;

/// Getter: fills out for self (ignored by game-wide variables); false when the
/// variable cannot be read for this instance now.
typedef bool (*TBuiltinGetter)(CInstance* self, int32_t arrayIndex, RValue* out);
/// Setter: copies what it needs from value; false when it refuses it.
typedef bool (*TBuiltinSetter)(CInstance* self, int32_t arrayIndex, RValue* value);

struct BuiltinVariable {
    char* name;
    TBuiltinGetter getter;
    TBuiltinSetter setter;
    bool canSet;
};

constexpr int32_t BUILTIN_VARIABLE_MAX = 500;
extern BuiltinVariable g_BuiltinVariables[BUILTIN_VARIABLE_MAX];
extern int32_t g_BuiltinVariableCount;

/// Empties the registry and registers the instance then the game-wide list.
void Variable_Init();
void Variable_BuiltIn_Add(const char* name, TBuiltinGetter getter, TBuiltinSetter setter);
/// Index of the first entry with exactly this name, or -1.
int32_t Variable_BuiltIn_Find(const char* name);
/// The entry's name, or "<unknown built-in variable>".
const char* Variable_BuiltIn_GetName(int32_t index);
/// Frees every name, empties the registry and drops the global-used table.
void Variable_BuiltIn_Clear();
/// Writes "vnames.txt" in the current folder: one name a line, "*" marking
/// read-only entries. `path` overrides the file name (tests).
void Variable_DumpNames(const char* path = "vnames.txt");

/// One accessor a subsystem provides for a registered name.
struct BuiltinAccessor {
    const char* name;
    TBuiltinGetter getter;
    TBuiltinSetter setter;  ///< null: read-only
};
/// Puts each accessor on the registered entry of its name (every entry of that
/// name). False, with a message on stderr naming it, when a name is not
/// registered: the rest of the table is still installed.
bool Variable_BuiltIn_Install(const BuiltinAccessor* table, size_t count);

/// The accessors of an instance's x (0) and y (1) as registered. While a
/// variable keeps both of them, the interpreter may read and move the
/// position directly, as they would.
extern const TBuiltinGetter g_PositionGetters[2];
extern const TBuiltinSetter g_PositionSetters[2];

// Registration lists (builtin_variable_table.cpp).
void Variable_RegisterInstanceVars();
void Variable_RegisterGlobalVars();
/// True when the name is on the instance list (x, y, id, sprite_index ...):
/// a variable of each instance. Reads the list itself, so it needs no
/// registry and changes none.
bool Variable_BuiltIn_IsInstanceName(const char* name);

// ---- Value conversions shared by numeric accessors ---------------------------
/// Round half to even into int32; NaN and out-of-range give INT32_MIN.
int32_t BuiltinVar_RoundInt(double d);
/// Truncate toward zero into int32; NaN and out-of-range give INT32_MIN.
int32_t BuiltinVar_TruncInt(double d);
/// The double a numeric setter takes from any value.
double BuiltinVar_ToDouble(const RValue* value);
/// Sets out to a real, releasing what it held.
void BuiltinVar_SetReal(RValue* out, double d);
