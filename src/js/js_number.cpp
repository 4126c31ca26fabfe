// Number and Boolean: statics, prototypes and the number formatting methods.
#include "js/js_number.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "js/js_call.h"
#include "js/js_convert.h"
#include "js/js_exception.h"
#include "js/js_library.h"
#include "js/js_object.h"
#include "js/js_object_builtins.h"
#include "js/js_wrappers.h"
#include "script/builtin_args.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string Printf(const char* format, int digits, double x)
{
    int n = std::snprintf(nullptr, 0, format, digits, x);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0)
        std::snprintf(text.data(), text.size() + 1, format, digits, x);
    return text;
}

// this's primitive value as a real (the formatting methods do not test the
// class); NaN when this has none.
double ThisNumber(CInstance* self)
{
    QVObjectBase* o = JS_SelfObject(self);
    RValue* v = o != nullptr ? JS_InternalOwn(o, "[[PrimitiveValue]]") : nullptr;
    return v != nullptr && (JS_IsNumber(*v) || RValue_Kind(*v) == VALUE_BOOL) ? v->val : kNaN;
}

bool ThisIsNumber(CInstance* self, const char* message)
{
    QVObjectBase* o = JS_SelfObject(self);
    if (o != nullptr && JS_HasClass(o, "Number"))
        return true;
    JS_ThrowTypeError(message);
    return false;
}

void SetNumberText(RValue* result, double x)
{
    RValue s = RValue_Unset();
    if (JS_ToString(&s, RValue_Real(x)) == JS_DONE)
        JS_SetResult(result, s);
    else
        JS_Release(&s);
}

void ToString(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    if (!ThisIsNumber(self, "Cannot use Number.prototype.toString on an object which is not of type Number."))
        return;
    BuiltinReader<1> a(argc, args);
    double x = ThisNumber(self);
    double radix = 10;
    if (argc == 1 && a.Kind(0) != VALUE_UNDEFINED)
        radix = JS_ToInteger(*a.V(0));
    if (radix == 10) {
        SetNumberText(result, x);
        return;
    }
    if (!(radix >= 2 && radix <= 36)) {
        JS_ThrowRangeError("Number.prototype.toString radix must be between 2 and 36 inclusive.");
        return;
    }
    JS_SetResultText(result, JS_NumberToRadixText(x, static_cast<int>(radix)));
}

void ToLocaleString(RValue* result, CInstance* self, CInstance*, int, RValue*)
{
    if (ThisIsNumber(self, "NoMessage"))
        SetNumberText(result, ThisNumber(self));
}

void ValueOf(RValue* result, CInstance* self, CInstance*, int, RValue*)
{
    if (ThisIsNumber(self, "NoMessage"))
        JS_SetResult(result, RValue_Real(ThisNumber(self)));
}

// Digits argument of toFixed and toExponential: 0 to 20, else RangeError.
bool DigitsArg(const RValue& arg, double low, const char* message, int* out)
{
    double d = JS_ToInteger(arg);
    if (!(d >= low && d <= 20)) {
        JS_ThrowRangeError(message);
        return false;
    }
    *out = static_cast<int>(d);
    return true;
}

void ToFixed(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    BuiltinReader<1> a(argc, args);
    int digits = 0;
    if (argc > 0 && !DigitsArg(*a.V(0), 0, "Number.prototype.toFixed fraction digits should be >= 1 and <= 20", &digits))
        return;
    double x = ThisNumber(self);
    // NaN and the infinities read as their names (not the C library's)
    if (std::isnan(x) || std::isinf(x) || x >= 1e21)
        SetNumberText(result, x);
    else
        JS_SetResultText(result, JS_FormatFixed(x, digits));
}

void ToExponential(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    BuiltinReader<1> a(argc, args);
    int digits = -1;  // without a count: as many as the number needs
    if (argc > 0 && a.Kind(0) != VALUE_UNDEFINED &&
        !DigitsArg(*a.V(0), 0, "Number.prototype.toExponential fraction digits should be >= 1 and <= 20", &digits))
        return;
    double x = ThisNumber(self);
    if (std::isnan(x) || std::isinf(x))
        SetNumberText(result, x);
    else
        JS_SetResultText(result, JS_FormatExponential(x, digits));
}

void ToPrecision(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    BuiltinReader<1> a(argc, args);
    double x = ThisNumber(self);
    if (argc == 0 || a.Kind(0) == VALUE_UNDEFINED) {
        SetNumberText(result, x);
        return;
    }
    int precision = 0;
    if (!DigitsArg(*a.V(0), 1, "Number.prototype.toPrecision fraction digits should be > 1 and <= 20", &precision))
        return;
    if (std::isnan(x) || std::isinf(x))
        SetNumberText(result, x);
    else
        JS_SetResultText(result, JS_FormatPrecision(x, precision));
}

// ---- Boolean ---------------------------------------------------------------------------------------

RValue* BooleanPrimitive(CInstance* self, const char* message, bool* isBoolean)
{
    QVObjectBase* o = JS_SelfObject(self);
    *isBoolean = o != nullptr && JS_HasClass(o, "Boolean");
    if (!*isBoolean) {
        JS_ThrowTypeError(message);
        return nullptr;
    }
    return JS_InternalOwn(o, "[[PrimitiveValue]]");
}

void BooleanToString(RValue* result, CInstance* self, CInstance*, int, RValue*)
{
    bool ok = false;
    RValue* v = BooleanPrimitive(self, "Boolean.toString : object is not a Boolean", &ok);
    if (ok)
        JS_SetResultText(result, v == nullptr ? "unknown-bool" : v->val != 0 ? "true" : "false");
}

void BooleanValueOf(RValue* result, CInstance* self, CInstance*, int, RValue*)
{
    bool ok = false;
    RValue* v = BooleanPrimitive(self, "Boolean.valueOf : object is not a Boolean", &ok);
    if (ok)
        JS_SetResult(result, RValue_Bool(v != nullptr && v->v64 != 0));
}

QVObjectBase* NewPrototype(const char* className)
{
    QVObjectBase* p = JS_NewObject();
    JS_SetInternalString(p, "[[Class]]", className);
    return p;
}

double FromBits(uint64_t bits)
{
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

}  // namespace

std::string JS_NumberToRadixText(double x, int radix)
{
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    if (std::isnan(x))
        return "NaN";
    if (std::isinf(x))
        return x > 0 ? "Infinity" : "-Infinity";
    double a = std::fabs(x);
    double i = std::floor(a), f = a - i;
    std::string integer;
    do {
        integer += kDigits[static_cast<int>(std::fmod(i, radix))];
        i = std::floor(i / radix);
    } while (i > 0);
    std::string text = x < 0 ? "-" : "";
    text.append(integer.rbegin(), integer.rend());
    if (f != 0) {
        text += '.';
        while (f != 0 && text.size() < JS_RADIX_TEXT_MAX) {
            f *= radix;
            double d = std::floor(f);
            text += kDigits[static_cast<int>(d)];
            f -= d;
        }
    }
    return text;
}

std::string JS_FormatFixed(double x, int digits) { return Printf("%.*f", digits, x); }
std::string JS_FormatExponential(double x, int digits)
{
    if (x == 0)  // negative zero too: no sign
        return (digits > 0 ? "0." + std::string(static_cast<size_t>(digits), '0') : std::string("0")) + "e+0";
    // As few digits as tell the number apart, or every digit of the binary
    // value (767 significant at most) to be rounded by hand below: a tie
    // goes to the larger digits.
    char scientific[800];
    std::to_chars_result r = digits < 0
        ? std::to_chars(scientific, scientific + sizeof scientific, std::fabs(x), std::chars_format::scientific)
        : std::to_chars(scientific, scientific + sizeof scientific, std::fabs(x), std::chars_format::scientific, 780);
    std::string digitText;
    const char* p = scientific;
    for (; p < r.ptr && *p != 'e'; ++p)
        if (*p != '.')
            digitText += *p;
    int exponent = 0;
    if (p < r.ptr)
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), r.ptr, exponent);
    if (digits >= 0 && digitText.size() > static_cast<size_t>(digits) + 1) {
        bool up = digitText[static_cast<size_t>(digits) + 1] >= '5';
        digitText.resize(static_cast<size_t>(digits) + 1);
        for (size_t i = digitText.size(); up && i-- > 0;) {
            up = digitText[i] == '9';
            digitText[i] = up ? '0' : static_cast<char>(digitText[i] + 1);
        }
        if (up) {  // 9.99 became 10.0
            digitText.insert(digitText.begin(), '1');
            digitText.pop_back();
            ++exponent;
        }
    }
    std::string text = x < 0 ? "-" : "";
    text += digitText[0];
    if (digitText.size() > 1)
        text += "." + digitText.substr(1);
    text += exponent < 0 ? "e-" : "e+";
    text += std::to_string(exponent < 0 ? -exponent : exponent);
    return text;
}

std::string JS_FormatPrecision(double x, int precision)
{
    std::string text = Printf("%.*g", precision, x);
    if (static_cast<size_t>(precision) > text.size() && text.find('.') == std::string::npos)
        text = Printf("%.*f", precision - static_cast<int>(text.size()), x);
    return text;
}

void JS_InitBoolean(QVObjectBase* global)
{
    QVObjectBase* p = NewPrototype("Boolean");
    g_JSBooleanPrototype = p;
    JS_SetInternal(p, "[[PrimitiveValue]]", RValue_Real(0));
    JS_AddMethod(p, "toString", BooleanToString, 0, 0);
    JS_AddMethod(p, "valueOf", BooleanValueOf, 0, 0);
    JS_MakeConstructor(global, "Boolean", JS_Boolean_Call, JS_Boolean_Construct, p, 0, 0);
}

void JS_InitNumber(QVObjectBase* global)
{
    QVObjectBase* p = NewPrototype("Number");
    g_JSNumberPrototype = p;
    JS_SetInternal(p, "[[PrimitiveValue]]", RValue_Real(0));
    JS_AddMethod(p, "toString", ToString, 0);
    JS_AddMethod(p, "toLocaleString", ToLocaleString, 0);
    JS_AddMethod(p, "valueOf", ValueOf, 0);
    JS_AddMethod(p, "toFixed", ToFixed, 1);
    JS_AddMethod(p, "toExponential", ToExponential, 1);
    JS_AddMethod(p, "toPrecision", ToPrecision, 1);
    QVObjectBase* f = JS_MakeConstructor(global, "Number", JS_Number_Call, JS_Number_Construct, p, 0, 0);
    const struct { const char* name; uint64_t bits; } kStatics[] = {
        {"MAX_VALUE", 0x7FEFFFFFFFFFFFFFull}, {"MIN_VALUE", 1}, {"NaN", 0x7FFFFFFFFFFFFFFFull},
        {"NEGATIVE_INFINITY", 0xFFF0000000000000ull}, {"POSITIVE_INFINITY", 0x7FF0000000000000ull},
    };
    for (const auto& s : kStatics)
        JS_SetMember(f, s.name, RValue_Real(FromBits(s.bits)), 0);
    // The constructor does not inherit call, apply or bind.
    JS_SetInternal(f, "[[Prototype]]", JS_ObjectValue(g_JSObjectPrototype));
}
