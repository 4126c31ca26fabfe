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

/// Replaces the source of randomize() (the clock's time since start plus its
/// raw start value), e.g. for repeatable tests; null restores the clock.
typedef uint64_t (*TRandomizeClockHook)();
void Math_SetRandomizeClockHook(TRandomizeClockHook hook);

// ---- Type tests ----------------------------------------------------------------
void F_IsBool(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_IsReal(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_IsString(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_IsArray(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_IsUndefined(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_IsInt32(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_IsInt64(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_IsPtr(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_IsVec3(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_IsVec4(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_IsMatrix(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);

// ---- Arrays ----------------------------------------------------------------------
void F_ArrayLength1D(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArrayLength2D(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArrayHeight2D(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArrayGet(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArraySet(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArraySetPre(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArraySetPost(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArrayGet2D(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArraySet2D(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArraySet2DPre(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArraySet2DPost(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);

// ---- Random numbers --------------------------------------------------------------
void F_Random(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_RandomRange(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_IRandom(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_IRandomRange(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_RandomUseOldVersion(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_RandomSetSeed(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_RandomGetSeed(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_Randomize(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_Choose(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);

// ---- Rounding, powers, trigonometry, statistics, epsilon ------------------------
void F_Abs(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_Round(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_Floor(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_Ceil(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_Sign(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_Frac(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_Sqrt(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_Sqr(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_Exp(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_Ln(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_Log2(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_Log10(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_Sin(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_Cos(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_Tan(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArcSin(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArcCos(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArcTan(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ArcTan2(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DSin(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DCos(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DTan(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DArcSin(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DArcCos(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DArcTan(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DArcTan2(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DegToRad(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_RadToDeg(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_Power(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_LogN(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_Min(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_Max(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_Min3(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_Max3(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_Mean(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_Median(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_Clamp(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_Lerp(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_MathSetEpsilon(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_MathGetEpsilon(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);

// ---- Geometry ------------------------------------------------------------------------
void F_PointDistance(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_PointDirection(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_LengthDirX(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_LengthDirY(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_PointDistance3D(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DotProduct(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DotProductNormalised(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DotProduct3D(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DotProduct3DNormalised(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_AngleDifference(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);

// ---- Conversions -----------------------------------------------------------------------
void F_Real(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_String(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_Int64(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_Ptr(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_StringFormat(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_Chr(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_AnsiChar(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_Ord(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);

// ---- Strings ---------------------------------------------------------------------------
void F_StringLength(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_StringPos(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_StringCopy(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_StringCharAt(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_StringOrdAt(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_StringByteLength(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_StringByteAt(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_StringSetByteAt(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_StringDelete(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_StringInsert(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_StringLower(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_StringUpper(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_StringRepeat(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_StringLetters(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_StringDigits(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_StringLettersDigits(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_StringReplace(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_StringReplaceAll(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_StringCount(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
