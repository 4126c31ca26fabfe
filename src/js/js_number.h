// Number and Boolean: the constructors' statics and prototypes with the
// number formatting methods (radix text, fixed, exponential, precision).
#pragma once

#include <string>

class QVObjectBase;

void JS_InitBoolean(QVObjectBase* global);
void JS_InitNumber(QVObjectBase* global);

/// The text of a finite or non-finite number in radix 2 to 36. Fraction
/// digits stop when the fraction is exhausted or the text reaches
/// JS_RADIX_TEXT_MAX bytes (radices that are no power of two need not end).
std::string JS_NumberToRadixText(double x, int radix);
constexpr size_t JS_RADIX_TEXT_MAX = 1279;

/// The number formatting methods' texts of a finite number, from the exact
/// binary value with a tie rounded away from zero; "-" for a negative number
/// but not for negative zero.
/// toFixed: `digits` (0 to 20) after the point; |x| below 1e21.
std::string JS_FormatFixed(double x, int digits);
/// toPrecision: `precision` (1 to 21) significant digits, in exponential
/// form when the exponent is below -6 or at least the precision.
std::string JS_FormatPrecision(double x, int precision);
/// toExponential: one digit, the point and `digits` more (0 to 20), or with
/// `digits` -1 as few as tell the number apart; then "e", the exponent's sign
/// and its digits without padding ("1.5e+2").
std::string JS_FormatExponential(double x, int digits);
