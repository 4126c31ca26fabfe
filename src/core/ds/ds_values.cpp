// Value arrays of the containers, from the memory manager.
#include "core/ds/ds_values.h"

#include "core/ds/ds_compare.h"
#include "core/memory_manager.h"

// A capacity of 0 still asks for a 16-byte block, so an empty array is not mistaken for a refusal.
// The block may move, so callers must keep the returned pointer.
RValue* Ds_GrowValues(RValue* values, int32_t capacity)
{
    if (capacity < 0 || capacity > DS_MAX_ELEMENTS)
        return nullptr;
    int32_t bytes = capacity * static_cast<int32_t>(sizeof(RValue));
    if (values == nullptr)
        return static_cast<RValue*>(MEM_ALLOC(bytes > 0 ? bytes : 16, true));
    return static_cast<RValue*>(MEM_REALLOC(values, bytes > 0 ? bytes : 16));
}

void Ds_FreeValues(RValue* values) { MemoryManager_Free(values); }
