// The JSON text form the runtime writes: blanks inside braces and brackets,
// reals with six decimals, and a fixed set of string escapes. Games store and
// send this text, so it never changes with the library's own printer.
#pragma once

#include <string>

struct json_object;

/// Appends a string in quotes with the escapes of this form.
void Json_WriteString(const char* text, size_t length, std::string* out);
/// Appends a real with six decimals (NaN and the infinities as json-c
/// writes them).
void Json_WriteReal(double d, std::string* out);
/// Appends the text of a JSON value (null pointer: JSON null).
void Json_WriteText(const json_object* value, std::string* out);
/// The text of a JSON value.
std::string Json_ToText(const json_object* value);
