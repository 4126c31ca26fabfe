// The three-way value comparison behind every container search and sort, the
// ds precision it uses, and the size limits shared by the containers.
#pragma once

#include <cstdint>

#include "core/rvalue.h"

/// Tolerance for numbers in container searches (1e-08 at start).
extern double g_DsPrecision;

/// -1, 0 or 1; 0 is what searches take as a match. Not symmetric across kinds.
int32_t Ds_CompareValues(const RValue* a, const RValue* b, double precision);
/// The ds precision becomes |x|.
void Ds_SetPrecision(double x);

/// Largest element or cell count any container accepts; bigger requests are
/// refused instead of overflowing sizes.
constexpr int32_t DS_MAX_ELEMENTS = 1 << 26;

/// True when a value's kind word marks it as a nested map or list id (a real
/// with bit 31 or bit 30 set).
inline bool Ds_IsNestedMark(uint32_t kind)
{
    return (kind & 0xFFFFu) == 0 && (kind & (KIND_MARK_DS_MAP | KIND_MARK_DS_LIST)) != 0;
}
