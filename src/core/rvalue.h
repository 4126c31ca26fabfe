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
    int32_t length;
};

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

// ---- Value life cycle -------------------------------------------------------
/// Copies kind, flags and payload; strings and arrays gain a reference. The
/// destination's old contents are not released: callers release first.
void RValue_Copy(RValue* dst, const RValue* src);
/// Releases strings, arrays and owned pointers; leaves kind and flags alone.
void RValue_Free(RValue* v);
/// Releases, then resets the value to undefined.
inline void RValue_Clear(RValue* v) { if (RValue_NeedsFree(*v)) RValue_Free(v); *v = RValue_Undefined(); }

RefString* RefString_Free(RefString* s);
void RefString_Retain(RefString* s);

// ---- Strings in values ------------------------------------------------------
const char* RValue_GetString(const RValue* v);
void RValue_SetString(RValue* v, const char* text);
void RValue_InitString(RValue* v, const char* text);
void RValue_SetStringRecord(RValue* v, const RefString* record);
/// Convenience for engine code and tests: a new string value.
RValue RValue_String(const char* text);

// ---- Text and memory --------------------------------------------------------
char* VM_StrDup(const char* text);
size_t VM_StrnLen(const char* text, size_t max);
void VM_Free(void* block);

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
