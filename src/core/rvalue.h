// The 16-byte script value and its reference-counted string and array records.
// Every datum a script sees is an RValue: variables, the value stack, arrays,
// containers, built-in arguments and results.
#pragma once

#include <cstddef>
#include <cstdint>

struct RefString;
struct RefArray;
class QVObjectBase;

enum RValueKind : uint32_t {
    VALUE_REAL = 0,
    VALUE_STRING = 1,
    VALUE_ARRAY = 2,
    VALUE_PTR = 3,
    VALUE_VEC3 = 4,
    VALUE_UNDEFINED = 5,
    VALUE_OBJECT = 6,
    VALUE_INT32 = 7,
    VALUE_VEC4 = 8,
    VALUE_MATRIX = 9,
    VALUE_INT64 = 10,
    VALUE_ACCESSOR = 11,
    VALUE_NULL = 12,
    VALUE_BOOL = 13,
    VALUE_ITERATOR = 14,
    VALUE_UNSET = 0x00FFFFFF,
};

/// Low 24 bits of the kind word hold the kind; the top bits mark reals that
/// name nested data structures.
constexpr uint32_t KIND_MASK = 0x00FFFFFF;
constexpr uint32_t KIND_MARK_DS_MAP = 0x80000000u;
constexpr uint32_t KIND_MARK_DS_LIST = 0x40000000u;
/// Flags bit 3: the value owns the pointer in its payload (kind 3 only).
constexpr int32_t RVALUE_FLAG_OWNED = 8;

/// Base of every object a kind-3 value may own: releasing the value deletes
/// the object through this virtual destructor.
class IValueOwned {
public:
    virtual ~IValueOwned() = default;
};

struct RValue {
    union {
        double val;
        int32_t v32;
        int64_t v64;
        void* ptr;
        RefString* pRefString;
        RefArray* pRefArray;
        QVObjectBase* pObj;
    };
    int32_t flags;
    uint32_t kind;
};
static_assert(sizeof(RValue) == 16, "RValue must stay 16 bytes: stack layouts and array rows depend on it");

/// The reference-counted string record. `text` is a memory-manager block.
struct RefString {
    char* text;
    int32_t refCount;
    int32_t length;    ///< bytes before the terminating NUL
    int32_t capacity;  ///< bytes of the text block; 0: exactly length + 1
};

/// One row of an array: `length` consecutive values (null when length is 0).
struct RefArrayRow {
    int32_t length;
    int32_t capacity;  ///< values the block holds; 0 when not known
    RValue* values;
};

/// The reference-counted array record (a cleared memory-manager block).
struct RefArray {
    int32_t refCount;
    RefArrayRow* rows;
    /// Value that owns the record for copy-on-write; null once it let go.
    /// Compared by identity only, never dereferenced.
    RValue* owner;
    int32_t visitMark;  // 0 when new; the text form keeps its own visit set
    int32_t rowCount;
};

/// Element index: row * 32000 + column; the marker addresses the whole value.
constexpr int32_t ARRAY_INDEX_STRIDE = 32000;
constexpr int32_t ARRAY_NO_INDEX = INT32_MIN;

/// Kind of a value without its data-structure marks.
inline uint32_t RValue_Kind(const RValue& v) { return v.kind & KIND_MASK; }
/// True for kinds 0 to 3, the only ones that may hold something to release.
inline bool RValue_NeedsFree(const RValue& v) { return (v.kind & 0x00FFFFFCu) == 0; }

// Small constructors, mostly for engine code and tests.
inline RValue RValue_Real(double d) { RValue v; v.v64 = 0; v.val = d; v.flags = 0; v.kind = VALUE_REAL; return v; }
inline RValue RValue_Int32(int32_t i) { RValue v; v.v64 = 0; v.v32 = i; v.flags = 0; v.kind = VALUE_INT32; return v; }
inline RValue RValue_Int64(int64_t i) { RValue v; v.v64 = i; v.flags = 0; v.kind = VALUE_INT64; return v; }
inline RValue RValue_Bool(bool b) { RValue v; v.v64 = 0; v.val = b ? 1.0 : 0.0; v.flags = 0; v.kind = VALUE_BOOL; return v; }
inline RValue RValue_Undefined() { RValue v; v.v64 = 0; v.flags = 0; v.kind = VALUE_UNDEFINED; return v; }
inline RValue RValue_Unset() { RValue v; v.v64 = 0; v.flags = 0; v.kind = VALUE_UNSET; return v; }
inline RValue RValue_Ptr(void* p) { RValue v; v.v64 = 0; v.ptr = p; v.flags = 0; v.kind = VALUE_PTR; return v; }
/// A pointer value that owns its object (deleted when the value is released).
inline RValue RValue_OwnedPtr(IValueOwned* p) { RValue v = RValue_Ptr(p); v.flags = RVALUE_FLAG_OWNED; return v; }
/// A string value holding `record` as it is: no reference is added (the value
/// takes over the caller's, or borrows it for a comparison).
inline RValue RValue_StringRecord(RefString* record)
{
    RValue v;
    v.v64 = 0;
    v.pRefString = record;
    v.flags = 0;
    v.kind = VALUE_STRING;
    return v;
}

// ---- Value life cycle -------------------------------------------------------
/// Copies kind, flags and payload; strings and arrays gain a reference. The
/// destination's old contents are not released: callers release first.
void RValue_Copy(RValue* dst, const RValue* src);
/// Releases strings, arrays and owned pointers; leaves kind and flags alone.
void RValue_Free(RValue* v);
/// Releases, then resets the value to undefined.
inline void RValue_Clear(RValue* v) { if (RValue_NeedsFree(*v)) RValue_Free(v); *v = RValue_Undefined(); }

/// Drops a reference of a possibly null record; always returns null so callers
/// can write the result back into the payload.
RefString* RefString_Free(RefString* s);
/// Adds a reference (null-safe).
void RefString_Retain(RefString* s);
/// Drops a reference; at zero frees text and record.
void RefString_Release(RefString* s);
/// A new record holding a copy of `text` (refCount 1), or null when the
/// record cannot be allocated.
RefString* RefString_Create(const char* text);
/// A new record (refCount 1) holding the first text followed by the second,
/// from their lengths: one text block, each byte copied once.
RefString* RefString_Concat(const char* a, int32_t lengthA, const char* b, int32_t lengthB);
/// A new record (refCount 1) that takes over a memory-manager block of
/// `capacity` bytes holding `length` bytes of text and a terminator; null
/// (the block still the caller's) when the record cannot be allocated.
RefString* RefString_Adopt(char* block, int32_t length, int32_t capacity);
/// Appends `length` bytes of text to a record only its caller holds
/// (refCount 1); the block grows geometrically, so repeated appends copy
/// each byte a constant number of times on average.
void RefString_Append(RefString* s, const char* text, int32_t length);

/// Makes the value a new empty object from the object pool (previous contents
/// are not released). Needs the object-pool hook; without it the value
/// becomes a null object.
void RValue_NewObject(RValue* v);

// ---- Strings in values ------------------------------------------------------
const char* RValue_GetString(const RValue* v);
void RValue_SetString(RValue* v, const char* text);
void RValue_InitString(RValue* v, const char* text);
void RValue_SetStringRecord(RValue* v, const RefString* record);
/// Convenience for engine code and tests: a new string value.
RValue RValue_String(const char* text);

// ---- Text and memory --------------------------------------------------------
/// New memory-manager copy of a text; null for null.
char* VM_StrDup(const char* text);
size_t VM_StrnLen(const char* text, size_t max);
void VM_Free(void* block);
void Code_Free(void* block);
void* Code_Alloc(int32_t size);
void* Code_Realloc(void* block, int32_t size);

// ---- Conversions to machine numbers ------------------------------------------
double RValue_ToReal(const RValue* v);
int32_t RValue_ToInt32(const RValue* v);
int64_t RValue_ToInt64(const RValue* v);
int64_t RValue_ToPtr(const RValue* v);
bool RValue_ToBool(const RValue* v);

// ---- Equality and hashing ---------------------------------------------------
/// Tolerance of real comparisons; math_set_epsilon changes it.
extern double g_MathEpsilon;
bool RValue_Equal(const RValue* a, const RValue* b);
int32_t RValue_Hash(const RValue* v);

// ---- Arrays ------------------------------------------------------------------
/// Array-error record: the last failing element access.
struct ArrayErrorRecord {
    int32_t row;
    int32_t column;
    int32_t rowCount;   // the array's rowCount, or 0
    int32_t rowLength;  // the row's length, or -1 when the row is out of range
    bool recorded;
};
extern ArrayErrorRecord g_ArrayError;

/// New cleared record with refCount 1 and the given owner.
RefArray* RefArray_Create(RValue* owner);
/// A private copy (refCount 1) whose elements share strings and arrays.
RefArray* RefArray_Copy(const RefArray* record, RValue* newOwner);
/// Drops the value's reference to its array record (kind-2 release).
void RefArray_Release(RValue* v);
/// Reads an element (or the whole value with ARRAY_NO_INDEX) into dst.
bool RValue_ArrayGet(RValue* dst, RValue* src, int32_t index);
/// Writes one element of the value's record in place, growing it as needed.
void RValue_ArraySet(RValue* array, const RValue* src, int32_t index);
/// Assignment of every variable write, with the copy-on-write rule.
void RValue_Set(RValue* slot, const RValue* src, int32_t index);
/// Address of an element for writing (converting and growing as RValue_Set);
/// null for a negative row or column.
RValue* RValue_ArrayElementRef(RValue* slot, int32_t index);
/// Read-only address of an in-range element, or null.
inline const RValue* Array_GetElementPtr(const RValue* v, int32_t index)
{
    if ((v->kind & KIND_MASK) != VALUE_ARRAY || v->pRefArray == nullptr || index < 0)
        return nullptr;
    const RefArray* record = v->pRefArray;
    int32_t row = index / ARRAY_INDEX_STRIDE, column = index % ARRAY_INDEX_STRIDE;
    if (row >= record->rowCount || column >= record->rows[row].length)
        return nullptr;
    return &record->rows[row].values[column];
}
/// Stores a value that holds no reference at `index` of a record the caller
/// may write into, when that needs neither a release nor a bigger block: over
/// an element holding no reference, or as the next element of a row with
/// room left. False, with nothing changed, otherwise (RValue_ArraySet then
/// does the write).
inline bool RefArray_StorePlain(RefArray* record, int32_t index, const RValue& v)
{
    if (index < 0)
        return false;
    int32_t row = index / ARRAY_INDEX_STRIDE, column = index % ARRAY_INDEX_STRIDE;
    if (row >= record->rowCount)
        return false;
    RefArrayRow& r = record->rows[row];
    if (column < r.length) {
        if ((r.values[column].kind & KIND_MASK) - 1u < 3u)
            return false;
    } else if (column != r.length || column >= r.capacity) {
        return false;
    } else {
        r.length = column + 1;
    }
    r.values[column] = v;
    return true;
}
/// Like RValue_Copy, but an array gets its own record.
void RValue_CopyDeep(RValue* dst, const RValue* src);

// ---- Hooks into higher layers --------------------------------------------------
/// Installed by the script and JavaScript layers; the null row makes a
/// plain object value and gives objects no text.
struct ValueHooks {
    static constexpr const char* kName = "values";
    /// Makes `out` a new empty object of the pool (kind 6).
    void (*newObject)(RValue* out) = [](RValue* out) {
        out->v64 = 0;
        out->flags = 0;
        out->kind = VALUE_OBJECT;
    };
    /// Calls the object's callable "toString" property; true with a string
    /// value in `out` when it returned one (out then holds a reference).
    bool (*objectToString)(QVObjectBase* object, RValue* out) = [](QVObjectBase*, RValue*) { return false; };
};
extern ValueHooks g_ValueHooks;
