// Ds_CompareValues: how containers decide that two values match or which sorts first.
#include "core/ds/ds_compare.h"

#include <cmath>
#include <cstring>

// Gives containers one three-way comparison over values of mixed kinds: 0 for a match, otherwise
// -1 or 1. Ds_CompareValues picks a rule by the pair of kinds, and the helpers compare in single
// precision, as integers or as text. The tolerance comes in as a parameter and affects only the
// single-precision rule.
double g_DsPrecision = 1e-08;

void Ds_SetPrecision(double x) { g_DsPrecision = std::fabs(x); }

// Truncation toward zero; NaN and out-of-range numbers give the most negative value.
static int64_t TruncToInt64(double d)
{
    // Written as a negated range test so that NaN fails it too; casting such numbers would be
    // undefined.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
        return INT64_MIN;
    return static_cast<int64_t>(d);
}

static int32_t TruncToInt32(double d)
{
    // The lower bound is exclusive and one below INT32_MIN because -2147483648.5 still truncates
    // to a value that fits.
    if (!(d > -2147483649.0 && d < 2147483648.0))
        return INT32_MIN;
    return static_cast<int32_t>(d);
}

// Plain ordering: a wrapped difference would put INT_MIN above 1.
template <typename T>
static int32_t Sign(T a, T b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Both sides are rounded to float first, so 16777217 and 16777216 match even at precision 0. NaN
// gives 1 in either position and so matches nothing, itself included.
static int32_t CompareSingle(double a, double b, double precision)
{
    if (std::isnan(a) || std::isnan(b))
        return 1;
    float fa = static_cast<float>(a);
    float fb = static_cast<float>(b);
    float diff = static_cast<float>(static_cast<double>(fa) - static_cast<double>(fb));
    if (std::fabs(static_cast<double>(diff)) <= precision)
        return 0;
    return diff > 0 ? 1 : -1;
}

static int32_t CompareStrings(const RValue* a, const RValue* b)
{
    const char* ta = a->pRefString != nullptr ? a->pRefString->text : nullptr;
    const char* tb = b->pRefString != nullptr ? b->pRefString->text : nullptr;
    // A missing text matches nothing, not even another missing one, and gives 1 whichever side it
    // is on.
    if (ta == nullptr || tb == nullptr)
        return 1;
    int c = std::strcmp(ta, tb);  // strcmp compares as unsigned char
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int32_t Ds_CompareValues(const RValue* a, const RValue* b, double precision)
{
    uint32_t ka = RValue_Kind(*a);
    uint32_t kb = RValue_Kind(*b);
    bool realA = ka == VALUE_REAL || ka == VALUE_BOOL;
    bool realB = kb == VALUE_REAL || kb == VALUE_BOOL;

    if (realA && realB)
        return CompareSingle(a->val, b->val, precision);
    if (ka == VALUE_REAL && kb == VALUE_INT32)
        return CompareSingle(a->val, static_cast<float>(b->v32), precision);
    if (ka == VALUE_INT32 && kb == VALUE_REAL)
        return CompareSingle(static_cast<float>(a->v32), b->val, precision);
    // Against a 64-bit integer the real is truncated and no tolerance applies: 2.5 matches int64
    // 2, but compares above int32 2 through the rule before.
    if (realA && kb == VALUE_INT64)
        return Sign<int64_t>(TruncToInt64(a->val), b->v64);
    if (ka == VALUE_INT64 && realB)
        return Sign<int64_t>(a->v64, TruncToInt64(b->val));
    if (ka == VALUE_BOOL && kb == VALUE_INT32)
        return Sign<int32_t>(TruncToInt32(a->val), b->v32);
    if (ka == VALUE_INT32 && kb == VALUE_BOOL)
        return Sign<int32_t>(a->v32, TruncToInt32(b->val));
    if (ka == VALUE_INT32 && kb == VALUE_INT32)
        return Sign<int32_t>(a->v32, b->v32);
    if (ka == VALUE_INT32 && kb == VALUE_INT64)
        return Sign<int64_t>(a->v32, b->v64);
    if (ka == VALUE_INT64 && kb == VALUE_INT32)
        return Sign<int64_t>(a->v64, b->v32);
    if (ka == VALUE_INT64 && kb == VALUE_INT64)
        return Sign<int64_t>(a->v64, b->v64);
    if (ka == VALUE_STRING && kb == VALUE_STRING)
        return CompareStrings(a, b);
    if (ka == VALUE_PTR && kb == VALUE_PTR) {
        uintptr_t pa = reinterpret_cast<uintptr_t>(a->ptr);
        uintptr_t pb = reinterpret_cast<uintptr_t>(b->ptr);
        // Addresses order in reverse: the lower one gives 1.
        return pa == pb ? 0 : (pa < pb ? 1 : -1);
    }
    if (ka == VALUE_UNDEFINED && kb == VALUE_UNDEFINED)
        return 0;
    // Pairs without a rule never match. The result depends on the left kind alone, so a string and
    // an undefined value give 1 in both orders.
    return ka == VALUE_REAL ? -1 : 1;
}
