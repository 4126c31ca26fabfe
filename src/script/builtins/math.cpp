// Rounding, powers and logarithms, trigonometry in radians and degrees,
// statistics over any number of arguments, and the math epsilon.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/rvalue.h"
#include "script/builtin_args.h"
#include "script/builtins/math_functions.h"
#include "script/error_report.h"

namespace {

// Results of the float functions below this magnitude become exactly 0.
constexpr float SNAP_THRESHOLD = 0.00001f;

// Rounds a double result to single precision and snaps tiny values to 0.
double SnapFloat(double d)
{
    // The rounding stays visible after widening back to double: 0.1 comes out as about
    // 0.100000001.
    float f = static_cast<float>(d);
    // Hides the residue of an inexact pi: the sine of single-precision pi is about -0.00000009 and
    // becomes 0. NaN fails the comparison and passes through.
    if (std::fabs(f) < SNAP_THRESHOLD)
        f = 0.0f;
    return f;
}

// The single-precision angle in radians of a float number of degrees.
double DegreesToRadiansF(double degrees) { return static_cast<float>(degrees * MATH_PI / 180.0); }

// Keeps the full double, unlike Float1, so rounding, powers and logarithms see the argument
// unshortened.
double Real1(int argc, RValue* args)
{
    BuiltinReader<1> a(argc, args);
    return a.R(0);
}

// A float argument widened for evaluation in double precision.
double Float1(int argc, RValue* args)
{
    BuiltinReader<1> a(argc, args);
    return a.F(0);
}

// Index of the argument with the smallest (or largest) real value; the first
// one wins a tie.
int PickExtreme(const ArgReader& a, int count, bool largest)
{
    int best = 0;
    double bestValue = a.R(0);
    for (int i = 1; i < count; ++i) {
        double v = a.R(i);
        // Strict comparisons keep the earlier argument on a tie. They are false for NaN, so a NaN
        // in first place stays the pick and a later one is passed over.
        if (largest ? v > bestValue : v < bestValue) {
            best = i;
            bestValue = v;
        }
    }
    return best;
}

void CopyExtreme(RValue* result, const ArgReader& a, int count, bool largest)
{
    if (count <= 0)
        return;
    // Copies the chosen argument itself, not the double used to compare it. With no arguments the
    // result is left untouched.
    RValue_Copy(result, a.V(PickExtreme(a, count, largest)));
}

// The arcsin/arccos domain check: a float outside -1..1 is reported.
bool InUnitRange(double x, const char* message)
{
    // Written as an inclusive test so that NaN, which fails both comparisons, is reported too.
    if (x >= -1.0 && x <= 1.0)
        return true;
    Error_Report(message, false);
    return false;
}

}  // namespace

BUILTIN(F_Abs)
{
    result->val = std::fabs(Real1(argc, args));
}

BUILTIN(F_Round)
{
    // Halves go to the even neighbour (the default rounding mode), through int32.
    double r = std::nearbyint(Real1(argc, args));
    // 2.5 gives 2 and 3.5 gives 4. Whatever does not fit int32, such as 3000000000 or NaN, gives
    // -2147483648.
    result->val = (r >= -2147483648.0 && r <= 2147483647.0) ? r : -2147483648.0;
}

BUILTIN(F_Floor)
{
    result->val = std::floor(Real1(argc, args));
}

BUILTIN(F_Ceil)
{
    result->val = std::ceil(Real1(argc, args));
}

BUILTIN(F_Sign)
{
    double x = Real1(argc, args);
    result->val = x > 0.0 ? 1.0 : (x == 0.0 ? 0.0 : -1.0);
}

BUILTIN(F_Frac)
{
    double whole;
    // The fraction keeps the sign of the argument: -2.25 gives -0.25, where subtracting the floor
    // would give 0.75.
    result->val = std::modf(Real1(argc, args), &whole);
}

BUILTIN(F_Sqrt)
{
    double x = Real1(argc, args);
    // A negative number is reported and leaves the result untouched.
    if (x < 0.0) {
        Error_Report("Cannot apply sqrt to negative number.", false);
        return;
    }
    result->val = std::sqrt(x);
}

BUILTIN(F_Sqr)
{
    double x = Real1(argc, args);
    result->val = x * x;
}

BUILTIN(F_Exp) { result->val = std::exp(Real1(argc, args)); }
// There is no domain check as in F_Sqrt: 0 gives minus infinity and a negative number gives NaN,
// without a report.
BUILTIN(F_Ln) { result->val = std::log(Real1(argc, args)); }
BUILTIN(F_Log10) { result->val = std::log10(Real1(argc, args)); }

BUILTIN(F_Log2)
{
    // A quotient of two rounded logarithms, so a power of two may miss its whole number by a last
    // bit.
    result->val = std::log(Real1(argc, args)) / std::log(2.0);
}

BUILTIN(F_LogN)
{
    BuiltinReader<2> a(argc, args);
    // The base comes first: arguments 2 and 8 give 3, up to rounding. Base 1 has logarithm 0 and
    // so divides by zero.
    double n = a.R(0);
    double x = a.R(1);
    result->val = std::log(x) / std::log(n);
}

BUILTIN(F_Power)
{
    BuiltinReader<2> a(argc, args);
    result->val = std::pow(a.R(0), a.R(1));
}

BUILTIN(F_DegToRad)
{
    // MATH_PI is the single-precision value, so 180 gives 3.1415927410125732.
    result->val = Real1(argc, args) * MATH_PI / 180.0;
}

BUILTIN(F_RadToDeg)
{
    result->val = Real1(argc, args) * 180.0 / MATH_PI;
}

// ---- Trigonometry: float in, double evaluation, float out with the snap -------

BUILTIN(F_Sin) { result->val = SnapFloat(std::sin(Float1(argc, args))); }
BUILTIN(F_Cos) { result->val = SnapFloat(std::cos(Float1(argc, args))); }
BUILTIN(F_Tan) { result->val = SnapFloat(std::tan(Float1(argc, args))); }

BUILTIN(F_DSin)
{
    // The angle is rounded to float before the sine is taken; for 180 degrees that leaves a tiny
    // residue, which SnapFloat turns into 0.
    result->val = SnapFloat(std::sin(DegreesToRadiansF(Float1(argc, args))));
}

BUILTIN(F_DCos)
{
    result->val = SnapFloat(std::cos(DegreesToRadiansF(Float1(argc, args))));
}

BUILTIN(F_DTan)
{
    // At 90 degrees the float angle lies just past the pole, so the result is a large negative
    // number, about -22.9 million, and not infinity.
    result->val = SnapFloat(std::tan(DegreesToRadiansF(Float1(argc, args))));
}

BUILTIN(F_ArcSin)
{
    double x = Float1(argc, args);
    if (InUnitRange(x, "Error in function arcsin()."))
        result->val = SnapFloat(std::asin(x));
}

BUILTIN(F_ArcCos)
{
    double x = Float1(argc, args);
    if (InUnitRange(x, "Error in function arccos()."))
        result->val = SnapFloat(std::acos(x));
}

BUILTIN(F_DArcSin)
{
    double x = Float1(argc, args);
    // The arcsine is cut to float before the conversion. For 1 it is then exactly half of MATH_PI,
    // so the result is exactly 90; the other inverse functions in degrees use the same order.
    if (InUnitRange(x, "Error in function arcsin()."))
        result->val = SnapFloat(static_cast<float>(std::asin(x)) * 180.0 / MATH_PI);
}

BUILTIN(F_DArcCos)
{
    double x = Float1(argc, args);
    if (InUnitRange(x, "Error in function arccos()."))
        result->val = SnapFloat(static_cast<float>(std::acos(x)) * 180.0 / MATH_PI);
}

BUILTIN(F_ArcTan)
{
    result->val = SnapFloat(std::atan(Float1(argc, args)));
}

BUILTIN(F_DArcTan)
{
    result->val = SnapFloat(static_cast<float>(std::atan(Float1(argc, args))) * 180.0 / MATH_PI);
}

BUILTIN(F_ArcTan2)
{
    BuiltinReader<2> a(argc, args);
    // y is the first argument, as in std::atan2; 1 and 0 give a quarter turn.
    double y = a.F(0);
    double x = a.F(1);
    result->val = SnapFloat(std::atan2(y, x));
}

BUILTIN(F_DArcTan2)
{
    BuiltinReader<2> a(argc, args);
    double y = a.F(0);
    double x = a.F(1);
    result->val = SnapFloat(static_cast<float>(std::atan2(y, x)) * 180.0 / MATH_PI);
}

// ---- Statistics and selection -----------------------------------------------------

BUILTIN(F_Min) { CopyExtreme(result, VariadicReader<1>(argc, args), argc, false); }
BUILTIN(F_Max) { CopyExtreme(result, VariadicReader<1>(argc, args), argc, true); }

// At least three values are compared even when argc is smaller, which relies on VariadicReader<3>
// covering indexes 0 to 2.
BUILTIN(F_Min3) { CopyExtreme(result, VariadicReader<3>(argc, args), std::max(argc, 3), false); }
BUILTIN(F_Max3) { CopyExtreme(result, VariadicReader<3>(argc, args), std::max(argc, 3), true); }

BUILTIN(F_Mean)
{
    VariadicReader<1> a(argc, args);
    // Also keeps the division below from dividing by zero.
    if (argc <= 0)
        return;
    double sum = 0.0;
    for (int i = 0; i < argc; ++i)
        sum += a.R(i);
    result->val = sum / argc;
}

BUILTIN(F_Median)
{
    VariadicReader<1> a(argc, args);
    if (argc <= 0)
        return;
    std::vector<double> values(static_cast<size_t>(argc));
    for (int i = 0; i < argc; ++i)
        values[static_cast<size_t>(i)] = a.R(i);
    std::sort(values.begin(), values.end());
    // With an even count this is the upper of the two middle values, not their average: 1, 2, 3, 4
    // gives index 2, which is 3.
    result->val = values[static_cast<size_t>(argc / 2)];
}

BUILTIN(F_Clamp)
{
    BuiltinReader<3> a(argc, args);
    double x = a.R(0);
    double lo = a.R(1);
    double hi = a.R(2);
    // The upper bound is applied last and wins when the bounds are swapped: 5 between 10 and 1
    // becomes 10, then 1.
    result->val = std::min(hi, std::max(x, lo));
}

BUILTIN(F_Lerp)
{
    BuiltinReader<3> a(argc, args);
    double from = a.R(0);
    double to = a.R(1);
    double t = a.R(2);
    // t is not limited to 0..1, so from 0 to 10 with t = 1.5 gives 15.
    result->val = from + t * (to - from);
}

// ---- Epsilon ----------------------------------------------------------------------------

BUILTIN(F_MathSetEpsilon)
{
    double e = Real1(argc, args);
    // Values outside the range, NaN included, are ignored without a report, and 0 is replaced by
    // 1e-11, so the stored epsilon stays above zero.
    if (e >= 0.0 && e < 1.0)
        g_MathEpsilon = e == 0.0 ? 1e-11 : e;
}

BUILTIN(F_MathGetEpsilon)
{
    result->val = g_MathEpsilon;
}
