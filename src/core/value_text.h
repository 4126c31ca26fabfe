// Text form of values: what string conversion, messages and the interpreter's
// conversion to text print for any value, arrays and objects included.
#pragma once

#include <cstdint>
#include <string>

#include "core/rvalue.h"

/// Appends a text to a growable memory-manager buffer given as (write
/// position, buffer start, capacity); the buffer stays NUL-terminated.
void Text_Append(char** cursor, char** start, int32_t* capacity, const char* text);
/// Appends the text form of a value.
void RValue_AppendText(char** cursor, char** start, int32_t* capacity, const RValue* value);
/// The text form of a value as a new memory-manager block (release with VM_Free).
char* RValue_TextForm(const RValue* value);
/// `x` through `format` (one double conversion, such as "%g" or "%f"); when
/// that text would read back as another number, the fewest "%.Ng" digits
/// that read back as `x`.
std::string Text_RealThatReadsBack(const char* format, double x);
