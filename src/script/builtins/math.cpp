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
    float f = static_cast<float>(d);
    if (std::fabs(f) < SNAP_THRESHOLD)
        f = 0.0f;
    return f;
}

// The single-precision angle in radians of a float number of degrees.
double DegreesToRadiansF(double degrees) { return static_cast<float>(degrees * MATH_PI / 180.0); }

double Real1(int argc, RValue* args)
{
    BuiltinArgs<1> a(argc, args);
    return QVGetReal(a.get(), 0);
}

// A float argument widened for evaluation in double precision.
double Float1(int argc, RValue* args)
{
    BuiltinArgs<1> a(argc, args);
    return QVGetFloat(a.get(), 0);
}

// Index of the argument with the smallest (or largest) real value; the first
// one wins a tie.
int PickExtreme(int argc, RValue* args, bool largest)
{
    int best = 0;
    double bestValue = QVGetReal(args, 0);
    for (int i = 1; i < argc; ++i) {
        double v = QVGetReal(args, i);
        if (largest ? v > bestValue : v < bestValue) {
            best = i;
            bestValue = v;
        }
    }
    return best;
}

void CopyExtreme(RValue* result, int argc, RValue* args, bool largest)
{
    if (argc <= 0)
        return;
    RValue_Copy(result, &args[PickExtreme(argc, args, largest)]);
}

// The arcsin/arccos domain check: a float outside -1..1 is reported.
bool InUnitRange(double x, const char* message)
{
    if (x >= -1.0 && x <= 1.0)
        return true;
    Error_Report(message, false);
    return false;
}

}  // namespace

void F_Abs(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    result->val = std::fabs(Real1(argc, args));
}

void F_Round(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    // Halves go to the even neighbour (the default rounding mode), through int32.
    double r = std::nearbyint(Real1(argc, args));
    result->val = (r >= -2147483648.0 && r <= 2147483647.0) ? r : -2147483648.0;
}

void F_Floor(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    result->val = std::floor(Real1(argc, args));
}

void F_Ceil(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    result->val = std::ceil(Real1(argc, args));
}

void F_Sign(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    double x = Real1(argc, args);
    result->val = x > 0.0 ? 1.0 : (x == 0.0 ? 0.0 : -1.0);
}

void F_Frac(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    double whole;
    result->val = std::modf(Real1(argc, args), &whole);
}

void F_Sqrt(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    double x = Real1(argc, args);
    if (x < 0.0) {
        Error_Report("Cannot apply sqrt to negative number.", false);
        return;
    }
    result->val = std::sqrt(x);
}

void F_Sqr(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    double x = Real1(argc, args);
    result->val = x * x;
}

void F_Exp(RValue* result, CInstance*, CInstance*, int argc, RValue* args) { result->val = std::exp(Real1(argc, args)); }
void F_Ln(RValue* result, CInstance*, CInstance*, int argc, RValue* args) { result->val = std::log(Real1(argc, args)); }
void F_Log10(RValue* result, CInstance*, CInstance*, int argc, RValue* args) { result->val = std::log10(Real1(argc, args)); }

void F_Log2(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    result->val = std::log(Real1(argc, args)) / std::log(2.0);
}

void F_LogN(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinArgs<2> a(argc, args);
    double n = QVGetReal(a.get(), 0);
    double x = QVGetReal(a.get(), 1);
    result->val = std::log(x) / std::log(n);
}

void F_Power(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinArgs<2> a(argc, args);
    result->val = std::pow(QVGetReal(a.get(), 0), QVGetReal(a.get(), 1));
}

void F_DegToRad(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    result->val = Real1(argc, args) * MATH_PI / 180.0;
}

void F_RadToDeg(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    result->val = Real1(argc, args) * 180.0 / MATH_PI;
}

// ---- Trigonometry: float in, double evaluation, float out with the snap -------

void F_Sin(RValue* result, CInstance*, CInstance*, int argc, RValue* args) { result->val = SnapFloat(std::sin(Float1(argc, args))); }
void F_Cos(RValue* result, CInstance*, CInstance*, int argc, RValue* args) { result->val = SnapFloat(std::cos(Float1(argc, args))); }
void F_Tan(RValue* result, CInstance*, CInstance*, int argc, RValue* args) { result->val = SnapFloat(std::tan(Float1(argc, args))); }

void F_DSin(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    result->val = SnapFloat(std::sin(DegreesToRadiansF(Float1(argc, args))));
}

void F_DCos(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    result->val = SnapFloat(std::cos(DegreesToRadiansF(Float1(argc, args))));
}

void F_DTan(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    result->val = SnapFloat(std::tan(DegreesToRadiansF(Float1(argc, args))));
}

void F_ArcSin(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    double x = Float1(argc, args);
    if (InUnitRange(x, "Error in function arcsin()."))
        result->val = SnapFloat(std::asin(x));
}

void F_ArcCos(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    double x = Float1(argc, args);
    if (InUnitRange(x, "Error in function arccos()."))
        result->val = SnapFloat(std::acos(x));
}

void F_DArcSin(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    double x = Float1(argc, args);
    if (InUnitRange(x, "Error in function arcsin()."))
        result->val = SnapFloat(static_cast<float>(std::asin(x)) * 180.0 / MATH_PI);
}

void F_DArcCos(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    double x = Float1(argc, args);
    if (InUnitRange(x, "Error in function arccos()."))
        result->val = SnapFloat(static_cast<float>(std::acos(x)) * 180.0 / MATH_PI);
}

void F_ArcTan(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    result->val = SnapFloat(std::atan(Float1(argc, args)));
}

void F_DArcTan(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    result->val = SnapFloat(static_cast<float>(std::atan(Float1(argc, args))) * 180.0 / MATH_PI);
}

void F_ArcTan2(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinArgs<2> a(argc, args);
    double y = QVGetFloat(a.get(), 0);
    double x = QVGetFloat(a.get(), 1);
    result->val = SnapFloat(std::atan2(y, x));
}

void F_DArcTan2(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinArgs<2> a(argc, args);
    double y = QVGetFloat(a.get(), 0);
    double x = QVGetFloat(a.get(), 1);
    result->val = SnapFloat(static_cast<float>(std::atan2(y, x)) * 180.0 / MATH_PI);
}

// ---- Statistics and selection -----------------------------------------------------

void F_Min(RValue* result, CInstance*, CInstance*, int argc, RValue* args) { CopyExtreme(result, argc, args, false); }
void F_Max(RValue* result, CInstance*, CInstance*, int argc, RValue* args) { CopyExtreme(result, argc, args, true); }

void F_Min3(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinArgs<3> a(argc, args);
    CopyExtreme(result, std::max(argc, 3), a.get(), false);
}

void F_Max3(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinArgs<3> a(argc, args);
    CopyExtreme(result, std::max(argc, 3), a.get(), true);
}

void F_Mean(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    if (argc <= 0)
        return;
    double sum = 0.0;
    for (int i = 0; i < argc; ++i)
        sum += QVGetReal(args, i);
    result->val = sum / argc;
}

void F_Median(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    if (argc <= 0)
        return;
    std::vector<double> values(static_cast<size_t>(argc));
    for (int i = 0; i < argc; ++i)
        values[static_cast<size_t>(i)] = QVGetReal(args, i);
    std::sort(values.begin(), values.end());
    result->val = values[static_cast<size_t>(argc / 2)];
}

void F_Clamp(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinArgs<3> a(argc, args);
    double x = QVGetReal(a.get(), 0);
    double lo = QVGetReal(a.get(), 1);
    double hi = QVGetReal(a.get(), 2);
    result->val = std::min(hi, std::max(x, lo));
}

void F_Lerp(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinArgs<3> a(argc, args);
    double from = QVGetReal(a.get(), 0);
    double to = QVGetReal(a.get(), 1);
    double t = QVGetReal(a.get(), 2);
    result->val = from + t * (to - from);
}

// ---- Epsilon ----------------------------------------------------------------------------

void F_MathSetEpsilon(RValue*, CInstance*, CInstance*, int argc, RValue* args)
{
    double e = Real1(argc, args);
    if (e >= 0.0 && e < 1.0)
        g_MathEpsilon = e == 0.0 ? 1e-11 : e;
}

void F_MathGetEpsilon(RValue* result, CInstance*, CInstance*, int, RValue*)
{
    result->val = g_MathEpsilon;
}
