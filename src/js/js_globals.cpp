// The global isNaN, isFinite, parseInt and parseFloat, and the missing-function stand-in.
#include "js/js_globals.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "js/js_convert.h"
#include "js/js_exception.h"
#include "js/js_object.h"
#include "core/utf8.h"
#include "script/builtin_args.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Digits of a power-of-two radix, rounded to the nearest double (ties to
// even), however many there are.
double PowerOfTwoDigits(const char* p, const char* end, int32_t radix)
{
    int bitsPerDigit = 0;
    while ((1 << bitsPerDigit) < radix)
        ++bitsPerDigit;
    while (p < end && *p == '0')
        ++p;
    int64_t number = 0;
    int exponent = 0;
    for (; p < end; ++p) {
        number = number * radix + JS_DigitValue(*p);
        int overflow = static_cast<int>(number >> 53);
        if (overflow == 0)
            continue;
        // More than 53 bits: drop the low ones and round on them and on
        // every digit after.
        int dropped = 1;
        while (overflow > 1) {
            ++dropped;
            overflow >>= 1;
        }
        const int64_t droppedBits = number & ((int64_t{1} << dropped) - 1);
        number >>= dropped;
        exponent = dropped;
        bool zeroTail = true;
        for (++p; p < end; ++p) {
            zeroTail = zeroTail && *p == '0';
            exponent += bitsPerDigit;
        }
        const int64_t middle = int64_t{1} << (dropped - 1);
        if (droppedBits > middle || (droppedBits == middle && ((number & 1) != 0 || !zeroTail)))
            ++number;
        if ((number & (int64_t{1} << 53)) != 0) {
            ++exponent;
            number >>= 1;
        }
        break;
    }
    return std::ldexp(static_cast<double>(number), exponent);
}

// Digits of any other radix: 32-bit parts while the part's multiplier stays
// within 32 bits, each folded into the double.
double OtherRadixDigits(const char* p, const char* end, int32_t radix)
{
    constexpr uint32_t kMaximumMultiplier = 0xFFFFFFFFu / 36;
    double value = 0;
    while (p < end) {
        uint32_t part = 0, multiplier = 1;
        while (p < end) {
            uint32_t m = multiplier * static_cast<uint32_t>(radix);
            if (m > kMaximumMultiplier)
                break;
            part = part * static_cast<uint32_t>(radix) + static_cast<uint32_t>(JS_DigitValue(*p));
            multiplier = m;
            ++p;
        }
        value = value * multiplier + part;
    }
    return value;
}

// An object with no primitive value is a TypeError, as for Number().
const char kNotANumber[] = "Could not convert to a number";

// Argument 0 as a number; false when the conversion failed or threw.
bool NumberArgument(int argc, RValue* args, double* value)
{
    RValue n = RValue_Real(kNaN);
    int status = JS_ToNumber(&n, *BuiltinReader<1>(argc, args).V(0));
    if (status == JS_FAILED)
        JS_ThrowTypeError(kNotANumber);
    *value = RValue_Kind(n) == VALUE_REAL ? n.val : kNaN;
    return status == JS_DONE;
}

// The text of argument 0; false when the conversion failed or threw.
bool TextArgument(const ArgReader& a, RValue* text, const char* failure)
{
    int status = JS_ToString(text, *a.V(0));
    if (status == JS_FAILED)
        JS_ThrowTypeError(failure);
    return status == JS_DONE;
}

}  // namespace

double JS_ParseIntText(const char* p, int32_t r, bool)
{
    p = JS_SkipWhiteSpace(p);
    double sign = 1;
    if (*p == '-' || *p == '+') {
        if (*p == '-')
            sign = -1;
        ++p;
    }
    bool stripPrefix = true;
    if (r != 0) {
        if (r < 2 || r > 36)
            return kNaN;
        stripPrefix = r == 16;
    } else {
        r = 10;
    }
    if (stripPrefix && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
        r = 16;
    }
    const char* digits = p;
    while (JS_DigitValue(*p) < r)
        ++p;
    if (p == digits)
        return kNaN;
    double value;
    if (r == 10)
        value = std::strtod(std::string(digits, p).c_str(), nullptr);  // correctly rounded
    else if ((r & (r - 1)) == 0)
        value = PowerOfTwoDigits(digits, p, r);
    else
        value = OtherRadixDigits(digits, p, r);
    return sign * value;
}

double JS_ParseFloatText(const char* p)
{
    p = JS_SkipWhiteSpace(p);
    // The longest prefix of sign, digits, fraction and exponent, or Infinity.
    const char* s = p;
    if (*s == '+' || *s == '-')
        ++s;
    if (std::strncmp(s, "Infinity", 8) == 0)
        return *p == '-' ? -HUGE_VAL : HUGE_VAL;
    const char* digitsStart = s;
    while (*s >= '0' && *s <= '9')
        ++s;
    if (*s == '.') {
        ++s;
        while (*s >= '0' && *s <= '9')
            ++s;
    }
    if (s == digitsStart || (s == digitsStart + 1 && *digitsStart == '.'))
        return kNaN;
    if (*s == 'e' || *s == 'E') {
        const char* e = s + 1;
        if (*e == '+' || *e == '-')
            ++e;
        if (*e >= '0' && *e <= '9') {
            while (*e >= '0' && *e <= '9')
                ++e;
            s = e;
        }
    }
    // strtod rounds correctly; beyond the largest double it gives infinity
    return std::strtod(std::string(p, s).c_str(), nullptr);
}

void JS_Global_isNaN(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    double x = 0;
    if (NumberArgument(argc, args, &x))
        *result = RValue_Bool(std::isnan(x));
}

void JS_Global_isFinite(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    double x = 0;
    if (NumberArgument(argc, args, &x))
        *result = RValue_Bool(std::isfinite(x));
}

namespace {

// parseInt and parseFloat: NaN without arguments, else the text of argument
// 0 parsed; parse answers false when the call must end (an exception).
template <typename Parse>
void ParseArgument(RValue* result, const ArgReader& a, const char* failure, Parse parse)
{
    if (a.Count() < 1) {
        *result = RValue_Real(kNaN);
        return;
    }
    RValue text = RValue_Unset();
    double value = kNaN;
    if (TextArgument(a, &text, failure)) {
        const char* t = RValue_GetString(&text);
        if (parse(t != nullptr ? t : "", &value))
            *result = RValue_Real(value);
    }
    JS_Release(&text);
}

}  // namespace

void JS_Global_parseInt(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinReader<2> a(argc, args);
    ParseArgument(result, a, "parseInt expects a string as the first argument", [&](const char* text, double* value) {
        RValue radix = RValue_Real(0);
        if (a.Passed(1)) {
            int status = JS_ToInt32(&radix, *a.V(1));
            if (status == JS_FAILED)
                JS_ThrowTypeError(kNotANumber);
            if (status != JS_DONE)
                return false;
        }
        *value = JS_ParseIntText(text, JS_DoubleToInt32(radix.val), a.Passed(1));
        return true;
    });
}

void JS_Global_parseFloat(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinReader<1> a(argc, args);
    ParseArgument(result, a, "parseFloat expects a string as the first argument", [](const char* text, double* value) {
        *value = JS_ParseFloatText(text);
        return true;
    });
}

void JS_Unimplemented(RValue*, CInstance*, CInstance*, int, RValue*) { JS_ThrowReferenceError("unimplemented function"); }
