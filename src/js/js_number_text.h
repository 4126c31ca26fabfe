// Number-to-text conversion of the language: the shortest decimal digits that
// read back as the same double (or a given count of significant digits), laid
// out with the thresholds of the Number-to-String rule.
#pragma once

#include <cstddef>

/// Writes the text of `value` into `buffer` (NUL-terminated) and returns a
/// pointer to the terminator, or null when `size` is too small. `digits` 0
/// asks for the shortest round-trip digits, n > 0 for n significant digits.
char* JS_NumberToText(char* buffer, double value, int digits, size_t size);

/// Lays out the digit string d1..dk with the decimal point position p (the
/// value is 0.d1..dk x 10^p). Returns a pointer to the terminator, or null
/// when the text does not fit in `size` bytes.
char* NumberText_Format(char* buffer, const char* digits, const char* digitsEnd, int point, bool negative,
                        size_t size);
