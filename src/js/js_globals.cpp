// The global isNaN, isFinite, parseInt and parseFloat, and the missing-function stand-in.
#include "js/js_globals.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "js/js_convert.h"
#include "js/js_exception.h"
#include "js/js_object.h"
#include "script/builtin_args.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

bool IsBlank(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

double NumberArgument(int argc, RValue* args)
{
    RValue n = RValue_Real(kNaN);
    JS_ToNumber(&n, *BuiltinReader<1>(argc, args).V(0));
    return RValue_Kind(n) == VALUE_REAL ? n.val : kNaN;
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

double JS_ParseIntText(const char* p, int32_t r, bool radixGiven)
{
    (void)radixGiven;
    while (IsBlank(*p))
        ++p;
    double sign = 1;
    if (*p == '-' || *p == '+') {
        if (*p == '-')
            sign = -1;
        ++p;
    }
    bool hexPrefix = p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    if (r != 0) {
        if (r < 2 || r > 36)
            return kNaN;
        if (r == 16 && hexPrefix)
            p += 2;
    } else {
        r = 10;
        if (hexPrefix) {
            r = 16;
            p += 2;
        }
    }
    if (JS_DigitValue(*p) >= r)
        return kNaN;
    // The value wraps in 32 bits, as the accumulator is a 32-bit integer.
    uint32_t value = 0;
    for (; JS_DigitValue(*p) < r; ++p)
        value = value * static_cast<uint32_t>(r) + static_cast<uint32_t>(JS_DigitValue(*p));
    return sign * static_cast<double>(static_cast<int32_t>(value));
}

double JS_ParseFloatText(const char* p)
{
    while (IsBlank(*p))
        ++p;
    // The longest prefix of sign, digits, fraction and exponent.
    const char* s = p;
    if (*s == '+' || *s == '-')
        ++s;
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
    std::string text(p, s);
    errno = 0;
    char* end = nullptr;
    double d = std::strtod(text.c_str(), &end);
    if (end == text.c_str())
        return kNaN;
    if (errno == ERANGE && std::isinf(d))
        return kNaN;
    return d;
}

void JS_Global_isNaN(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    *result = RValue_Bool(std::isnan(NumberArgument(argc, args)));
}

void JS_Global_isFinite(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    *result = RValue_Bool(std::isfinite(NumberArgument(argc, args)));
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
        if (a.Passed(1) && JS_ToInt32(&radix, *a.V(1)) != JS_DONE)
            return false;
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
