// Argument checks shared by the platform built-ins.
#pragma once

#include "core/rvalue.h"

inline bool Platform_IsString(const RValue& v) { return RValue_Kind(v) == VALUE_STRING; }
inline bool Platform_IsReal(const RValue& v) { return RValue_Kind(v) == VALUE_REAL; }

/// Reports "Illegal argument count" (not fatal) when argc is not `count`.
bool Platform_CheckCount(int argc, int count);
/// Reports "Illegal argument type" (not fatal) when `ok` is false.
bool Platform_CheckType(bool ok);
