// Byte form of values: kind word as buffer_s32, then a double, a string, or
// an array's rows (count, then per row its length and elements).
#include "core/value_bytes.h"

#include "core/memory_manager.h"
#include "core/ibuffer.h"

namespace {

// Nesting deeper than this is treated as corrupt data rather than followed,
// and is refused when writing.
constexpr int kMaxDepth = VALUE_BYTES_MAX_DEPTH;
int32_t s_refusals = 0;

void WriteInt32(IBuffer* buffer, int32_t n)
{
    RValue v = RValue_Real(n);
    buffer->Write(eBuffer_S32, &v);
}

bool ReadInt32(IBuffer* buffer, int32_t* out)
{
    RValue v = RValue_Undefined();
    int32_t result = buffer->Read(eBuffer_S32, &v);
    bool ok = result == 0 && (v.kind & KIND_MASK) == VALUE_REAL;
    *out = ok ? static_cast<int32_t>(v.val) : 0;
    RValue_Clear(&v);
    return ok;
}

void Serialise(const RValue* value, IBuffer* buffer, int depth)
{
    if ((value->kind & KIND_MASK) == VALUE_ARRAY && depth >= kMaxDepth) {
        // Too deep to be read back: written as undefined and counted, so the
        // caller refuses the whole write.
        ++s_refusals;
        WriteInt32(buffer, static_cast<int32_t>(VALUE_UNDEFINED));
        return;
    }
    WriteInt32(buffer, static_cast<int32_t>(value->kind));
    switch (value->kind) {
    case VALUE_REAL: {
        RValue v = RValue_Real(value->val);
        buffer->Write(eBuffer_F64, &v);
        break;
    }
    case VALUE_STRING:
        buffer->WriteString(RValue_GetString(value));
        break;
    case VALUE_ARRAY: {
        const RefArray* record = value->pRefArray;
        int32_t rows = record != nullptr ? record->rowCount : 0;
        WriteInt32(buffer, rows);
        for (int32_t r = 0; r < rows; r++) {
            const RefArrayRow& row = record->rows[r];
            WriteInt32(buffer, row.length);
            for (int32_t c = 0; c < row.length; c++)
                Serialise(&row.values[c], buffer, depth + 1);
        }
        break;
    }
    default:
        break;
    }
}

bool Deserialise(RValue* value, IBuffer* buffer, int depth)
{
    RValue_Clear(value);
    int32_t kind;
    if (!ReadInt32(buffer, &kind))
        return false;
    value->kind = static_cast<uint32_t>(kind);
    switch (value->kind) {
    case VALUE_REAL: {
        RValue v = RValue_Undefined();
        bool ok = buffer->Read(eBuffer_F64, &v) == 0 && (v.kind & KIND_MASK) == VALUE_REAL;
        value->val = ok ? v.val : 0.0;
        RValue_Clear(&v);
        return ok;
    }
    case VALUE_STRING: {
        char* text = buffer->ReadString();
        if (text == nullptr) {
            *value = RValue_Undefined();
            return false;
        }
        RValue_InitString(value, text);
        MemoryManager_Free(text);
        return true;
    }
    case VALUE_ARRAY: {
        value->pRefArray = nullptr;
        int32_t rows;
        if (depth >= kMaxDepth || !ReadInt32(buffer, &rows) || rows < 0 || rows > ARRAY_INDEX_STRIDE) {
            *value = RValue_Undefined();
            return false;
        }
        value->pRefArray = RefArray_Create(value);
        for (int32_t r = 0; r < rows; r++) {
            int32_t length;
            if (!ReadInt32(buffer, &length) || length < 0 || length > ARRAY_INDEX_STRIDE)
                return false;
            if (length == 0) {
                // An empty row still counts.
                if (r >= value->pRefArray->rowCount) {
                    MemoryManager_ReallocVar(reinterpret_cast<void**>(&value->pRefArray->rows),
                                             (r + 1) * static_cast<int32_t>(sizeof(RefArrayRow)), __FILE__, __LINE__);
                    value->pRefArray->rowCount = r + 1;
                }
                continue;
            }
            // Grow to the full row first; elements then fill it in place.
            RValue_ArrayElementRef(value, r * ARRAY_INDEX_STRIDE + length - 1);
            for (int32_t c = 0; c < length; c++) {
                RValue* element = &value->pRefArray->rows[r].values[c];
                *element = RValue_Real(0);
                if (!Deserialise(element, buffer, depth + 1))
                    return false;
                if ((element->kind & KIND_MASK) == VALUE_ARRAY && element->pRefArray != nullptr)
                    element->pRefArray->owner = element;
            }
        }
        return true;
    }
    case VALUE_PTR:
    case VALUE_UNDEFINED:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_NULL:
    case VALUE_BOOL:
    case VALUE_UNSET:
        value->v64 = 0;
        return true;
    default:
        // Kinds whose payload is a reference (objects, vectors, accessors,
        // iterators) or that carry container marks have no byte form: a
        // null reference read from a file is not taken.
        *value = RValue_Undefined();
        return true;
    }
}

}  // namespace

void RValue_Serialise(const RValue* value, IBuffer* buffer)
{
    Serialise(value, buffer, 0);
}

int32_t RValue_SerialiseRefusals() { return s_refusals; }

bool RValue_Deserialise(RValue* value, IBuffer* buffer)
{
    return Deserialise(value, buffer, 0);
}
