// Script arrays: the shared record, element reads and writes that grow rows
// to the exact size needed, copy-on-write that favours the owning value.
#include <cstring>
#include <vector>

#include "core/alloc_log.h"
#include "core/error_hook.h"
#include "core/memory_manager.h"
#include "core/rvalue.h"

ArrayErrorRecord g_ArrayError = {0, 0, 0, 0, false};

static inline void ReleaseIfNeeded(RValue* v)
{
    if (RValue_NeedsFree(*v))
        RValue_Free(v);
}

static inline void DecodeIndex(int32_t index, int32_t* row, int32_t* column)
{
    *row = index / ARRAY_INDEX_STRIDE;
    *column = index % ARRAY_INDEX_STRIDE;
}

static void RecordError(const RefArray* record, int32_t row, int32_t column)
{
    g_ArrayError.row = row;
    g_ArrayError.column = column;
    g_ArrayError.rowCount = record != nullptr ? record->rowCount : 0;
    bool rowInRange = record != nullptr && row >= 0 && row < record->rowCount;
    g_ArrayError.rowLength = rowInRange ? record->rows[row].length : -1;
    g_ArrayError.recorded = true;
}

RefArray* RefArray_Create(RValue* owner)
{
    auto* record = static_cast<RefArray*>(MemoryManager_Alloc(sizeof(RefArray), __FILE__, __LINE__, true));
    record->refCount = 1;
    record->owner = owner;
    return record;
}

RefArray* RefArray_Copy(const RefArray* record, RValue* newOwner)
{
    if (record == nullptr)
        return nullptr;
    RefArray* copy = RefArray_Create(newOwner);
    copy->rowCount = record->rowCount;
    if (record->rowCount > 0) {
        copy->rows = static_cast<RefArrayRow*>(MemoryManager_Alloc(
            static_cast<int32_t>(sizeof(RefArrayRow)) * record->rowCount, __FILE__, __LINE__, true));
        for (int32_t r = 0; r < record->rowCount; r++) {
            const RefArrayRow& from = record->rows[r];
            RefArrayRow& to = copy->rows[r];
            to.length = from.length;
            if (from.length <= 0) {
                to.length = 0;
                continue;
            }
            to.values = static_cast<RValue*>(MemoryManager_Alloc(
                static_cast<int32_t>(sizeof(RValue)) * from.length, __FILE__, __LINE__, true));
            to.capacity = from.length;
            for (int32_t c = 0; c < from.length; c++)
                RValue_Copy(&to.values[c], &from.values[c]);
        }
    }
    return copy;
}

// Frees a record whose last reference went. Records inside it that lose
// their last reference meanwhile are queued and freed by the outermost
// release in turn, so arrays nested to any depth never recurse.
static thread_local std::vector<RefArray*> s_dyingRecords;
static thread_local bool s_freeingRecords = false;

static void FreeRecord(RefArray* record)
{
    for (int32_t r = 0; r < record->rowCount; r++) {
        RefArrayRow& row = record->rows[r];
        for (int32_t c = 0; c < row.length; c++) {
            ReleaseIfNeeded(&row.values[c]);
            row.values[c] = RValue_Undefined();
        }
        MemoryManager_Free(row.values);
        row.values = nullptr;
        row.length = 0;
        row.capacity = 0;
    }
    MemoryManager_Free(record->rows);
    MemoryManager_Free(record);
}

void RefArray_Release(RValue* v)
{
    RefArray* record = v->pRefArray;
    if (record == nullptr)
        return;
    record->refCount--;
    if (record->owner == v)
        record->owner = nullptr;
    if (record->refCount > 0)
        return;
    v->pRefArray = nullptr;
    if (s_freeingRecords) {
        s_dyingRecords.push_back(record);
        return;
    }
    s_freeingRecords = true;
    FreeRecord(record);
    while (!s_dyingRecords.empty()) {
        RefArray* next = s_dyingRecords.back();
        s_dyingRecords.pop_back();
        FreeRecord(next);
    }
    s_freeingRecords = false;
}

bool RValue_ArrayGet(RValue* dst, RValue* src, int32_t index)
{
    if ((src->kind & KIND_MASK) != VALUE_ARRAY) {
        if (index != ARRAY_NO_INDEX)
            VM_BuiltinError("trying to index a variable which is not an array");
        if (dst != src) {
            RValue copy;
            RValue_Copy(&copy, src);
            ReleaseIfNeeded(dst);
            *dst = copy;
        }
        return true;
    }
    RefArray* record = src->pRefArray;
    if (record != nullptr && record->owner == nullptr)
        record->owner = src;
    if (index == ARRAY_NO_INDEX) {
        if (dst != src) {
            RValue copy;
            RValue_Copy(&copy, src);
            ReleaseIfNeeded(dst);
            *dst = copy;
            // The copy was made in a temporary: keep the owner on a real slot.
            if (record != nullptr && record->owner == &copy)
                record->owner = dst;
        }
        return true;
    }
    int32_t row, column;
    DecodeIndex(index, &row, &column);
    if (record != nullptr && row >= 0 && row < record->rowCount && column >= 0 && column < record->rows[row].length) {
        // Copy before releasing: dst may hold the last reference to src's record.
        RValue copy;
        RValue_Copy(&copy, &record->rows[row].values[column]);
        if (copy.kind == VALUE_ARRAY && copy.pRefArray != nullptr && copy.pRefArray->owner == &copy)
            copy.pRefArray->owner = nullptr;
        ReleaseIfNeeded(dst);
        *dst = copy;
        if ((dst->kind & KIND_MASK) == VALUE_ARRAY && dst->pRefArray != nullptr && dst->pRefArray->owner == nullptr)
            dst->pRefArray->owner = dst;
        return true;
    }
    RecordError(record, row, column);
    ReleaseIfNeeded(dst);
    *dst = RValue_Real(0);
    return false;
}

// Bytes of a row block for `length` values: the next power of two, capped
// where doubling would pass the 32-bit block size.
static int32_t RowBlockBytes(int32_t length)
{
    constexpr int32_t kMaxValues = INT32_MAX / static_cast<int32_t>(sizeof(RValue));
    int64_t values = 1;
    while (values < length)
        values *= 2;
    if (values > kMaxValues)
        values = length;
    return static_cast<int32_t>(values * static_cast<int64_t>(sizeof(RValue)));
}

/// Grows the record so that (row, column) exists; new space is zero-filled,
/// so it reads as the real 0.
static RValue* GrowTo(RefArray* record, int32_t row, int32_t column)
{
    if (row < record->rowCount) {
        // Room left in the row's block: appends take no lock.
        RefArrayRow& r = record->rows[row];
        if (column < r.length)
            return &r.values[column];
        if (column < r.capacity) {
            std::memset(static_cast<void*>(r.values + r.length), 0,
                        sizeof(RValue) * static_cast<size_t>(column + 1 - r.length));
            r.length = column + 1;
            return &r.values[column];
        }
    }
    MemoryManager_PushContext("Array Set Value");
    if (row >= record->rowCount) {
        int32_t rows = row + 1;
        MemoryManager_ReallocVar(reinterpret_cast<void**>(&record->rows),
                                 rows * static_cast<int32_t>(sizeof(RefArrayRow)), __FILE__, __LINE__);
        record->rowCount = rows;
    }
    RefArrayRow& r = record->rows[row];
    if (column >= r.length) {
        int32_t length = column + 1;
        // The block is asked for in power-of-two steps, so a row grown one
        // element at a time reallocates only a logarithmic number of times
        // (the memory manager keeps a block that is already large enough).
        int32_t bytes = RowBlockBytes(length);
        MemoryManager_ReallocVar(reinterpret_cast<void**>(&r.values), bytes, __FILE__, __LINE__);
        r.capacity = bytes / static_cast<int32_t>(sizeof(RValue));
        // Space kept from an earlier, longer use must read as 0 too.
        std::memset(static_cast<void*>(r.values + r.length), 0, sizeof(RValue) * static_cast<size_t>(length - r.length));
        r.length = length;
    }
    MemoryManager_PopContext();
    return &r.values[column];
}

void RValue_ArraySet(RValue* array, const RValue* src, int32_t index)
{
    RefArray* record = array->pRefArray;
    int32_t row, column;
    DecodeIndex(index, &row, &column);
    if (record == nullptr || row < 0 || column < 0) {
        RecordError(record, row, column);
        return;
    }
    // Take the new reference before growing or releasing: src may be an
    // element of this very record.
    RValue copy;
    RValue_Copy(&copy, src);
    RValue* element = GrowTo(record, row, column);
    ReleaseIfNeeded(element);
    *element = copy;
    if ((copy.kind & KIND_MASK) == VALUE_ARRAY && copy.pRefArray != nullptr && copy.pRefArray->owner == &copy)
        copy.pRefArray->owner = element;
}

/// Makes the slot an array it may write into: converts a non-array, creates
/// a missing record, and takes a private copy of a record it shares without
/// owning. The slot becomes the owner of an ownerless record.
static void PrepareForWrite(RValue* slot)
{
    if ((slot->kind & KIND_MASK) != VALUE_ARRAY) {
        ReleaseIfNeeded(slot);
        slot->v64 = 0;
        slot->flags = 0;
        slot->kind = VALUE_ARRAY;
    }
    RefArray* record = slot->pRefArray;
    if (record == nullptr) {
        slot->pRefArray = RefArray_Create(slot);
        return;
    }
    if (record->owner != slot && record->refCount != 1) {
        RefArray* copy = RefArray_Copy(record, slot);
        RefArray_Release(slot);
        slot->pRefArray = copy;
        return;
    }
    if (record->owner == nullptr)
        record->owner = slot;
}

void RValue_Set(RValue* slot, const RValue* src, int32_t index)
{
    if (index == ARRAY_NO_INDEX) {
        if (slot == src)
            return;
        RValue copy;
        RValue_Copy(&copy, src);
        RefArray* record = (copy.kind & KIND_MASK) == VALUE_ARRAY ? copy.pRefArray : nullptr;
        ReleaseIfNeeded(slot);
        *slot = copy;
        // A record without an owner is owned by the slot that stores it.
        if (record != nullptr && (record->owner == &copy || record->owner == nullptr))
            record->owner = slot;
        return;
    }
    int32_t row, column;
    DecodeIndex(index, &row, &column);
    if (row < 0 || column < 0) {
        RecordError((slot->kind & KIND_MASK) == VALUE_ARRAY ? slot->pRefArray : nullptr, row, column);
        return;
    }
    // Hold the source while the slot changes: it may live inside the slot's record.
    RValue held;
    RValue_Copy(&held, src);
    PrepareForWrite(slot);
    RValue_ArraySet(slot, &held, index);
    if ((held.kind & KIND_MASK) == VALUE_ARRAY && held.pRefArray != nullptr && held.pRefArray->owner == &held)
        held.pRefArray->owner = nullptr;
    ReleaseIfNeeded(&held);
}

RValue* RValue_ArrayElementRef(RValue* slot, int32_t index)
{
    int32_t row, column;
    DecodeIndex(index, &row, &column);
    if (row < 0 || column < 0) {
        RecordError((slot->kind & KIND_MASK) == VALUE_ARRAY ? slot->pRefArray : nullptr, row, column);
        return nullptr;
    }
    PrepareForWrite(slot);
    return GrowTo(slot->pRefArray, row, column);
}

void RValue_CopyDeep(RValue* dst, const RValue* src)
{
    switch (src->kind & KIND_MASK) {
    case VALUE_ARRAY:
        dst->kind = src->kind;
        dst->flags = src->flags;
        dst->pRefArray = RefArray_Copy(src->pRefArray, dst);
        break;
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_PTR:
    case VALUE_INT32:
    case VALUE_INT64:
        RValue_Copy(dst, src);
        break;
    default:
        dst->kind = src->kind;
        break;
    }
}
