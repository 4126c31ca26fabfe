// The number, string, array and type-test built-ins of the script language,
// registered together by Function_Math_Init in a fixed order (the order gives
// their function indices).
#pragma once

#include <cstdint>

#include "script/function_registry.h"

/// Registers the whole family; called in the "Math.." group at start-up.
void Function_Math_Init();

/// Pi as the single-precision constant widened to double, used throughout.
constexpr double MATH_PI = 3.1415927410125732;

/// Direction in degrees [0, 360) from (x1, y1) to (x2, y2), y pointing down.
float Math_PointDirection(float x1, float y1, float x2, float y2);
/// A random integer in [0, |m|) carrying m's sign; m must not be 0.
int64_t Random_IntBelow(int64_t m);
/// The seed randomize() derives from `ticks`: the clock's microseconds since
/// start plus its raw start value.
uint32_t Random_SeedFromClock(uint64_t ticks);

/// The clock's microseconds since start plus its raw start value.
uint64_t Random_ClockTicks();
/// The source of randomize(). Nothing installs another: the null row reads
/// the clock (tests make it repeatable).
struct RandomizeHooks {
    static constexpr const char* kName = "randomize clock";
    uint64_t (*clockTicks)() = Random_ClockTicks;
};
extern RandomizeHooks g_RandomizeHooks;

// ---- Type tests ----------------------------------------------------------------
BUILTIN(F_IsBool);
BUILTIN(F_IsReal);
BUILTIN(F_IsString);
BUILTIN(F_IsArray);
BUILTIN(F_IsUndefined);
BUILTIN(F_IsInt32);
BUILTIN(F_IsInt64);
BUILTIN(F_IsPtr);
BUILTIN(F_IsVec3);
BUILTIN(F_IsVec4);
BUILTIN(F_IsMatrix);

// ---- Arrays ----------------------------------------------------------------------
BUILTIN(F_ArrayLength1D);
BUILTIN(F_ArrayLength2D);
BUILTIN(F_ArrayHeight2D);
BUILTIN(F_ArrayGet);
BUILTIN(F_ArraySet);
BUILTIN(F_ArraySetPre);
BUILTIN(F_ArraySetPost);
BUILTIN(F_ArrayGet2D);
BUILTIN(F_ArraySet2D);
BUILTIN(F_ArraySet2DPre);
BUILTIN(F_ArraySet2DPost);

// ---- Random numbers --------------------------------------------------------------
BUILTIN(F_Random);
BUILTIN(F_RandomRange);
BUILTIN(F_IRandom);
BUILTIN(F_IRandomRange);
BUILTIN(F_RandomUseOldVersion);
BUILTIN(F_RandomSetSeed);
BUILTIN(F_RandomGetSeed);
BUILTIN(F_Randomize);
BUILTIN(F_Choose);

// ---- Rounding, powers, trigonometry, statistics, epsilon ------------------------
BUILTIN(F_Abs);
BUILTIN(F_Round);
BUILTIN(F_Floor);
BUILTIN(F_Ceil);
BUILTIN(F_Sign);
BUILTIN(F_Frac);
BUILTIN(F_Sqrt);
BUILTIN(F_Sqr);
BUILTIN(F_Exp);
BUILTIN(F_Ln);
BUILTIN(F_Log2);
BUILTIN(F_Log10);
BUILTIN(F_Sin);
BUILTIN(F_Cos);
BUILTIN(F_Tan);
BUILTIN(F_ArcSin);
BUILTIN(F_ArcCos);
BUILTIN(F_ArcTan);
BUILTIN(F_ArcTan2);
BUILTIN(F_DSin);
BUILTIN(F_DCos);
BUILTIN(F_DTan);
BUILTIN(F_DArcSin);
BUILTIN(F_DArcCos);
BUILTIN(F_DArcTan);
BUILTIN(F_DArcTan2);
BUILTIN(F_DegToRad);
BUILTIN(F_RadToDeg);
BUILTIN(F_Power);
BUILTIN(F_LogN);
BUILTIN(F_Min);
BUILTIN(F_Max);
BUILTIN(F_Min3);
BUILTIN(F_Max3);
BUILTIN(F_Mean);
BUILTIN(F_Median);
BUILTIN(F_Clamp);
BUILTIN(F_Lerp);
BUILTIN(F_MathSetEpsilon);
BUILTIN(F_MathGetEpsilon);

// ---- Geometry ------------------------------------------------------------------------
BUILTIN(F_PointDistance);
BUILTIN(F_PointDirection);
BUILTIN(F_LengthDirX);
BUILTIN(F_LengthDirY);
BUILTIN(F_PointDistance3D);
BUILTIN(F_DotProduct);
BUILTIN(F_DotProductNormalised);
BUILTIN(F_DotProduct3D);
BUILTIN(F_DotProduct3DNormalised);
BUILTIN(F_AngleDifference);

// ---- Conversions -----------------------------------------------------------------------
BUILTIN(F_Real);
BUILTIN(F_String);
BUILTIN(F_Int64);
BUILTIN(F_Ptr);
BUILTIN(F_StringFormat);
BUILTIN(F_Chr);
BUILTIN(F_AnsiChar);
BUILTIN(F_Ord);

// ---- Strings ---------------------------------------------------------------------------
BUILTIN(F_StringLength);
BUILTIN(F_StringPos);
BUILTIN(F_StringCopy);
BUILTIN(F_StringCharAt);
BUILTIN(F_StringOrdAt);
BUILTIN(F_StringByteLength);
BUILTIN(F_StringByteAt);
BUILTIN(F_StringSetByteAt);
BUILTIN(F_StringDelete);
BUILTIN(F_StringInsert);
BUILTIN(F_StringLower);
BUILTIN(F_StringUpper);
BUILTIN(F_StringRepeat);
BUILTIN(F_StringLetters);
BUILTIN(F_StringDigits);
BUILTIN(F_StringLettersDigits);
BUILTIN(F_StringReplace);
BUILTIN(F_StringReplaceAll);
BUILTIN(F_StringCount);
