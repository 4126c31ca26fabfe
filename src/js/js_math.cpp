// The Math object: constants, functions, pow's special cases, round and random.
#include "js/js_math.h"

#include <cmath>
#include <limits>

#include "core/crt_random.h"
#include "js/js_library.h"
#include "js/js_object.h"
#include "script/builtin_args.h"

namespace {

// Builds the Math object and computes its functions in doubles. Natives that take arguments
// convert them with JS_ArgNumber and return at once, result untouched, when that gives false;
// otherwise they store a real through JS_SetResult. Missing arguments give NaN, except in Extreme,
// whose starting infinity is then the answer. The one-argument functions share the Unary template,
// JS_MathRound among them, and Pow hands its numbers to JS_MathPow. JS_InitMath ties names to
// natives and sets the filled object on the global.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using UnaryFn = double (*)(double);

// Functions of one argument: NaN without one; the conversion's failure ends
// the call with TypeError "NoMessage".
template <UnaryFn F>
void Unary(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    double v = kNaN;
    if (argc > 0 && !JS_ArgNumber(BuiltinReader<1>(argc, args), 0, &v))
        return;
    JS_SetResult(result, RValue_Real(argc > 0 ? F(v) : kNaN));
}

double Abs(double v) { return std::fabs(v); }
double Acos(double v) { return std::acos(v); }
double Asin(double v) { return std::asin(v); }
double Atan(double v) { return std::atan(v); }
double Ceil(double v) { return std::ceil(v); }
double Cos(double v) { return std::cos(v); }
double Exp(double v) { return std::exp(v); }
double Floor(double v) { return std::floor(v); }
double Log(double v) { return std::log(v); }
double Sin(double v) { return std::sin(v); }
double Sqrt(double v) { return std::sqrt(v); }
double Tan(double v) { return std::tan(v); }

void Atan2(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    double y = kNaN, x = kNaN;
    BuiltinReader<2> a(argc, args);
    // With a single argument nothing is converted: the result is NaN and an object's own
    // conversion never runs.
    if (argc >= 2 && (!JS_ArgNumber(a, 0, &y) || !JS_ArgNumber(a, 1, &x)))
        return;
    JS_SetResult(result, RValue_Real(argc >= 2 ? std::atan2(y, x) : kNaN));
}

// A NaN always wins; +0 counts as larger than -0, as the language has it.
template <bool Max>
void Extreme(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    double best = Max ? -HUGE_VAL : HUGE_VAL;
    VariadicReader<0> a(argc, args);
    for (int i = 0; i < argc; ++i) {
        double v = 0;
        if (!JS_ArgNumber(a, i, &v))
            return;
        const bool zeros = v == 0 && best == 0 && std::signbit(v) != std::signbit(best);
        // For max, 0 after -0 has a differing, clear sign bit, so it replaces best; min takes -0
        // after 0 the same way. Once best is NaN no comparison holds, so it stays, yet later
        // arguments are still converted and can still fail.
        if (std::isnan(v) || (Max ? v > best : v < best) || (zeros && std::signbit(v) != Max))
            best = v;
    }
    JS_SetResult(result, RValue_Real(best));
}

void Pow(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    double x = kNaN, y = kNaN;
    BuiltinReader<2> a(argc, args);
    if (argc >= 2 && (!JS_ArgNumber(a, 1, &y) || !JS_ArgNumber(a, 0, &x)))
        return;
    JS_SetResult(result, RValue_Real(argc >= 2 ? JS_MathPow(x, y) : kNaN));
}

void Random(RValue* result, CInstance*, CInstance*, int, RValue*)
{
    // From 0 up to but not including 1: a[Math.floor(Math.random() * a.length)]
    // never reaches past the end.
    JS_SetResult(result, RValue_Real(CRandom_Next() / (double(CRANDOM_MAX) + 1)));
}

// fmod keeps the sign of y, so -3 gives -1 and needs the fabs; 2.5 fails the trunc test.
bool IsOddInteger(double y) { return std::trunc(y) == y && std::fabs(std::fmod(y, 2.0)) == 1.0; }

}  // namespace

double JS_MathRound(double v)
{
    // The nearest integer, halves upward; NaN, infinities and zeros stay, and
    // what rounds to zero from below is -0.
    if (!std::isfinite(v) || v == 0)
        return v;
    if (v < 0 && v >= -0.5)
        return -0.0;
    // Comparing the fraction avoids the rounding in v + 0.5: 0.49999999999999994 + 0.5 is 1 in
    // doubles, while here the value gives 0. -2.5 has floor -3 and fraction 0.5, so it becomes -2.
    double r = std::floor(v);
    return v - r >= 0.5 ? r + 1 : r;
}

double JS_MathPow(double x, double y)
{
    if (std::isnan(y))
        return kNaN;
    // Tested before x is looked at, so even NaN to the power 0 is 1.
    if (y == 0)
        return 1.0;
    if (std::isnan(x))
        return kNaN;
    if (std::isfinite(y)) {
        bool odd = IsOddInteger(y);
        if (x == HUGE_VAL)
            return y > 0 ? HUGE_VAL : 0.0;
        // An odd power keeps the sign: -Infinity to the power 3 is -Infinity, to 2 it is Infinity,
        // to -3 it is -0.
        if (x == -HUGE_VAL)
            return y > 0 ? (odd ? -HUGE_VAL : HUGE_VAL) : (odd ? -0.0 : 0.0);
        if (x == 0 && !std::signbit(x))
            return y > 0 ? 0.0 : HUGE_VAL;
        if (x == 0)
            return y > 0 ? (odd ? -0.0 : 0.0) : (odd ? -HUGE_VAL : HUGE_VAL);
        if (x < 0 && std::trunc(y) != y)
            return kNaN;
        return std::pow(x, y);
    }
    double ax = std::fabs(x);
    // The C library gives 1 for 1 or -1 to an infinite power, where the language wants NaN, so an
    // infinite y is settled here without std::pow.
    if (ax == 1)
        return kNaN;
    if (y > 0)
        return ax > 1 ? HUGE_VAL : 0.0;
    return ax > 1 ? 0.0 : HUGE_VAL;
}

void JS_InitMath(QVObjectBase* global)
{
    QVObjectBase* math = JS_NewObject();
    JS_SetInternalString(math, "[[Class]]", "Math");
    const struct { const char* name; double value; } kConstants[] = {
        {"E", 2.718281828459045}, {"LN10", 2.302585092994046}, {"LN2", 0.6931471805599453},
        {"LOG2E", 1.4426950408889634}, {"LOG10E", 0.4342944819032518}, {"PI", 3.141592653589793},
        {"SQRT1_2", 0.7071067811865476}, {"SQRT2", 1.4142135623730951},
    };
    for (const auto& c : kConstants)
        JS_SetMember(math, c.name, RValue_Real(c.value), 0);
    const struct { const char* name; JSNative native; } kFunctions[] = {
        {"abs", Unary<Abs>}, {"acos", Unary<Acos>}, {"asin", Unary<Asin>}, {"atan", Unary<Atan>},
        {"atan2", Atan2}, {"ceil", Unary<Ceil>}, {"cos", Unary<Cos>}, {"exp", Unary<Exp>},
        {"floor", Unary<Floor>}, {"log", Unary<Log>}, {"max", Extreme<true>}, {"min", Extreme<false>},
        {"pow", Pow}, {"random", Random}, {"round", Unary<JS_MathRound>}, {"sin", Unary<Sin>},
        {"sqrt", Unary<Sqrt>}, {"tan", Unary<Tan>},
    };
    // Length 0 and flags 0 are passed for every function, in place of JS_AddMethod's default
    // JS_ATTR_BUILTIN.
    for (const auto& f : kFunctions)
        JS_AddMethod(math, f.name, f.native, 0, 0);
    JS_SetMember(global, "Math", JS_ObjectValue(math), 0);
}
