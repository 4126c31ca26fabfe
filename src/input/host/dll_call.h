// Native functions in libraries a game ships beside its package: a table of
// definitions (library, entry point, argument and result kinds), calls with
// script values as arguments, and the release of a library.
#pragma once

#include <cstdint>

#include "core/rvalue.h"

/// Most arguments a definition may take; above 4 they must all be real.
constexpr int32_t DLL_MAX_ARGUMENTS = 16;

/// Defines a function: `argKinds` holds one flag per argument (non-zero for a
/// string); the result is a string when `resultIsString`. Returns the
/// definition's index, or -1 (the reason is on a console). The calling
/// convention argument is accepted and not used.
int32_t DLL_Define(const char* dllName, const char* functionName, int32_t callingConvention, int32_t argCount,
                   const int32_t* argKinds, bool resultIsString);
/// Calls definition `index` with `argCount` values; the result is real 0 when
/// the index, the count or the library is not valid.
void DLL_Call(int32_t index, int32_t argCount, const RValue* args, RValue* result);
/// Frees the library of every definition whose stored path is exactly `dllName`.
void DLL_Free(const char* dllName);
/// Number of definitions made so far (indices are never reused).
int32_t DLL_Count();
/// The stored path of a definition, or null.
const char* DLL_Path(int32_t index);
/// True when the definition's entry was found under its decorated name.
bool DLL_IsStdcall(int32_t index);
