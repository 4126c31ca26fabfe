// Operand reading shared by the value handlers (arithmetic, bitwise, shift):
// each typed stack item is read into a class (double, int32, int64, string,
// bool) with the handler's own error texts for values it cannot use.
#pragma once

#include <cmath>
#include <cstdint>

#include "script/error_report.h"
#include "script/opcodes.h"
#include "script/vm_exec.h"

enum VMOpClass : int32_t { OC_DOUBLE, OC_INT32, OC_INT64, OC_STRING, OC_BOOL, OC_NONE };

struct VMOperand {
    int32_t cls = OC_NONE;
    int32_t type = 0;      ///< item type
    double d = 0;
    int64_t l = 0;         ///< int32 sign-extended, int64, or bool item value
    RefString* s = nullptr;
    RValue raw{};          ///< the .v value (released after the operation)
    bool ownsRaw = false;
    RefString* ownedString = nullptr;  ///< a .s item's record (released after)
};

/// Error texts of one handler; index 0 the right operand, 1 the left.
/// A null string text means strings are accepted.
struct VMOpTexts {
    const char* stringItem[2];
    const char* stringValue[2];
    const char* array[2];
    const char* pointer[2];
    const char* undefinedValue[2];
    const char* malformed[2];
    const char* executionError;
};

/// Reads the item at p of the given type; reports the handler's texts for
/// unusable values (class OC_NONE). Returns the item's size.
int32_t VM_ReadOperand(const VMOpTexts& texts, int32_t side, int32_t type, uint8_t* p, VMExec* ctx, VMOperand* out);
/// Releases what an operand held.
void VM_ReleaseOperand(VMOperand* op);

/// Result of a two-operand operation.
struct VMOpResult {
    int32_t cls = OC_NONE;
    double d = 0;
    int64_t l = 0;  ///< int32 (low word) or int64 or bool
    RefString* s = nullptr;
};

/// Pops the two operands (sizes given) and pushes the result item that the
/// two item types call for; returns the new stack pointer.
uint8_t* VM_PushBinaryResult(uint8_t* sp, int32_t rightType, int32_t rightSize, int32_t leftType, int32_t leftSize,
                             const VMOpResult& result);

/// Runs the JavaScript form of a handler through the runtime's hook table;
/// without the runtime it is a runtime error.
uint8_t* VM_JSForm(int32_t op, uint32_t word, uint8_t* sp, VMExec* ctx);

// Truncations toward zero. Out-of-range values saturate and NaN gives 0, so a
// hostile operand never reaches undefined behaviour.
inline int64_t VM_TruncToInt64(double d)
{
    if (std::isnan(d))
        return 0;
    if (d >= 9223372036854775808.0)
        return INT64_MAX;
    if (d < -9223372036854775808.0)
        return INT64_MIN;
    return static_cast<int64_t>(d);
}
inline int32_t VM_TruncToInt32(double d)
{
    if (std::isnan(d))
        return 0;
    if (d >= 2147483648.0)
        return INT32_MAX;
    if (d <= -2147483649.0)
        return INT32_MIN;
    return static_cast<int32_t>(d);
}

// Wrapping integer arithmetic (two's complement, no traps).
inline int32_t VM_Wrap32(uint32_t v) { return static_cast<int32_t>(v); }
inline int64_t VM_Wrap64(uint64_t v) { return static_cast<int64_t>(v); }
/// Truncating quotient; INT_MIN / -1 wraps to INT_MIN. Divisor must not be 0.
inline int32_t VM_Div32(int32_t a, int32_t b) { return b == -1 ? VM_Wrap32(0u - static_cast<uint32_t>(a)) : a / b; }
inline int64_t VM_Div64(int64_t a, int64_t b) { return b == -1 ? VM_Wrap64(0u - static_cast<uint64_t>(a)) : a / b; }
/// Remainder with the sign of a; INT_MIN % -1 is 0. Divisor must not be 0.
inline int32_t VM_Rem32(int32_t a, int32_t b) { return b == -1 ? 0 : a % b; }
inline int64_t VM_Rem64(int64_t a, int64_t b) { return b == -1 ? 0 : a % b; }

/// Text of a record known to be non-null ("" when it has no text).
inline const char* VM_RecordTextOrEmpty(const RefString* s) { return s->text != nullptr ? s->text : ""; }
/// Text of a string record ("" for none).
inline const char* VM_RecordText(const RefString* s) { return s != nullptr && s->text != nullptr ? s->text : ""; }

/// Result of a typed comparison kind (1..6) for a difference left - right
/// against the epsilon e; NaN is false (every comparison below is false
/// for a NaN difference or epsilon, so it needs no test of its own).
inline int32_t VM_CompareDecide(int32_t kind, double d, double e)
{
    switch (kind) {
    case 1: return d < -e;
    case 2: return d <= e;
    case 3: return d >= -e && d <= e;
    case 4: return d < -e || d > e;
    case 5: return d >= -e;
    case 6: return d > e;
    default: return 0;
    }
}
