// Number and Boolean: statics, prototypes and the number formatting methods.
#include "js/js_number.h"

#include <charconv>
#include <cmath>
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

// Each native here reads the number or boolean from the receiver's internal [[PrimitiveValue]],
// checks its arguments, then writes a text or value to the result; a refused receiver or digit
// count raises a script error and leaves the result unwritten. The decimal formatters work on
// text: std::to_chars yields digits and an exponent, RoundedLead cuts and rounds them, and the
// JS_Format functions place sign, point and exponent. Radix text is built separately by repeated
// division and multiplication. The two init functions build the prototypes, publish them in
// globals and attach methods and constructors.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// this's primitive value as a real (the formatting methods do not test the
// class); NaN when this has none.
double ThisNumber(CInstance* self)
{
    QVObjectBase* o = JS_SelfObject(self);
    RValue* v = o != nullptr ? JS_InternalOwn(o, "[[PrimitiveValue]]") : nullptr;
    // A boolean primitive is accepted too, read through the same val field as a real.
    return v != nullptr && (JS_IsNumber(*v) || RValue_Kind(*v) == VALUE_BOOL) ? v->val : kNaN;
}

// On false the TypeError has been raised already, so callers just return without touching the
// result.
bool ThisIsNumber(CInstance* self, const char* message)
{
    QVObjectBase* o = JS_SelfObject(self);
    if (o != nullptr && JS_HasClass(o, "Number"))
        return true;
    JS_ThrowTypeError(message);
    return false;
}

// Gives the result the script's ordinary text of x. If the conversion does not finish, the
// temporary is released and the result stays as it was.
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
    // Radix 10 takes the ordinary number text, not the digit loop of JS_NumberToRadixText, which
    // does not look for the shortest decimal.
    if (radix == 10) {
        SetNumberText(result, x);
        return;
    }
    // The range is tested on the double, before the cast to int, and negated so that a NaN would
    // be refused as well.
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

// A digit count of the formatting methods: low to 20 (21 for toPrecision),
// else RangeError.
bool DigitsInRange(double digits, double low, double high, const char* message)
{
    // A NaN fails both comparisons and is refused. Callers cast to int only after this test, so a
    // huge count never reaches the cast.
    if (digits >= low && digits <= high)
        return true;
    JS_ThrowRangeError(message);
    return false;
}

void ToFixed(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    BuiltinReader<1> a(argc, args);
    double digits = argc > 0 ? JS_ToInteger(*a.V(0)) : 0;
    // The count is checked before the value is looked at, so NaN with 25 digits is a RangeError
    // here, while toExponential would answer with the text of NaN.
    if (!DigitsInRange(digits, 0, 20, "Number.prototype.toFixed fraction digits should be >= 1 and <= 20"))
        return;
    double x = ThisNumber(self);
    // NaN, the infinities and magnitudes from 1e21 read as ToString gives them
    if (std::isnan(x) || !(std::fabs(x) < 1e21))
        SetNumberText(result, x);
    else
        JS_SetResultText(result, JS_FormatFixed(x, static_cast<int>(digits)));
}

// toExponential and toPrecision name NaN and the infinities before they
// check the digit count.
void ToExponential(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    BuiltinReader<1> a(argc, args);
    // An explicit undefined counts as no argument, which is different from 0: 150 gives "1.5e+2"
    // without a count and "2e+2" with 0.
    bool counted = argc > 0 && a.Kind(0) != VALUE_UNDEFINED;
    double digits = counted ? JS_ToInteger(*a.V(0)) : -1;  // without a count: as many as the number needs
    double x = ThisNumber(self);
    if (std::isnan(x) || std::isinf(x))
        SetNumberText(result, x);
    else if (!counted ||
             DigitsInRange(digits, 0, 20, "Number.prototype.toExponential fraction digits should be >= 1 and <= 20"))
        JS_SetResultText(result, JS_FormatExponential(x, static_cast<int>(digits)));
}

void ToPrecision(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    BuiltinReader<1> a(argc, args);
    double x = ThisNumber(self);
    // Without a precision the result is the plain number text, not a rounded one.
    if (argc == 0 || a.Kind(0) == VALUE_UNDEFINED) {
        SetNumberText(result, x);
        return;
    }
    double precision = JS_ToInteger(*a.V(0));
    if (std::isnan(x) || std::isinf(x))
        SetNumberText(result, x);
    else if (DigitsInRange(precision, 1, 21, "Number.prototype.toPrecision fraction digits should be > 1 and <= 20"))
        JS_SetResultText(result, JS_FormatPrecision(x, static_cast<int>(precision)));
}

// ---- Boolean ---------------------------------------------------------------------------------------

RValue* BooleanPrimitive(CInstance* self, const char* message, bool* isBoolean)
{
    // There are two separate outcomes: the flag says whether the receiver has class Boolean, and
    // the pointer may still be null when such an object has no primitive slot. Callers test the
    // flag first, then the pointer.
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

// The prototype carries the class name itself, so the receiver checks accept it as an object of
// its own kind.
QVObjectBase* NewPrototype(const char* className)
{
    QVObjectBase* p = JS_NewObject();
    JS_SetInternalString(p, "[[Class]]", className);
    return p;
}

double FromBits(uint64_t bits)
{
    // Copying the bytes keeps the bit pattern exactly, without the undefined behaviour of reading
    // the integer through a double pointer.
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
    // Digits come out lowest first and are reversed below: 10 in radix 2 collects 0, 1, 0, 1 and
    // reads "1010". The body runs at least once so that zero, or a pure fraction, still gets its
    // "0".
    do {
        integer += kDigits[static_cast<int>(std::fmod(i, radix))];
        i = std::floor(i / radix);
    } while (i > 0);
    std::string text = x < 0 ? "-" : "";
    text.append(integer.rbegin(), integer.rend());
    if (f != 0) {
        text += '.';
        // The limit counts the whole text, sign and integer part included. It is needed because
        // 0.5 in radix 3 gives the digit 1 and leaves 0.5 again, forever.
        while (f != 0 && text.size() < JS_RADIX_TEXT_MAX) {
            f *= radix;
            double d = std::floor(f);
            text += kDigits[static_cast<int>(d)];
            f -= d;
        }
    }
    return text;
}

namespace {

// The digits of a "d.ddde+x" text and the power of ten of the first.
std::string SplitScientific(const char* p, const char* end, int* exponent)
{
    std::string digits;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.')
            digits += *p;
    *exponent = 0;
    // std::from_chars accepts a minus sign but not a plus, so a plus is stepped over: "1.50e+02"
    // yields the digits "150" and exponent 2.
    if (p < end)
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, *exponent);
    return digits;
}

// Every digit of the exact binary value of a positive finite number (767
// significant at most), and the power of ten of the first.
std::string ExactDigits(double magnitude, int* exponent)
{
    // One leading digit, the point, 780 more digits and an exponent such as "e-324" take 787
    // bytes, so the buffer holds the longest text.
    char scientific[800];
    std::to_chars_result r =
        std::to_chars(scientific, scientific + sizeof scientific, magnitude, std::chars_format::scientific, 780);
    return SplitScientific(scientific, r.ptr, exponent);
}

// The integer of the first `count` digits, rounded by the digits after
// them with a tie going up (the language picks the larger of two nearest):
// one digit longer when the rounding carries, "0" or "1" when no digit is
// kept.
std::string RoundedLead(const std::string& digits, int count)
{
    // At count 0 the first digit is the one just after the cut: 0.5 to no decimals becomes "1",
    // 0.4 becomes "0". Below 0 the value is under a tenth of a unit and cannot round up.
    if (count <= 0)
        return count == 0 && digits[0] >= '5' ? "1" : "0";
    size_t n = static_cast<size_t>(count);
    std::string lead = digits.substr(0, n);
    lead.resize(n, '0');
    // The first dropped digit settles it, since 5 or more means at least half. This relies on
    // exact digits: 1.005 is stored as 1.00499..., so two decimals give "1.00".
    bool up = n < digits.size() && digits[n] >= '5';
    // The flag doubles as the carry, moving left through nines: "199" becomes "200". If it is
    // still set after the first digit, all were nines and a leading 1 is added.
    for (size_t i = lead.size(); up && i-- > 0;) {
        up = lead[i] == '9';
        lead[i] = up ? '0' : static_cast<char>(lead[i] + 1);
    }
    if (up)
        lead.insert(lead.begin(), '1');
    return lead;
}

// `count` significant digits of a finite number's magnitude (zero: zeros)
// and the power of ten of the first.
std::string SignificantDigits(double x, int count, int* exponent)
{
    *exponent = 0;
    if (x == 0)
        return std::string(static_cast<size_t>(count), '0');
    std::string lead = RoundedLead(ExactDigits(std::fabs(x), exponent), count);
    // Dropping the last zero restores the requested length, and raising the exponent keeps the
    // value the same.
    if (lead.size() > static_cast<size_t>(count)) {  // 9.99 became 10.0
        lead.pop_back();
        ++*exponent;
    }
    return lead;
}

// "-" for a negative number (not for negative zero).
std::string SignOf(double x) { return x < 0 ? "-" : ""; }

// Expects at least one digit, as the first is read unconditionally. The point appears only when
// more digits follow.
std::string ExponentialText(double x, const std::string& digits, int exponent)
{
    std::string text = SignOf(x) + digits[0];
    if (digits.size() > 1)
        text += "." + digits.substr(1);
    text += exponent < 0 ? "e-" : "e+";
    text += std::to_string(exponent < 0 ? -exponent : exponent);
    return text;
}

}  // namespace

std::string JS_FormatFixed(double x, int digits)
{
    // The integer nearest to |x| x 10^digits, its last `digits` digits after the point.
    std::string n = "0";
    if (x != 0) {
        int exponent = 0;
        std::string exact = ExactDigits(std::fabs(x), &exponent);
        // The number of digits to keep is those before the point plus the decimals: 123.456 with
        // two decimals has exponent 2, keeps 5 digits and rounds to "12346". For small numbers the
        // count can be zero or negative.
        n = RoundedLead(exact, exponent + 1 + digits);
    }
    size_t f = static_cast<size_t>(digits);
    if (f > 0) {
        // Pads so that one digit remains before the point: 0.05 with two decimals arrives as "5",
        // becomes "005" and then "0.05".
        if (n.size() <= f)
            n.insert(0, f + 1 - n.size(), '0');
        n.insert(n.size() - f, ".");
    }
    return SignOf(x) + n;
}

std::string JS_FormatExponential(double x, int digits)
{
    int exponent = 0;
    std::string significant;
    // Zero always comes this way, even without a count, and gets one digit: "0e+0".
    if (digits >= 0 || x == 0) {
        significant = SignificantDigits(x, digits + 1 > 0 ? digits + 1 : 1, &exponent);
    } else {  // as few digits as tell the number apart
        char shortest[64];
        // Called without a precision, std::to_chars writes the fewest digits that read back as the
        // same double.
        std::to_chars_result r =
            std::to_chars(shortest, shortest + sizeof shortest, std::fabs(x), std::chars_format::scientific);
        significant = SplitScientific(shortest, r.ptr, &exponent);
    }
    return ExponentialText(x, significant, exponent);
}

std::string JS_FormatPrecision(double x, int precision)
{
    int e = 0;
    std::string m = SignificantDigits(x, precision, &e);
    // The exponent is tested after rounding: 99.9 at precision 2 rounds to "10" with exponent 2,
    // so the text is "1.0e+2".
    if (e < -6 || e >= precision)
        return ExponentialText(x, m, e);
    if (e == precision - 1)
        return SignOf(x) + m;
    // The point goes inside the digits: 123.456 at precision 4 has "1235" and exponent 2, giving
    // "123.5".
    if (e >= 0)
        return SignOf(x) + m.substr(0, static_cast<size_t>(e) + 1) + "." + m.substr(static_cast<size_t>(e) + 1);
    // Zeros fill the gap after the point: exponent -4 needs three, so 0.00012 at precision 2 reads
    // "0.00012".
    return SignOf(x) + "0." + std::string(static_cast<size_t>(-(e + 1)), '0') + m;
}

void JS_InitBoolean(QVObjectBase* global)
{
    QVObjectBase* p = NewPrototype("Boolean");
    g_JSBooleanPrototype = p;
    // With a primitive of its own, the prototype answers toString with "false" instead of
    // "unknown-bool".
    JS_SetInternal(p, "[[PrimitiveValue]]", RValue_Real(0));
    JS_AddMethod(p, "toString", BooleanToString, 0, 0);
    JS_AddMethod(p, "valueOf", BooleanValueOf, 0, 0);
    JS_MakeConstructor(global, "Boolean", JS_Boolean_Call, JS_Boolean_Construct, p, 0, 0);
}

// g_JSObjectPrototype must be set before this runs, because the constructor's [[Prototype]] is
// replaced with it at the end.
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
    // The values are given as IEEE 754 bit patterns so that they are exact; the pattern 1 is the
    // smallest positive subnormal, about 5e-324.
    const struct { const char* name; uint64_t bits; } kStatics[] = {
        {"MAX_VALUE", 0x7FEFFFFFFFFFFFFFull}, {"MIN_VALUE", 1}, {"NaN", 0x7FFFFFFFFFFFFFFFull},
        {"NEGATIVE_INFINITY", 0xFFF0000000000000ull}, {"POSITIVE_INFINITY", 0x7FF0000000000000ull},
    };
    for (const auto& s : kStatics)
        JS_SetMember(f, s.name, RValue_Real(FromBits(s.bits)), 0);
    // The constructor does not inherit call, apply or bind.
    JS_SetInternal(f, "[[Prototype]]", JS_ObjectValue(g_JSObjectPrototype));
}
