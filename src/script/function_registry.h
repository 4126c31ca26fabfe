// The flat registry of built-in functions. Registration order gives each
// built-in its function index, which the package's code references resolve to.
#pragma once

#include <cstdint>

#include "core/rvalue.h"

class CInstance;

/// Every built-in: (result, self, other, argument count, arguments). The
/// result holds the real 0 on entry; arguments stay owned by the caller.
typedef void (*TBuiltinFunction)(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);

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

/// Appends an entry; returns the new count (the entry's index + 1).
int32_t Function_Add(const char* name, TBuiltinFunction function, int32_t argCount, uint8_t flag);
