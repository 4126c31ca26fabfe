// Life cycle, strings, conversions, equality and hashing of script values.
#include "core/rvalue.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/alloc_log.h"
#include "core/checksum.h"
#include "core/error_hook.h"
#include "core/memory_manager.h"
#include "core/vm_state.h"

// Gives script values their reference counting, text storage, conversions, equality and hashes. A
// value holds a kind, flags and a payload; strings and arrays point to counted records, so copying
// a value adds a reference and freeing it drops one, with the last drop releasing the memory. Text
// records are built here on blocks from the memory manager and can grow in place. Conversions and
// comparisons switch on the masked kind, and unsupported kinds in a conversion are reported
// through the builtin error hook. Copying does not release what the destination held, so callers
// free or clear a used destination first.
double g_MathEpsilon = 0.00001;
ValueHooks g_ValueHooks;

// Pointers held in a value: the hash, equality and conversions look at the
// low 32 bits only, so values saved as 32-bit numbers still compare equal.
static inline uint32_t LowWord(const RValue* v) { return static_cast<uint32_t>(v->v64); }

// ---- Value life cycle -------------------------------------------------------

void RValue_Copy(RValue* dst, const RValue* src)
{
    dst->kind = src->kind;
    dst->flags = src->flags;
    switch (src->kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_INT64:
    case VALUE_BOOL:
        dst->v64 = src->v64;
        break;
    case VALUE_STRING:
        dst->pRefString = src->pRefString;
        // Both values now share one record, so text appended through either is seen by both.
        RefString_Retain(dst->pRefString);
        break;
    case VALUE_ARRAY:
        dst->pRefArray = src->pRefArray;
        if (dst->pRefArray != nullptr) {
            dst->pRefArray->refCount++;
            // An ownerless record takes this destination as its owner. If dst is a temporary, the
            // caller must move or clear the owner afterwards, as RValue_ArrayGet and RValue_Set
            // do, or it would point at a dead stack slot.
            if (dst->pRefArray->owner == nullptr)
                dst->pRefArray->owner = dst;
        }
        break;
    case VALUE_PTR:
    case VALUE_OBJECT:
    case VALUE_INT32:
    case VALUE_ITERATOR:
        // Pointers are widened to 64 bits; int32 keeps its upper half too.
        dst->v64 = src->v64;
        break;
    default:
        // No payload of their own; copying it keeps values deterministic.
        dst->v64 = src->v64;
        break;
    }
}

void RValue_Free(RValue* v)
{
    switch (v->kind & KIND_MASK) {
    case VALUE_STRING:
        // The field becomes null even if other values still hold the record, so freeing this value
        // twice does not drop a second reference.
        v->pRefString = RefString_Free(v->pRefString);
        break;
    case VALUE_ARRAY:
        // The release needs the value's own address to tell whether it was the owner. It clears
        // the pointer only when the last reference goes, so the caller must overwrite v before it
        // can be freed again.
        RefArray_Release(v);
        break;
    case VALUE_PTR:
        if ((v->flags & RVALUE_FLAG_OWNED) != 0 && v->ptr != nullptr) {
            delete static_cast<IValueOwned*>(v->ptr);
            v->ptr = nullptr;
        }
        break;
    default:
        break;
    }
}

void RefString_Retain(RefString* s)
{
    if (s != nullptr)
        s->refCount++;
}

void RefString_Release(RefString* s)
{
    // s must not be null here; RefString_Free is the variant that accepts null. The text goes
    // before the record because the record holds the only pointer to it.
    if (--s->refCount > 0)
        return;
    MemoryManager_Free(s->text);
    s->text = nullptr;
    s->length = 0;
    MemoryManager_Free(s);
}

RefString* RefString_Free(RefString* s)
{
    if (s != nullptr)
        RefString_Release(s);
    // The null result lets a caller drop its reference and clear its field in one assignment.
    return nullptr;
}

RefString* RefString_Create(const char* text)
{
    auto* record = static_cast<RefString*>(MemoryManager_Alloc(sizeof(RefString), __FILE__, __LINE__, true));
    if (record == nullptr)
        return nullptr;
    record->text = VM_StrDup(text);
    record->refCount = 1;
    // Null text gives a record with null text and length 0, which differs from a record holding
    // "". The capacity is not set here; RefString_Append reads a capacity of 0 as a block of
    // exactly length + 1 bytes.
    record->length = text != nullptr ? static_cast<int32_t>(std::strlen(text)) : 0;
    return record;
}

// Block size for a text of `length` bytes; ends the process when it cannot
// be a block size.
static int32_t TextBlockBytes(int64_t length)
{
    // The terminator needs one more byte, so the longest accepted text is 2147483646 bytes,
    // filling a block of 2147483647.
    if (length >= static_cast<int64_t>(INT32_MAX))
        MemoryManager_OutOfMemory(length + 1);
    return static_cast<int32_t>(length + 1);
}

RefString* RefString_Concat(const char* a, int32_t lengthA, const char* b, int32_t lengthB)
{
    // The sum is taken in 64 bits so that two long texts cannot wrap. "ab" and "cde" give 6 bytes:
    // the parts go to offsets 0 and 2, the terminator to 5, and the record gets length 5 and
    // capacity 6.
    int32_t bytes = TextBlockBytes(static_cast<int64_t>(lengthA) + lengthB);
    auto* record = static_cast<RefString*>(MemoryManager_Alloc(sizeof(RefString), __FILE__, __LINE__, true));
    if (record == nullptr)
        return nullptr;
    MemoryManager_PushContext("string copy");
    auto* text = static_cast<char*>(MemoryManager_Alloc(bytes, __FILE__, __LINE__, false));
    MemoryManager_PopContext();
    // A part of length 0 is skipped, so its pointer may be null.
    if (lengthA > 0)
        std::memcpy(text, a, static_cast<size_t>(lengthA));
    if (lengthB > 0)
        std::memcpy(text + lengthA, b, static_cast<size_t>(lengthB));
    text[bytes - 1] = '\0';
    record->text = text;
    record->refCount = 1;
    record->length = bytes - 1;
    record->capacity = bytes;
    return record;
}

RefString* RefString_Adopt(char* block, int32_t length, int32_t capacity)
{
    auto* record = static_cast<RefString*>(MemoryManager_Alloc(sizeof(RefString), __FILE__, __LINE__, true));
    if (record == nullptr)
        return nullptr;
    // The block is taken over, not copied, and RefString_Release later hands it to
    // MemoryManager_Free, so it must come from the memory manager. If the record cannot be made,
    // the block still belongs to the caller.
    record->text = block;
    record->refCount = 1;
    record->length = length;
    record->capacity = capacity;
    return record;
}

void RefString_Append(RefString* s, const char* text, int32_t length)
{
    if (length <= 0)
        return;
    int32_t need = TextBlockBytes(static_cast<int64_t>(s->length) + length);
    // A record with no text has no room at all; one with capacity 0 is taken to fit its text
    // exactly.
    int32_t capacity = s->text == nullptr ? 0 : s->capacity > 0 ? s->capacity : s->length + 1;
    // Doubling keeps repeated appends cheap. Adding 3 bytes to "hello" with capacity 0 needs 9
    // bytes; the assumed capacity 6 doubles to 12 and is raised to 16, so the text can reach 15
    // bytes before the next move.
    if (need > capacity) {
        int64_t grown = 2 * static_cast<int64_t>(capacity);
        if (grown < need)
            grown = need;
        if (grown < 16)
            grown = 16;
        // Past half the 32-bit range doubling no longer fits a block size, so only the needed
        // bytes are requested.
        if (grown > INT32_MAX)
            grown = need;
        // Text taken from the record itself moves with the block.
        bool inside = s->text != nullptr && text >= s->text && text < s->text + capacity;
        // The offset must be taken before the reallocation, because afterwards the old address may
        // no longer be valid.
        ptrdiff_t offset = inside ? text - s->text : 0;
        MemoryManager_PushContext("string copy");
        s->text = static_cast<char*>(MemoryManager_Realloc(s->text, static_cast<int32_t>(grown), __FILE__, __LINE__));
        MemoryManager_PopContext();
        s->capacity = static_cast<int32_t>(grown);
        if (inside)
            text = s->text + offset;
    }
    // This overwrites the old terminator, so the new one is written last. Source bytes from the
    // record's existing text end before the destination starts, so the two ranges do not overlap.
    std::memcpy(s->text + s->length, text, static_cast<size_t>(length));
    s->length += length;
    s->text[s->length] = '\0';
}

void RValue_NewObject(RValue* v)
{
    // The hook is called without a check, so newObject must be set before the first object is
    // made.
    g_ValueHooks.newObject(v);
}

// ---- Strings in values ------------------------------------------------------

const char* RValue_GetString(const RValue* v)
{
    // The returned pointer is borrowed: it lasts only until the record is released or an append
    // moves its block.
    if ((v->kind & KIND_MASK) == VALUE_STRING && v->pRefString != nullptr)
        return v->pRefString->text;
    return nullptr;
}

void RValue_InitString(RValue* v, const char* text)
{
    // Whatever v held is overwritten without being released, so this is for fresh values;
    // RValue_SetString is for values already in use.
    v->v64 = 0;
    v->pRefString = RefString_Create(text);
    v->flags = 0;
    v->kind = VALUE_STRING;
}

void RValue_SetString(RValue* v, const char* text)
{
    // The text may live inside the value's own record: copy it first.
    RefString* fresh = RefString_Create(text);
    RValue_Clear(v);
    v->pRefString = fresh;
    v->kind = VALUE_STRING;
}

void RValue_SetStringRecord(RValue* v, const RefString* record)
{
    // The text is duplicated rather than the record shared, so later appends to one do not show in
    // the other. The copy is made before the clear because record may be the one v holds.
    RefString* fresh = RefString_Create(record != nullptr ? record->text : nullptr);
    RValue_Clear(v);
    v->pRefString = fresh;
    v->kind = VALUE_STRING;
}

RValue RValue_String(const char* text)
{
    RValue v;
    RValue_InitString(&v, text);
    // The caller receives the record's single reference and must free it.
    return v;
}

// ---- Text and memory --------------------------------------------------------

char* VM_StrDup(const char* text)
{
    // Null stays null instead of becoming an empty text. Any other result is a new block that the
    // caller must release, for example with VM_Free.
    if (text == nullptr)
        return nullptr;
    size_t length = std::strlen(text);
    if (length >= static_cast<size_t>(INT32_MAX))
        MemoryManager_OutOfMemory(static_cast<long long>(length) + 1);
    MemoryManager_PushContext("string copy");
    auto* copy = static_cast<char*>(MemoryManager_Alloc(static_cast<int32_t>(length + 1), __FILE__, __LINE__, false));
    MemoryManager_PopContext();
    std::memcpy(copy, text, length + 1);
    return copy;
}

size_t VM_StrnLen(const char* text, size_t max)
{
    // At most max bytes are examined, so text needs no terminator within them: "abc" gives 2 for a
    // max of 2, and 3 for a max of 10.
    const void* nul = std::memchr(text, 0, max);
    return nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - text) : max;
}

void VM_Free(void* block) { MemoryManager_Free(block); }
void Code_Free(void* block) { MemoryManager_Free(block); }
void* Code_Alloc(int32_t size) { return MemoryManager_Alloc(size, __FILE__, __LINE__, false); }
void* Code_Realloc(void* block, int32_t size) { return MemoryManager_Realloc(block, size, __FILE__, __LINE__); }

// ---- Conversions to machine numbers ------------------------------------------

static const char* BuiltinName()
{
    // The fallback keeps a null pointer from reaching the %s of the error messages.
    return g_VMState.builtinName != nullptr ? g_VMState.builtinName : "";
}

static void ReportIncorrectType()
{
    VM_BuiltinError("%s argument incorrect type", BuiltinName());
}

/// True when the double lies in the int64 range so a cast is defined.
static bool FitsInt64(double d) { return d >= -9223372036854775808.0 && d < 9223372036854775808.0; }

static double Int64ToRealChecked(int64_t i)
{
    double d = static_cast<double>(i);
    // The range test must come first: INT64_MAX rounds up to 2^63 as a double, and casting that
    // back is undefined. Within range the round trip finds lost digits: 9007199254740993 comes
    // back as 9007199254740992 and is reported.
    if (!FitsInt64(d) || static_cast<int64_t>(d) != i)
        VM_BuiltinError("%s conversion results in loss of data", BuiltinName());
    return d;
}

static const char* TextOf(const RValue* v)
{
    // Unlike RValue_GetString this does not check the kind, so the caller must already know that v
    // is a string.
    return v->pRefString != nullptr ? v->pRefString->text : nullptr;
}

/// strtoll that saturates at the 64-bit limits without reporting the overflow.
static int64_t ParseInteger(const char* text, int base)
{
    if (text == nullptr)
        return 0;
    errno = 0;
    // Parsing stops at the first character that does not fit, so "12abc" gives 12 in base 10, and
    // text without leading digits gives 0.
    return std::strtoll(text, nullptr, base);
}

double RValue_ToReal(const RValue* v)
{
    switch (v->kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return v->val;
    case VALUE_STRING: {
        const char* text = TextOf(v);
        return text != nullptr ? std::atof(text) : 0.0;
    }
    case VALUE_PTR:
        return Int64ToRealChecked(static_cast<int64_t>(reinterpret_cast<intptr_t>(v->ptr)));
    case VALUE_INT32:
        return v->v32;
    case VALUE_INT64:
        return Int64ToRealChecked(v->v64);
    default:
        ReportIncorrectType();
        return 0.0;
    }
}

int32_t RValue_ToInt32(const RValue* v)
{
    switch (v->kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL: {
        double d = v->val;
        // The cast drops the fraction, so the limits lie one whole step outside the int32 range on
        // the low side: -2147483648.9 still converts to -2147483648. NaN and anything beyond the
        // limits give INT32_MIN.
        if (std::isnan(d) || d <= -2147483649.0 || d >= 2147483648.0)
            return INT32_MIN;
        return static_cast<int32_t>(d);
    }
    case VALUE_STRING: {
        const char* text = TextOf(v);
        if (text == nullptr)
            return 0;
        // strtol on a 32-bit long: out-of-range text saturates.
        int64_t n = ParseInteger(text, 10);
        // Text saturates, so "5000000000" gives 2147483647.
        if (n > INT32_MAX) return INT32_MAX;
        if (n < INT32_MIN) return INT32_MIN;
        return static_cast<int32_t>(n);
    }
    case VALUE_PTR:
    case VALUE_INT32:
    case VALUE_INT64:
        // Integers and pointers keep their low 32 bits instead of saturating: 4294967301 gives 5.
        return static_cast<int32_t>(LowWord(v));
    default:
        ReportIncorrectType();
        return 0;
    }
}

/// The 64-bit conversions: decimal text for ToInt64, hexadecimal for ToPtr.
static int64_t ToWideInteger(const RValue* v, int textBase)
{
    switch (v->kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL: {
        double d = v->val;
        if (std::isnan(d) || !FitsInt64(d))
            return INT64_MIN;
        return static_cast<int64_t>(d);
    }
    case VALUE_STRING:
        return ParseInteger(TextOf(v), textBase);
    case VALUE_PTR:
    case VALUE_INT64:
        return v->v64;
    case VALUE_INT32:
        // Reads the 32-bit field and extends its sign; the upper half of the payload is not relied
        // on.
        return v->v32;
    default:
        ReportIncorrectType();
        return 0;
    }
}

int64_t RValue_ToInt64(const RValue* v)
{
    return ToWideInteger(v, 10);
}

int64_t RValue_ToPtr(const RValue* v)
{
    // Pointers are 64 bits wide here, so the full width is kept.
    return ToWideInteger(v, 16);
}

bool RValue_ToBool(const RValue* v)
{
    // Values go through the int32 conversion first, so 0.5 truncates to 0 and is false, and
    // negative numbers are false too.
    return RValue_ToInt32(v) > 0;
}

// ---- Equality and hashing ---------------------------------------------------

bool RValue_Equal(const RValue* a, const RValue* b)
{
    uint32_t kind = a->kind & KIND_MASK;
    // No conversion takes place between kinds: a real 1 and an int32 1 are unequal. Flags play no
    // part.
    if (kind != (b->kind & KIND_MASK))
        return false;
    switch (kind) {
    case VALUE_REAL:
        // The tolerance is absolute: with the initial epsilon 1.0 equals 1.000005 but not 1.0001.
        // NaN equals nothing, itself included.
        return std::fabs(a->val - b->val) <= g_MathEpsilon;
    case VALUE_STRING: {
        if (a->pRefString == b->pRefString)
            return true;
        if (a->pRefString == nullptr || b->pRefString == nullptr)
            return false;
        const char* ta = a->pRefString->text;
        const char* tb = b->pRefString->text;
        // Null text matches only null text, not "".
        if (ta == nullptr || tb == nullptr)
            return ta == tb;
        return std::strcmp(ta, tb) == 0;
    }
    case VALUE_ARRAY:
        if (a->pRefArray == b->pRefArray)
            return true;
        // Arrays compare by identity, not by elements: separate records match only when their row
        // pointers are the same, which includes two records that both have none.
        return a->pRefArray != nullptr && b->pRefArray != nullptr && a->pRefArray->rows == b->pRefArray->rows;
    case VALUE_PTR:
    case VALUE_OBJECT:
        return a->ptr == b->ptr;
    case VALUE_INT32:
        return a->v32 == b->v32;
    case VALUE_INT64:
        return a->v64 == b->v64;
    case VALUE_UNDEFINED:
        return true;
    default:
        return false;
    }
}

int32_t RValue_Hash(const RValue* v)
{
    switch (v->kind & KIND_MASK) {
    case VALUE_REAL: {
        double d = v->val;
        if (std::isnan(d) || d <= -2147483649.0 || d >= 2147483648.0)
            return INT32_MIN;
        return static_cast<int32_t>(d);
    }
    case VALUE_STRING:
        // Hashing the text rather than the record address gives equal strings in separate records
        // the same hash.
        return v->pRefString != nullptr ? static_cast<int32_t>(CRC32_String(v->pRefString->text)) : 0;
    case VALUE_ARRAY:
        // Uses the row pointer, as RValue_Equal does. Adding rows can move that block, so the hash
        // of an array may change as it grows.
        return v->pRefArray != nullptr ? static_cast<int32_t>(reinterpret_cast<uintptr_t>(v->pRefArray->rows)) : 0;
    case VALUE_INT32:
        return v->v32;
    case VALUE_UNDEFINED:
        return 0;
    default:
        return static_cast<int32_t>(LowWord(v));
    }
}
