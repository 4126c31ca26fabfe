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

/// The C library's "%.*f" and "%.*g" forms of toFixed and toPrecision
/// (digits already checked: 0 to 20).
std::string JS_FormatFixed(double x, int digits);
std::string JS_FormatPrecision(double x, int precision);
/// toExponential's text of a finite number: one digit, the point and
/// `digits` more (0 to 20, the last rounded half up from the exact binary
/// value), or with `digits` -1 as few as tell the number apart; then "e", the
/// exponent's sign and its digits without padding ("1.5e+2").
std::string JS_FormatExponential(double x, int digits);
