// The typed argument getters of the built-in functions with their exact
// error texts, and the string-to-number conversion they fall back on.
#include "script/builtin_args.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "core/error_hook.h"
#include "script/builtin_variables.h"
#include "script/error_report.h"
#include "script/vm_ops_common.h"

// A value as a number in the standard language: reals, texts read as
// numbers, null 0, anything else NaN (a mode with other rules installs its own).
int Args_PlainToNumber(RValue* out, const RValue* value)
{
    double d;
    switch (RValue_Kind(*value)) {
    case VALUE_REAL:
    case VALUE_BOOL: d = value->val; break;
    // A string value without a string object passes null text on, which parses as 0 and not as
    // NaN.
    case VALUE_STRING: d = Args_ParseNumberText(value->pRefString != nullptr ? value->pRefString->text : nullptr); break;
    case VALUE_INT32: d = value->v32; break;
    // Integers beyond 2^53 in size may lose their low bits here.
    case VALUE_INT64: d = static_cast<double>(value->v64); break;
    case VALUE_NULL: d = 0.0; break;
    default: d = std::numeric_limits<double>::quiet_NaN(); break;
    }
    *out = RValue_Real(d);
    // ConvertedNumber takes any result other than 0 as a failed conversion.
    return 0;
}

// Args_ToNumber calls through this table, so replacing toNumber also changes how the integer and
// real getters below read strings and objects.
ArgsHooks g_ArgsHooks;

namespace {

bool IsRealKind(uint32_t kind) { return kind == VALUE_REAL || kind == VALUE_BOOL; }

int64_t TruncInt64(double d)
{
    // The negated test also catches NaN, for which both comparisons are false. The upper bound is
    // excluded because 2^63 does not fit and casting it would be undefined. Whatever is out of
    // range gives the minimum: 1e19 becomes -9223372036854775808.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Number of a string or object argument; NaN and infinities become 0 as they
// do for a real argument.
double ConvertedNumber(const RValue& v)
{
    // A failed conversion, a result that is not a real, and a NaN from unreadable text all end as
    // 0, so the getters cannot tell "abc" from "0".
    RValue out = RValue_Real(0.0);
    if (Args_ToNumber(&out, &v) != 0)
        return 0.0;
    // The conversion always yields a real, so there is nothing to release.
    double d = RValue_Kind(out) == VALUE_REAL || RValue_Kind(out) == VALUE_BOOL ? out.val : 0.0;
    return Args_IsNonFinite(d) ? 0.0 : d;
}

bool IsStringOrObject(uint32_t kind) { return kind == VALUE_STRING || kind == VALUE_OBJECT; }

}  // namespace

// Unlike the QVGet getters, this neither reports an error nor parses text: a string "5" gives 0.
double Args_LooseReal(const RValue& v)
{
    switch (RValue_Kind(v)) {
    case VALUE_REAL:
    case VALUE_BOOL: return v.val;
    case VALUE_INT32: return v.v32;
    case VALUE_INT64: return static_cast<double>(v.v64);
    default: return 0.0;
    }
}

// Under the default rounding mode nearbyint takes halves to the even neighbour, so 2.5 gives 2 and
// 3.5 gives 4.
int32_t Args_RoundToInt32(double d) { return Args_TruncToInt32(std::nearbyint(d)); }

int32_t Args_TruncToInt32(double d) { return VM_TruncToInt32(d); }

int32_t ArgReader::LooseCastInt(int i) const { return BuiltinVar_TruncInt(LooseReal(i)); }

bool Args_IsNonFinite(double d)
{
    // Infinities and NaNs are exactly the doubles whose exponent bits are all set. The mask leaves
    // out the sign and the mantissa, so both infinities and every NaN match.
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof(bits));
    return (bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull;
}

// Null or blank text is 0, while text that is not a number from end to end is NaN: " 12.5e1 "
// gives 125, but "12abc" gives NaN.
double Args_ParseNumberText(const char* text)
{
    if (text == nullptr)
        return 0.0;
    const char* p = text;
    while (IsBlank(*p))
        ++p;
    const char* end = p + std::strlen(p);
    while (end > p && IsBlank(end[-1]))
        --end;
    if (p == end)
        return 0.0;
    // The copy ends where the trailing blanks began, so the checks below can use the terminator as
    // the end of the number.
    std::string body(p, end);
    const char* s = body.c_str();
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // Hexadecimal integers carry no sign.
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        if (s[2] == '\0')
            return nan;
        // Summing in a double keeps long digit strings from wrapping, though results beyond 53
        // bits may be rounded. For "0x1F" the value goes from 1 to 1 * 16 + 15 = 31.
        double value = 0.0;
        for (const char* q = s + 2; *q != '\0'; ++q) {
            int digit;
            if (*q >= '0' && *q <= '9') digit = *q - '0';
            else if (*q >= 'a' && *q <= 'f') digit = *q - 'a' + 10;
            else if (*q >= 'A' && *q <= 'F') digit = *q - 'A' + 10;
            else return nan;
            value = value * 16.0 + digit;
        }
        return value;
    }

    // A signed hexadecimal text such as "-0x10" also arrives here; the digit scan stops at the 'x'
    // and the final check makes it NaN.
    size_t i = 0;
    bool negative = false;
    if (s[i] == '+' || s[i] == '-') {
        negative = s[i] == '-';
        ++i;
    }
    // Only this exact spelling counts, with or without a sign; "infinity" falls through and
    // becomes NaN.
    if (std::strcmp(s + i, "Infinity") == 0)
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();

    // Check the literal's shape before handing it to strtod, which would
    // also take "inf", "nan" and hexadecimal fractions.
    size_t intDigits = 0, fracDigits = 0;
    while (s[i] >= '0' && s[i] <= '9') { ++i; ++intDigits; }
    if (s[i] == '.') {
        ++i;
        while (s[i] >= '0' && s[i] <= '9') { ++i; ++fracDigits; }
    }
    // One digit on either side of the point is enough: ".5" and "5." pass, while "." or a lone
    // sign does not.
    if (intDigits + fracDigits == 0)
        return nan;
    if (s[i] == 'e' || s[i] == 'E') {
        ++i;
        if (s[i] == '+' || s[i] == '-')
            ++i;
        size_t expDigits = 0;
        while (s[i] >= '0' && s[i] <= '9') { ++i; ++expDigits; }
        // strtod alone would read "1e" as 1 and ignore the rest.
        if (expDigits == 0)
            return nan;
    }
    if (s[i] != '\0')
        return nan;
    // A well-formed literal can still overflow: "1e999" gives infinity, which ConvertedNumber then
    // turns into 0.
    return std::strtod(s, nullptr);
}

// `kinds` holds one letter per expected argument: 's' asks for a string, any other letter for a
// number. The count is checked first, so the loop reads only arguments that were passed, and only
// the first mismatch is reported.
bool ArgReader::Exactly(const char* kinds) const
{
    const int want = static_cast<int>(std::strlen(kinds));
    if (m_argc != want) {
        Error_Report("Illegal argument count", false);
        return false;
    }
    for (int i = 0; i < want; ++i) {
        const bool ok = kinds[i] == 's' ? RValue_GetString(V(i)) != nullptr : IsNumber(i);
        if (!ok) {
            Error_Report("Illegal argument type", false);
            return false;
        }
    }
    return true;
}

int Args_ToNumber(RValue* out, const RValue* value) { return g_ArgsHooks.toNumber(out, value); }

namespace builtin_rules {

// The threshold depends on the kind: a real must exceed 0.5, so 0.5 and -1.0 are false, an integer
// must be positive, and a bool only has to differ from 0. Strings are not converted but reported
// as errors.
bool QVGetBool(const RValue* args, int index)
{
    const RValue& v = args[index];
    switch (RValue_Kind(v)) {
    case VALUE_REAL: return v.val > 0.5;
    case VALUE_BOOL: return v.val != 0.0;
    case VALUE_INT32: return v.v32 > 0;
    case VALUE_INT64: return v.v64 > 0;
    default: break;
    }
    // The index counts from 0, the message from 1.
    VM_BuiltinError("%s argument %d incorrect type (%d) expecting a Number (QVGB)", g_VMState.builtinName, index + 1,
                    static_cast<int>(RValue_Kind(v)));
    return false;
}

int32_t QVGetInt32(const RValue* args, int index)
{
    const RValue& v = args[index];
    uint32_t kind = RValue_Kind(v);
    if (IsRealKind(kind))
        return Args_IsNonFinite(v.val) ? 0 : BuiltinVar_TruncInt(v.val);
    if (IsStringOrObject(kind))
        return BuiltinVar_TruncInt(ConvertedNumber(v));
    if (kind == VALUE_INT32)
        return v.v32;
    // A 64-bit integer keeps its low 32 bits instead of being clamped: 4294967297 becomes 1.
    if (kind == VALUE_INT64)
        return static_cast<int32_t>(static_cast<uint32_t>(v.v64));
    VM_BuiltinError("%s argument %d incorrect type (%d) expecting a Number (QVGI32)", g_VMState.builtinName, index + 1,
                    static_cast<int>(kind));
    return 0;
}

uint32_t QVGetUint32(const RValue* args, int index)
{
    const RValue& v = args[index];
    uint32_t kind = RValue_Kind(v);
    // The detour through int64 makes negative reals wrap, where a direct cast to unsigned would be
    // undefined: -1.0 becomes 4294967295. A finite real outside the int64 range becomes the int64
    // minimum, whose low 32 bits are 0.
    if (IsRealKind(kind))
        return Args_IsNonFinite(v.val) ? 0u : static_cast<uint32_t>(static_cast<uint64_t>(TruncInt64(v.val)));
    if (IsStringOrObject(kind))
        return static_cast<uint32_t>(static_cast<uint64_t>(TruncInt64(ConvertedNumber(v))));
    if (kind == VALUE_INT32)
        return static_cast<uint32_t>(v.v32);
    if (kind == VALUE_INT64)
        return static_cast<uint32_t>(v.v64);
    VM_BuiltinError("%s argument %d incorrect type (%d) expecting a Number (QVGU32)", g_VMState.builtinName, index + 1,
                    static_cast<int>(kind));
    return 0;
}

int64_t QVGetInt64(const RValue* args, int index)
{
    const RValue& v = args[index];
    uint32_t kind = RValue_Kind(v);
    // NaN and infinities are sorted out first because TruncInt64 would turn them into the int64
    // minimum and not 0.
    if (IsRealKind(kind))
        return Args_IsNonFinite(v.val) ? 0 : TruncInt64(v.val);
    if (IsStringOrObject(kind))
        return TruncInt64(ConvertedNumber(v));
    if (kind == VALUE_INT32)
        return v.v32;
    if (kind == VALUE_INT64)
        return v.v64;
    VM_BuiltinError("%s argument %d incorrect type expecting a Number", g_VMState.builtinName, index + 1);
    return 0;
}

double QVGetReal(const RValue* args, int index)
{
    const RValue& v = args[index];
    uint32_t kind = RValue_Kind(v);
    if (IsRealKind(kind))
        return Args_IsNonFinite(v.val) ? 0.0 : v.val;
    if (IsStringOrObject(kind))
        return ConvertedNumber(v);
    if (kind == VALUE_INT32)
        return v.v32;
    if (kind == VALUE_INT64)
        return static_cast<double>(v.v64);
    VM_BuiltinError("%s argument %d incorrect type (%d) expecting a Number (QVGR)", g_VMState.builtinName, index + 1,
                    static_cast<int>(kind));
    return 0.0;
}

// Strings and objects are errors here, although QVGetReal converts them.
float QVGetFloat(const RValue* args, int index)
{
    const RValue& v = args[index];
    uint32_t kind = RValue_Kind(v);
    if (IsRealKind(kind))
        return Args_IsNonFinite(v.val) ? 0.0f : static_cast<float>(v.val);
    if (kind == VALUE_INT32)
        return static_cast<float>(v.v32);
    if (kind == VALUE_INT64)
        return static_cast<float>(v.v64);
    VM_BuiltinError("%s argument %d incorrect type (%d) expecting a Number (QVGF)", g_VMState.builtinName, index + 1,
                    static_cast<int>(kind));
    return 0.0f;
}

// Numbers are refused, even 0. A stored null pointer and a wrong type both return null, so only
// the reported error tells them apart.
void* QVGetPtr(const RValue* args, int index)
{
    const RValue& v = args[index];
    if (RValue_Kind(v) == VALUE_PTR)
        return v.ptr;
    VM_BuiltinError("%s argument %d incorrect type expecting a Pointer", g_VMState.builtinName, index + 1);
    return nullptr;
}

// The error result is -1, which a numeric argument can also produce, so the result alone does not
// prove a failure.
intptr_t QVGetPtrOrInt(const RValue* args, int index)
{
    const RValue& v = args[index];
    switch (RValue_Kind(v)) {
    case VALUE_REAL:
    case VALUE_BOOL: return BuiltinVar_TruncInt(v.val);
    case VALUE_PTR: return reinterpret_cast<intptr_t>(v.ptr);
    case VALUE_INT32: return v.v32;
    case VALUE_INT64: return static_cast<intptr_t>(v.v64);
    default: break;
    }
    VM_BuiltinError("%s argument %d incorrect type (%d) expecting a Number or Pointer", g_VMState.builtinName, index + 1,
                    static_cast<int>(RValue_Kind(v)));
    return -1;
}

// An object gives null without an error, other kinds that are not strings give null with one, and
// a string without a string object is null too, so callers have to handle null. The text is not
// copied: it belongs to the argument's string and must not be freed or kept beyond it.
const char* QVGetString(const RValue* args, int index)
{
    const RValue& v = args[index];
    uint32_t kind = RValue_Kind(v);
    if (kind == VALUE_STRING)
        return v.pRefString != nullptr ? v.pRefString->text : nullptr;
    if (kind == VALUE_OBJECT)
        return nullptr;
    VM_BuiltinError("%s argument %d incorrect type (%d) expecting a String (QVGS)", g_VMState.builtinName, index + 1,
                    static_cast<int>(kind));
    return nullptr;
}

}  // namespace builtin_rules
