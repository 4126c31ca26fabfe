// Conversions. Double-to-integer steps are explicit (truncate, reduce modulo
// 2^32, then narrow), never a C++ cast of an out-of-range double.
#include "js/js_convert.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/console.h"
#include "core/error_hook.h"
#include "core/utf8.h"
#include "js/js_call.h"
#include "js/js_exception.h"
#include "js/js_number_text.h"
#include "js/js_wrappers.h"
#include "script/builtin_args.h"

namespace {

constexpr double kTwo32 = 4294967296.0;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// JS_DigitValue gives 16 or more for other letters and 99 for the rest, so 'f' yields 15 while 'g'
// and a space yield -1.
int HexDigit(char c)
{
    int v = JS_DigitValue(c);
    return v < 16 ? v : -1;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number at p: optional sign, digits with an optional fraction, an
// optional exponent. Returns the end, or null when no number can be read.
const char* ReadDecimal(const char* p, double* out)
{
    bool negative = false;
    // The sign is taken off here because from_chars does not accept a leading plus. It is put back
    // at the end, so "-0" gives negative zero.
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    const char* body = p;
    int digits = 0;
    while (IsDigit(*p))
        ++p, ++digits;
    if (*p == '.') {
        ++p;
        while (IsDigit(*p))
            ++p, ++digits;
    }
    // Digits on both sides of the point are counted together: ".5" and "5." pass, "." and "-" do
    // not.
    if (digits == 0)
        return nullptr;
    if (*p == 'e' || *p == 'E') {
        const char* e = p + 1;
        if (*e == '+' || *e == '-')
            ++e;
        // The exponent is consumed only if it has a digit. "1e" stops before the e with the value
        // 1, and JS_TextToNumber then turns the leftover into NaN.
        if (IsDigit(*e)) {
            while (IsDigit(*e))
                ++e;
            p = e;
        }
    }
    double value = 0;
    auto r = std::from_chars(body, p, value, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone: a negative exponent underflowed
        // to zero, anything else overflowed to infinity.
        const char* e = body;
        // Finds the exponent to tell the two cases apart: "1e-999" has a minus after its e and
        // becomes 0, while "1e999" becomes infinity.
        while (e < p && *e != 'e' && *e != 'E')
            ++e;
        value = e < p && e[1] == '-' ? 0.0 : HUGE_VAL;
    } else if (r.ec != std::errc() || r.ptr != p) {
        // A read that stops short of p is refused too, so the returned end and the value belong to
        // the same text.
        return nullptr;
    }
    *out = negative ? -value : value;
    return p;
}

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

}  // namespace

// 99 lies above the largest digit value, 35 for 'z', so a test against a base of up to 36 rejects
// other characters.
int JS_DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

// Unset values, arrays and other kinds not listed count as non-primitive; F_JS_ToPrimitive reports
// those that are not objects.
bool JS_IsPrimitive(const RValue& v)
{
    switch (RValue_Kind(v)) {
    case VALUE_REAL: case VALUE_STRING: case VALUE_UNDEFINED: case VALUE_INT32: case VALUE_INT64: case VALUE_NULL:
    case VALUE_BOOL: return true;
    default: return false;
    }
}

// The language's white space and line terminators: TAB, VT, FF, space,
// NBSP, BOM, the space separators, LF, CR, LS and PS. Other format,
// control, private-use and surrogate units are characters like any other.
bool JS_IsWhiteSpace(uint32_t c)
{
    switch (c) {
    case 9: case 10: case 11: case 12: case 13: case 32: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000: case 0xFEFF: return true;
    default: return c >= 0x2000 && c <= 0x200A;
    }
}

const char* JS_SkipWhiteSpace(const char* p)
{
    while (*p != '\0') {
        // Decoding moves its pointer past the character, so a copy is used. p advances once the
        // character is known to be white space, and the result points at the first character that
        // is not.
        const char* next = p;
        if (!JS_IsWhiteSpace(UTF8_DecodeFull(&next)))
            break;
        p = next;
    }
    return p;
}

// No script code runs here: an object is true without a call to valueOf. A string is judged by
// length alone, so "0" is true.
bool JS_ToBoolean(const RValue& v)
{
    switch (RValue_Kind(v)) {
    // Both zeros and NaN are false.
    case VALUE_REAL: return !(v.val == 0 || std::isnan(v.val));
    case VALUE_INT32: return v.v32 != 0;
    case VALUE_INT64: return v.v64 != 0;
    case VALUE_STRING: return RValue_GetString(&v) != nullptr && v.pRefString->length > 0;  // NUL bytes count
    case VALUE_OBJECT: return true;
    case VALUE_BOOL: return v.val != 0.0;
    case VALUE_UNDEFINED: case VALUE_NULL: return false;
    // Other kinds, unset included, report an error and then count as false.
    default:
        VM_BuiltinError("unhandled type (%d) for JS_ToBoolean", static_cast<int>(RValue_Kind(v)));
        return false;
    }
}

// The whole text must be one number, with white space allowed around it: " 12 " gives 12, "12px"
// gives NaN, and a null, empty or blank text gives 0.
double JS_TextToNumber(const char* text)
{
    if (text == nullptr)
        return 0.0;
    const char* p = JS_SkipWhiteSpace(text);
    if (*p == '\0')
        return 0.0;
    double value = kNaN;
    // Hexadecimal takes no sign: "-0x10" goes to the decimal branch, which stops after "-0", and
    // the remaining "x10" makes it NaN. A bare "0x" is NaN as well.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
        if (HexDigit(*p) < 0)
            return kNaN;
        value = 0.0;
        // Summing in a double means a long literal loses low digits instead of wrapping around.
        for (; HexDigit(*p) >= 0; ++p)
            value = value * 16 + HexDigit(*p);
    } else if (*p == 'I') {
        if (!StartsWith(p, "Infinity"))
            return kNaN;
        value = HUGE_VAL;
        p += 8;
    } else if ((*p == '-' || *p == '+') && StartsWith(p + 1, "Infinity")) {
        // Has to be tested before the decimal branch, which also starts at a sign but finds no
        // digits in "Infinity". The 9 skips the sign and eight letters.
        value = *p == '-' ? -HUGE_VAL : HUGE_VAL;
        p += 9;
    } else if (*p == '-' || *p == '+' || *p == '.' || IsDigit(*p)) {
        p = ReadDecimal(p, &value);
        if (p == nullptr)
            return kNaN;
    } else {
        return kNaN;
    }
    p = JS_SkipWhiteSpace(p);
    // Anything but white space after the number spoils it.
    return *p == '\0' ? value : kNaN;
}

// Turns a text that may hold NUL bytes into a C string usable as a name; JS_PropertyNameText is
// the inverse. The result points into the text's record or into buffer, so it lasts only while
// that one is alive and unchanged.
const char* JS_PropertyName(const RValue& text, std::string* buffer)
{
    const char* s = RValue_GetString(&text);
    if (s == nullptr)
        return "";
    size_t length = static_cast<size_t>(text.pRefString->length);
    // Nothing needs escaping: the text has no inner NUL and no 0xC0 byte. The record's own
    // characters are returned and buffer is left as it was.
    if (std::strlen(s) == length && std::memchr(s, 0xC0, length) == nullptr)
        return s;
    buffer->clear();
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // NUL becomes C0 80 and C0 becomes C0 C0. Escaping the escape byte too keeps the way back
        // unambiguous: the bytes 61 00 62 turn into 61 C0 80 62.
        if (c == 0 || c == 0xC0) {
            buffer->push_back(static_cast<char>(0xC0));
            buffer->push_back(static_cast<char>(c == 0 ? 0x80 : 0xC0));
        } else {
            buffer->push_back(static_cast<char>(c));
        }
    }
    return buffer->c_str();
}

// For names ending in NUL; an escaped name has no NUL inside, so strlen finds its full length.
RValue JS_PropertyNameText(const char* name) { return JS_PropertyNameText(name, std::strlen(name)); }

RValue JS_PropertyNameText(const char* name, size_t length)
{
    const char* end = name + length;
    // Without the escape byte the name is already the text.
    if (std::memchr(name, 0xC0, length) == nullptr)
        return RValue_StringRecord(RefString_Concat(name, static_cast<int32_t>(length), nullptr, 0));
    std::string text;
    for (const char* p = name; p < end; ++p) {
        // Zero stands in past the end, so a lone C0 as the last byte is copied as it is and
        // nothing beyond length is read.
        auto next = p + 1 < end ? static_cast<unsigned char>(p[1]) : 0u;
        if (static_cast<unsigned char>(*p) == 0xC0 && (next == 0x80 || next == 0xC0)) {
            text.push_back(next == 0x80 ? '\0' : static_cast<char>(0xC0));
            // Steps over the second byte of the pair, in addition to the loop's own step.
            ++p;
        } else {
            text.push_back(*p);
        }
    }
    return RValue_StringRecord(RefString_Concat(text.data(), static_cast<int32_t>(text.size()), nullptr, 0));
}

// Kinds without a case leave out untouched and still return done, and so does an object whose
// conversion does not finish, with its status passed on. Callers therefore preset out.
int JS_ToNumber(RValue* out, const RValue& v)
{
    switch (RValue_Kind(v)) {
    // A boolean keeps its 0 or 1 in the same field as a real.
    case VALUE_REAL: case VALUE_BOOL: *out = RValue_Real(v.val); return JS_DONE;
    case VALUE_INT32: case VALUE_INT64: *out = RValue_Real(JS_NumberOf(v)); return JS_DONE;
    case VALUE_NULL: *out = RValue_Real(0.0); return JS_DONE;
    case VALUE_UNDEFINED: *out = RValue_Real(kNaN); return JS_DONE;
    case VALUE_STRING: {
        // the unit 0 is neither a digit nor white space: a text holding one is NaN
        const char* text = RValue_GetString(&v);
        // A C string length below the record's length means there is a NUL inside, which
        // JS_TextToNumber would take for the end.
        bool nul = text != nullptr && std::strlen(text) < static_cast<size_t>(v.pRefString->length);
        *out = RValue_Real(nul ? kNaN : JS_TextToNumber(text));
        return JS_DONE;
    }
    case VALUE_OBJECT: {
        RValue primitive = RValue_Unset();
        // The real hint tries valueOf before toString. The result is primitive, so the call below
        // does not come back to this case, and it is released whatever the status.
        int status = F_JS_ToPrimitive(&primitive, v, VALUE_REAL);
        if (status == JS_DONE)
            status = JS_ToNumber(out, primitive);
        JS_Release(&primitive);
        return status;
    }
    default: return JS_DONE;
    }
}

double JS_ToInteger(const RValue& v)
{
    RValue n = RValue_Real(0.0);
    // A conversion that does not finish leaves the preset 0 in n.
    JS_ToNumber(&n, v);
    double d = RValue_Kind(n) == VALUE_REAL ? n.val : 0.0;
    if (std::isnan(d))
        return 0.0;
    // Infinities and negative zero pass through unchanged.
    if (std::isinf(d) || d == 0)
        return d;
    return std::trunc(d);
}

// Wraps modulo 2^32 instead of clamping: 4294967297 gives 1 and -1 gives 4294967295.
uint32_t JS_DoubleToUint32(double d)
{
    if (!std::isfinite(d) || d == 0)
        return 0;
    double m = std::fmod(std::trunc(d), kTwo32);
    // fmod keeps the sign of its first operand, so a negative remainder is moved up into the range
    // from 0 to below 2^32.
    if (m < 0)
        m += kTwo32;
    return static_cast<uint32_t>(static_cast<uint64_t>(m));
}

// The upper half of the unsigned range stands for negative numbers: 4294967295 becomes -1 and
// 2147483648 becomes -2147483648.
int32_t JS_DoubleToInt32(double d)
{
    uint32_t u = JS_DoubleToUint32(d);
    // The subtraction is done in 64 bits, where it cannot overflow, and its result fits in 32.
    return u >= 0x80000000u ? static_cast<int32_t>(static_cast<int64_t>(u) - 0x100000000LL) : static_cast<int32_t>(u);
}

namespace {

// ToNumber, then the integer step; a status other than done is passed on.
template <typename Step>
int ToInteger32(RValue* out, const RValue& v, Step step)
{
    RValue n = RValue_Real(0.0);
    int status = JS_ToNumber(&n, v);
    // out is left as it was unless the conversion finished.
    if (status != JS_DONE)
        return status;
    *out = RValue_Real(step(RValue_Kind(n) == VALUE_REAL ? n.val : 0.0));
    return JS_DONE;
}

}  // namespace

int JS_ToInt32(RValue* out, const RValue& v) { return ToInteger32(out, v, JS_DoubleToInt32); }

int JS_ToUint32(RValue* out, const RValue& v) { return ToInteger32(out, v, JS_DoubleToUint32); }

// out is overwritten without a release, unlike in F_JS_ToPrimitive, so it must not hold a value
// that still needs one.
int JS_ToString(RValue* out, const RValue& v)
{
    *out = RValue_Unset();
    switch (RValue_Kind(v)) {
    case VALUE_REAL: case VALUE_INT32: case VALUE_INT64: {
        double d = JS_NumberOf(v);
        char buffer[256];
        // Negative zero compares equal to 0 and so loses its sign in text.
        if (d == 0)
            std::strcpy(buffer, "0");
        else if (JS_NumberToText(buffer, d, 0, sizeof buffer) == nullptr)
            std::strcpy(buffer, "NaN");
        *out = RValue_String(buffer);
        return JS_DONE;
    }
    case VALUE_STRING: JS_CopyValue(out, v); return JS_DONE;
    case VALUE_UNDEFINED: *out = RValue_String("undefined"); return JS_DONE;
    case VALUE_NULL: *out = RValue_String("null"); return JS_DONE;
    case VALUE_BOOL: *out = RValue_String(v.val != 0.0 ? "true" : "false"); return JS_DONE;
    case VALUE_OBJECT: {
        RValue primitive = RValue_Unset();
        // The string hint tries toString before valueOf. What comes back is primitive, so the
        // recursion is one level deep.
        int status = F_JS_ToPrimitive(&primitive, v, VALUE_STRING);
        if (status == JS_DONE)
            status = JS_ToString(out, primitive);
        JS_Release(&primitive);
        return status;
    }
    default: *out = RValue_String("[[unknown]]"); return JS_DONE;
    }
}

// out must be initialised, because its old value is released before the new one is stored.
int F_JS_ToPrimitive(RValue* out, const RValue& v, uint32_t hint)
{
    if (JS_IsPrimitive(v)) {
        JS_Release(out);
        JS_CopyValue(out, v);
        return JS_DONE;
    }
    if (JS_IsObject(v))
        return JS_Object_DefaultValue(v.pObj, out, hint);
    // Reached by kinds such as unset or an array. The error is reported, but no script exception
    // is thrown here.
    VM_BuiltinError("unhandled type for F_JS_ToPrimitive");
    return JS_FAILED;
}

// Calls the object's own conversion methods in the order the hint asks for and takes the first
// primitive result. Without a string or number hint, Date objects prefer toString and others
// valueOf.
int JS_Object_DefaultValue(QVObjectBase* object, RValue* out, uint32_t hint)
{
    bool stringFirst;
    if (hint == VALUE_STRING)
        stringFirst = true;
    else if (hint == VALUE_REAL || hint == VALUE_INT32 || hint == VALUE_INT64)
        stringFirst = false;
    else
        stringFirst = JS_HasClass(object, "Date");
    const char* order[2] = {stringFirst ? "toString" : "valueOf", stringFirst ? "valueOf" : "toString"};
    for (const char* name : order) {
        RValue method = RValue_Unset();
        JS_Get(object, &method, name);
        // Fetching the property can itself start an exception, and this flag is how that is
        // noticed; no further method may run then.
        if (JS_ExceptionUnwinding()) {
            JS_Release(&method);
            return JS_PENDING;
        }
        if (JS_IsCallable(method)) {
            RValue result = RValue_Undefined();
            int status = JS_CallFunction(object, &result, method.pObj, 0, nullptr);
            // The method is released on each path, right after the call that needed it.
            JS_Release(&method);
            if (status == JS_PENDING) {
                JS_Release(&result);
                return JS_PENDING;
            }
            if (status == JS_FAILED) {
                JS_Release(&result);
                return JS_FAILED;
            }
            if (JS_IsPrimitive(result)) {
                // Ownership of result moves to out, so result is not released on this path.
                JS_Release(out);
                *out = result;
                return JS_DONE;
            }
            // A method that returned an object does not count. If valueOf hands back the object
            // itself, the loop goes on to toString.
            JS_Release(&result);
        } else {
            JS_Release(&method);
        }
    }
    // Neither method gave a primitive. No exception is thrown here; callers such as EqualsAfter
    // and JS_LessThan raise their own.
    return JS_FAILED;
}

// Tries toString alone and insists on a string: a number result, a missing method or an exception
// gives false and leaves out untouched.
bool JS_ObjectToText(QVObjectBase* object, RValue* out)
{
    RValue method = RValue_Unset();
    JS_Get(object, &method, "toString");
    bool called = false;
    if (!JS_ExceptionUnwinding() && JS_IsCallable(method)) {
        RValue result = RValue_Undefined();
        called = JS_CallFunction(object, &result, method.pObj, 0, nullptr) == JS_DONE && RValue_Kind(result) == VALUE_STRING;
        if (called) {
            JS_Release(out);
            *out = result;
        } else {
            JS_Release(&result);
        }
    }
    JS_Release(&method);
    return called;
}

// Primitives are wrapped in a new object, while an object is passed on as itself. On failure, as
// for null and undefined, out keeps its old value.
int F_JS_ToObject(RValue* out, const RValue& v)
{
    switch (RValue_Kind(v)) {
    case VALUE_REAL: case VALUE_INT32: case VALUE_INT64:
        JS_Release(out);
        *out = JS_ObjectValue(JS_NewWrapper("Number", RValue_Real(JS_NumberOf(v))));
        return JS_DONE;
    case VALUE_STRING:
        JS_Release(out);
        *out = JS_ObjectValue(JS_WrapText(v));
        return JS_DONE;
    case VALUE_BOOL:
        JS_Release(out);
        *out = JS_ObjectValue(JS_NewWrapper("Boolean", RValue_Bool(v.val != 0.0)));
        return JS_DONE;
    case VALUE_OBJECT:
        if (v.pObj == nullptr)
            return JS_FAILED;
        JS_Release(out);
        JS_CopyValue(out, v);
        return JS_DONE;
    case VALUE_UNDEFINED: case VALUE_NULL: return JS_FAILED;
    default:
        VM_BuiltinError("unhandled type (%d) for F_JS_ToObject", static_cast<int>(RValue_Kind(v)));
        return JS_FAILED;
    }
}

// One of the two entries, script or native, is enough.
bool JS_IsCallableObject(QVObjectBase* o)
{
    return o != nullptr && (JS_InternalOwn(o, "[[Call_Script]]") != nullptr || JS_InternalOwn(o, "[[Call_Cpp]]") != nullptr);
}

bool JS_IsCallable(const RValue& v)
{
    switch (RValue_Kind(v)) {
    case VALUE_OBJECT: return JS_IsCallableObject(v.pObj);
    // Unset is listed so that a method not found is simply not callable. JS_Object_DefaultValue
    // starts its method value as unset and relies on getting no error for it.
    case VALUE_REAL: case VALUE_STRING: case VALUE_UNDEFINED: case VALUE_UNSET: case VALUE_INT32: case VALUE_INT64:
    case VALUE_NULL: case VALUE_BOOL: return false;
    default:
        VM_BuiltinError("unhandled type for JS_IsCallable");
        return false;
    }
}

const char* JS_TypeofText(const RValue& v)
{
    switch (RValue_Kind(v)) {
    case VALUE_REAL: case VALUE_INT32: case VALUE_INT64: return "number";
    case VALUE_STRING: return "string";
    case VALUE_UNDEFINED: case VALUE_UNSET: return "undefined";
    // Functions share the object kind, so they are told apart by their call entries.
    case VALUE_OBJECT: return JS_IsCallableObject(v.pObj) ? "function" : "object";
    case VALUE_NULL: return "object";
    case VALUE_BOOL: return "boolean";
    default: return "[[unknown]]";
    }
}

void F_JS_Typeof(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinReader<1> a(argc, args);
    // A missing argument is passed on as unset, which gives "undefined" instead of an error.
    RValue_SetString(result, JS_TypeofText(a.Passed(0) ? *a.V(0) : RValue_Unset()));
}
