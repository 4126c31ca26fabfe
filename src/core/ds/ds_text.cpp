// Value records of the text form and the reader that bounds what it trusts.
#include "core/ds/ds_text.h"

#include <cstring>

#include "core/ds/ds_compare.h"
#include "core/ds/ds_report.h"
#include "core/ds/ds_values.h"
#include "core/memory_manager.h"
#include "core/memory_stream.h"

// Arrays nest inside arrays; deeper text is refused rather than recursed into,
// and arrays deeper than that are not written.
static constexpr int kMaxArrayDepth = 64;
// Number of arrays now being written around the current value. Each path out of WriteArray that
// raised it lowers it again, so it is back at 0 between top-level values.
static int s_writeDepth = 0;
// Set by WriteArray when it meets an array too deep to write; it stays set until DsText_Finish
// discards that text and clears it.
static bool s_writeTooDeep = false;

// Writes the row count, then for each row its length and its values. It recurses through
// WriteValue, so nested arrays come back here one level deeper.
static void WriteArray(CStream* stream, const RValue* value)
{
    // The outermost array sees depth 0, so 64 nested arrays are written and the 65th is cut to a
    // row count of 0. ReadArray refuses at the same depth.
    if (s_writeDepth >= kMaxArrayDepth) {
        s_writeTooDeep = true;
        stream->WriteInteger(0);
        return;
    }
    ++s_writeDepth;
    const RefArray* a = value->pRefArray;
    if (a == nullptr) {
        stream->WriteInteger(0);
        --s_writeDepth;
        return;
    }
    stream->WriteInteger(a->rowCount);
    for (int32_t r = 0; r < a->rowCount; ++r) {
        const RefArrayRow& row = a->rows[r];
        stream->WriteInteger(row.length);
        for (int32_t c = 0; c < row.length; ++c)
            WriteValue(stream, &row.values[c]);
    }
    --s_writeDepth;
}

// Writes the kind word, then a payload whose size depends on the kind. ReadValueAt in current mode
// must consume exactly the same bytes, or every later record is read from the wrong position;
// change the two together.
void WriteValue(CStream* stream, const RValue* value)
{
    stream->WriteInteger(static_cast<int32_t>(value->kind));
    switch (value->kind) {
    case VALUE_REAL:
    // A bool travels as an 8-byte real; its kind word is what tells the two apart on reading.
    case VALUE_BOOL:
        stream->WriteReal(value->val);
        break;
    case VALUE_STRING:
        stream->WriteString(RValue_GetString(value));
        break;
    case VALUE_ARRAY:
        WriteArray(stream, value);
        break;
    case VALUE_PTR:
        stream->WriteInt64(static_cast<int64_t>(reinterpret_cast<intptr_t>(value->ptr)));
        break;
    case VALUE_UNDEFINED:
        break;
    case VALUE_INT32:
        stream->WriteInteger(value->v32);
        break;
    case VALUE_INT64:
        stream->WriteInt64(value->v64);
        break;
    // Only the kind word has gone out. The reader's default case takes no payload either, so the
    // records after it stay aligned.
    default:
        Ds_DebugLine("Attempting to WriteValue for unsupported type %d\n", static_cast<int32_t>(value->kind));
        break;
    }
}

static int64_t RemainingOf(const CStream* s)
{
    // The subtraction is done in 64 bits, and a position past the end counts as 0 bytes left, so
    // callers can compare against the result directly.
    int64_t left = s->GetSize() - static_cast<int64_t>(static_cast<uint32_t>(s->GetPosition()));
    return left > 0 ? left : 0;
}

// Length-prefixed text; false when the length is negative or runs past the end.
static bool ReadText(CStream* stream, RValue* value)
{
    if (RemainingOf(stream) < 4)
        return false;
    int32_t length = stream->ReadInteger();
    // The length is checked against the bytes left before anything is allocated: a length of 5
    // with 3 bytes left fails here.
    if (length < 0 || length > RemainingOf(stream))
        return false;
    if (length == 0) {
        RValue_InitString(value, nullptr);
        return true;
    }
    // One byte more than the text, zero-filled, gives the terminator. The block is freed right
    // after RValue_InitString, so the value must not depend on it.
    char* text = static_cast<char*>(MEM_ALLOC(length + 1, true));
    stream->ReadBytes(text, length);
    RValue_InitString(value, text);
    MemoryManager_Free(text);
    return true;
}

static bool ReadValueAt(RValue* value, CStream* stream, DsReadMode mode, int depth);

// Builds the array inside `value` as it reads. On failure the part already built stays there, and
// ReadValue releases it at the top of the recursion.
static bool ReadArray(RValue* value, CStream* stream, DsReadMode mode, int depth)
{
    *value = RValue_Undefined();
    if (depth >= kMaxArrayDepth || RemainingOf(stream) < 4)
        return false;
    int32_t rows = stream->ReadInteger();
    // Each row needs at least its 4-byte length, so 40 bytes left allow at most 10 rows.
    if (rows < 0 || rows > RemainingOf(stream) / 4)
        return false;
    value->kind = VALUE_ARRAY;
    value->pRefArray = RefArray_Create(value);
    RefArray* a = value->pRefArray;
    if (rows == 0)
        return true;
    // The rows are zero-filled, so those not yet reached have length 0 and the array can be
    // released when reading stops halfway.
    a->rows = static_cast<RefArrayRow*>(MEM_ALLOC(rows * static_cast<int32_t>(sizeof(RefArrayRow)), true));
    a->rowCount = rows;
    for (int32_t r = 0; r < rows; ++r) {
        if (RemainingOf(stream) < 4)
            return false;
        int32_t length = stream->ReadInteger();
        // Each value needs at least its 4-byte kind word, which bounds the length in the same way
        // as the row count.
        if (length < 0 || length > RemainingOf(stream) / 4)
            return false;
        if (length == 0)
            continue;
        RefArrayRow& row = a->rows[r];
        row.values = static_cast<RValue*>(MEM_ALLOC(length * static_cast<int32_t>(sizeof(RValue)), true));
        for (int32_t c = 0; c < length; ++c) {
            row.length = c + 1;  // only read elements are released on failure
            if (!ReadValueAt(&row.values[c], stream, mode, depth + 1))
                return false;
        }
    }
    return true;
}

// Kinds whose zero payload is a valid value; others read as undefined.
static uint32_t SafeKindWord(uint32_t kind)
{
    // Plain strings and arrays are handled before this is called; those two kinds arrive here only
    // when the word had bits outside KIND_MASK.
    switch (kind) {
    case VALUE_REAL: case VALUE_STRING: case VALUE_ARRAY: case VALUE_PTR: case VALUE_VEC3:
    case VALUE_UNDEFINED: case VALUE_INT32: case VALUE_VEC4: case VALUE_MATRIX: case VALUE_INT64:
    case VALUE_NULL: case VALUE_BOOL:
        return kind;
    default:
        return VALUE_UNDEFINED;
    }
}

// Overwrites `value` without releasing it, so the caller must pass a slot that owns nothing. It
// starts as undefined, which is also what remains for kinds that carry no value.
static bool ReadValueAt(RValue* value, CStream* stream, DsReadMode mode, int depth)
{
    *value = RValue_Undefined();
    if (RemainingOf(stream) < 4)
        return false;
    uint32_t kind = static_cast<uint32_t>(stream->ReadInteger());

    // A legacy record takes at least 16 bytes: 4 for the kind, 8 for the real and 4 for the text
    // length, the figure MinRecordSize gives. ReadText fails only before it sets `text`, so a
    // failure leaves nothing to release.
    if (mode == DS_READ_LEGACY) {
        // every legacy record carries a kind, a real and a text
        if (RemainingOf(stream) < 8)
            return false;
        double real = stream->ReadReal();
        RValue text;
        if (!ReadText(stream, &text))
            return false;
        // The string's reference passes to `value` by plain assignment, so `text` must not be
        // released on this path. For the other kinds the text is read only to step over it, then
        // released.
        if ((kind & KIND_MASK) == VALUE_STRING) {
            *value = text;
            return true;
        }
        Ds_Release(&text);
        if ((kind & KIND_MASK) == VALUE_REAL)
            *value = RValue_Real(real);
        return true;
    }

    // Version-1 bools have no payload, so in that mode they fall through to the branch below.
    if (kind == VALUE_REAL || (mode == DS_READ_CURRENT && kind == VALUE_BOOL)) {
        if (RemainingOf(stream) < 8)
            return false;
        *value = RValue_Real(stream->ReadReal());
        // RValue_Real marks the value as a real; this restores the bool kind.
        value->kind = kind;
        return true;
    }
    if (kind == VALUE_STRING)
        return ReadText(stream, value);
    if (kind == VALUE_ARRAY)
        return ReadArray(value, stream, mode, depth);

    if (mode == DS_READ_V1) {
        // other kinds of version-1 records carry no payload; marks are dropped
        // so that a read value never claims a nested container
        value->kind = SafeKindWord(kind & KIND_MASK);
        return true;
    }
    switch (kind) {
    case VALUE_PTR:
        if (RemainingOf(stream) < 8)
            return false;
        *value = RValue_Ptr(reinterpret_cast<void*>(static_cast<intptr_t>(stream->ReadInt64())));
        return true;
    case VALUE_UNDEFINED:
        return true;
    case VALUE_INT32:
        if (RemainingOf(stream) < 4)
            return false;
        *value = RValue_Int32(stream->ReadInteger());
        return true;
    case VALUE_INT64:
        if (RemainingOf(stream) < 8)
            return false;
        *value = RValue_Int64(stream->ReadInt64());
        return true;
    default:
        Ds_DebugLine("Attempting to ReadValue for unsupported type %d\n", static_cast<int32_t>(kind));
        return true;
    }
}

bool ReadValue(RValue* value, CStream* stream, DsReadMode mode)
{
    // The old value goes first because ReadValueAt overwrites the slot; `value` must therefore
    // hold a valid value on entry.
    Ds_Release(value);
    if (ReadValueAt(value, stream, mode, 0))
        return true;
    // A failed array read may leave finished rows and elements behind; this frees them.
    Ds_ReleaseToUndefined(value);
    return false;
}

CStream* DsText_Begin(int32_t streamId)
{
    CStream* stream = new CStream(0);
    stream->WriteInteger(streamId);
    return stream;
}

char* DsText_Finish(CStream* stream)
{
    // The flag is cleared here so that one refused text does not spoil the next write.
    if (s_writeTooDeep) {
        // A text its reader would refuse is not made: the write gives "".
        s_writeTooDeep = false;
        Ds_ReportError("Arrays nested deeper than 64 levels cannot be written", false);
        delete stream;
        stream = new CStream(0);
    }
    char* text = nullptr;
    stream->ToHex(&text);
    delete stream;
    return text;
}

// Each early return leaves m_idOk false, and missing text also leaves the stream null, which
// Remaining reports as 0 bytes. For a stack, ids 102 and 101 are accepted; 101 selects the
// version-1 form unless `legacy` is set, which takes precedence over the id.
DsTextReader::DsTextReader(const char* text, int32_t streamId, bool legacy)
{
    if (text == nullptr || text[0] == '\0')
        return;
    m_stream = new CStream(0);
    m_stream->FromHex(text);
    if (Remaining() < 4)
        return;
    int32_t id = m_stream->ReadInteger();
    if (id != streamId && id != streamId - 1)
        return;
    m_idOk = true;
    m_mode = legacy ? DS_READ_LEGACY : (id == streamId - 1 ? DS_READ_V1 : DS_READ_CURRENT);
}

DsTextReader::~DsTextReader() { delete m_stream; }

int64_t DsTextReader::Remaining() const { return m_stream != nullptr ? RemainingOf(m_stream) : 0; }

// A missing integer reads as 0, just like a stored 0, so callers must check what they get.
int32_t DsTextReader::ReadInt() { return Remaining() >= 4 ? m_stream->ReadInteger() : 0; }

bool DsTextReader::ReadCount(int32_t* count, int32_t records)
{
    if (Remaining() < 4)
        return false;
    *count = m_stream->ReadInteger();
    // With 2 records per unit and 4 bytes per record, a count of 100 needs 800 bytes left. The
    // product is taken in 64 bits. `count` has already been written when this returns false.
    return *count >= 0 && *count <= DS_MAX_ELEMENTS && static_cast<int64_t>(*count) * records * MinRecordSize() <= Remaining();
}

bool DsTextReader::ReadValues(std::vector<RValue>* out, int32_t count)
{
    out->reserve(out->size() + static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        RValue v = RValue_Undefined();
        bool ok = ReadValue(&v, m_stream, m_mode);
        // The vector takes over the reference held by `v`. A failed value is pushed too, but it is
        // undefined by then.
        out->push_back(v);
        if (!ok) {
            // This empties the whole vector, including values it held before the call.
            DsText_ReleaseValues(out);
            return false;
        }
    }
    return true;
}

void DsText_ReleaseValues(std::vector<RValue>* values)
{
    // Clearing the vector alone would drop the values without giving up their references.
    for (RValue& v : *values)
        Ds_Release(&v);
    values->clear();
}
