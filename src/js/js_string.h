// String.prototype's methods and String.fromCharCode: index-based methods
// count UTF-16 units of the UTF-8 text; split, replace, concat and
// localeCompare work on its bytes.
#pragma once

#include <string>

class QVObjectBase;

/// Adds the methods to String.prototype and fromCharCode to the constructor.
void JS_AddStringMethods(QVObjectBase* prototype, QVObjectBase* constructor);

/// The UTF-16 units of a UTF-8 text (code points above U+FFFF as pairs).
std::u16string JS_TextToUnits(const std::string& text);
/// The number of UTF-16 units JS_TextToUnits gives for the text.
size_t JS_TextUnitCount(const char* text);
/// UTF-8 text of UTF-16 units: a high and a low surrogate in a row make one
/// code point, every other unit stands for itself; a unit 0 ends the text.
std::string JS_UnitsToText(const std::u16string& units, size_t begin, size_t end);
