// 2D and 3D geometry helpers for games: distances, directions, length-direction
// components, dot products and the signed difference of two angles. Most work
// in single precision, as games have always seen them.
#include <cmath>

#include "core/rvalue.h"
#include "script/builtin_args.h"
#include "script/builtins/math_functions.h"

namespace {

// A fractional part below this magnitude is dropped from lengthdir results.
constexpr float LENGTHDIR_SNAP = 0.0001f;
// Degrees to radians for lengthdir: pi / 180 held as a float constant, so that
// the familiar exact cases (lengthdir_x(10, 60) is 5) come out exact.
constexpr double LENGTHDIR_DEG_TO_RAD = static_cast<float>(MATH_PI / 180.0);

// Float arguments, evaluated in double, the product rounded to float once.
float SnapLengthDir(float r)
{
    float whole;
    float fraction = std::modf(r, &whole);
    return std::fabs(fraction) < LENGTHDIR_SNAP ? whole : r;
}

// Float dot product divided by the product of the two float lengths.
float NormalisedDot(const float* a, const float* b, int n)
{
    float dot = 0.0f, lenA = 0.0f, lenB = 0.0f;
    for (int i = 0; i < n; ++i) {
        dot += a[i] * b[i];
        lenA += a[i] * a[i];
        lenB += b[i] * b[i];
    }
    return dot / (std::sqrt(lenA) * std::sqrt(lenB));
}

}  // namespace

float Math_PointDirection(float x1, float y1, float x2, float y2)
{
    float dx = x2 - x1;
    float dy = y2 - y1;
    if (dx == 0.0f) {
        if (dy > 0.0f)
            return 270.0f;
        if (dy < 0.0f)
            return 90.0f;
        return 0.0f;
    }
    float d = static_cast<float>(static_cast<float>(std::atan2(static_cast<double>(dy), static_cast<double>(dx))) * 180.0 / MATH_PI);
    return d <= 0.0f ? -d : 360.0f - d;
}

BUILTIN(F_PointDistance)
{
    BuiltinReader<4> a(argc, args);
    float dx = a.F(2) - a.F(0);
    float dy = a.F(3) - a.F(1);
    result->val = std::sqrt(dx * dx + dy * dy);
}

BUILTIN(F_PointDistance3D)
{
    BuiltinReader<6> a(argc, args);
    float dx = a.F(3) - a.F(0);
    float dy = a.F(4) - a.F(1);
    float dz = a.F(5) - a.F(2);
    result->val = std::sqrt(dx * dx + dy * dy + dz * dz);
}

BUILTIN(F_PointDirection)
{
    BuiltinReader<4> a(argc, args);
    result->val = Math_PointDirection(a.F(0), a.F(1), a.F(2),
                                      a.F(3));
}

BUILTIN(F_LengthDirX)
{
    BuiltinReader<2> a(argc, args);
    double length = a.F(0);
    double angle = a.F(1) * LENGTHDIR_DEG_TO_RAD;
    result->val = SnapLengthDir(static_cast<float>(std::cos(angle) * length));
}

BUILTIN(F_LengthDirY)
{
    BuiltinReader<2> a(argc, args);
    double length = a.F(0);
    double angle = a.F(1) * LENGTHDIR_DEG_TO_RAD;
    result->val = SnapLengthDir(static_cast<float>(-std::sin(angle) * length));
}

BUILTIN(F_DotProduct)
{
    BuiltinReader<4> a(argc, args);
    result->val = a.R(0) * a.R(2) + a.R(1) * a.R(3);
}

BUILTIN(F_DotProduct3D)
{
    BuiltinReader<6> a(argc, args);
    result->val = a.R(0) * a.R(3) + a.R(1) * a.R(4) + a.R(2) * a.R(5);
}

BUILTIN(F_DotProductNormalised)
{
    BuiltinReader<4> a(argc, args);
    float p[2] = {a.F(0), a.F(1)};
    float q[2] = {a.F(2), a.F(3)};
    result->val = NormalisedDot(p, q, 2);
}

BUILTIN(F_DotProduct3DNormalised)
{
    BuiltinReader<6> a(argc, args);
    float p[3] = {a.F(0), a.F(1), a.F(2)};
    float q[3] = {a.F(3), a.F(4), a.F(5)};
    result->val = NormalisedDot(p, q, 3);
}

// Registered as taking one argument, but games call it with two.
BUILTIN(F_AngleDifference)
{
    BuiltinReader<2> a(argc, args);
    float from = a.F(0);
    float to = a.F(1);
    result->val = std::fmod(std::fmod(from - to, 360.0f) + 540.0f, 360.0f) - 180.0f;
}
