// Slot helpers shared by the containers: every slot owns one reference of the
// value it holds; value arrays come from the memory manager, zero-filled.
#pragma once

#include <cstdint>

#include "core/rvalue.h"

/// Releases what a slot holds (strings, arrays, owned pointers).
inline void Ds_Release(RValue* slot)
{
    // only strings, arrays and pointers hold anything (a plain test: results
    // start as reals, and this runs on every call that sets one)
    if (RValue_Kind(*slot) - VALUE_STRING <= VALUE_PTR - VALUE_STRING)
        RValue_Free(slot);
}

/// The slot releases its value and becomes a copy of `value`.
inline void Ds_Store(RValue* slot, const RValue* value)
{
    if (slot == value)
        return;
    Ds_Release(slot);
    RValue_Copy(slot, value);
}

/// The slot releases its value and becomes undefined.
inline void Ds_ReleaseToUndefined(RValue* slot)
{
    Ds_Release(slot);
    *slot = RValue_Undefined();
}

/// Grows (or first allocates) a value array to `capacity` slots; new slots are
/// the real 0. Null when `capacity` exceeds the container limit; the old array
/// is then left as it was.
RValue* Ds_GrowValues(RValue* values, int32_t capacity);
/// Frees a value array (not its values).
void Ds_FreeValues(RValue* values);
