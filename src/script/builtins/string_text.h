// Small text helpers shared by the string built-ins: character stepping over
// UTF-8 by lead byte, and setting a built-in's string result.
#pragma once

#include <cstdint>
#include <string>

#include "core/rvalue.h"

/// Pointer past `count` characters of `text`, stopping at the terminator.
const char* Text_SkipChars(const char* text, int64_t count);
/// Number of characters between `text` and `end` (end lies within text).
int64_t Text_CountChars(const char* text, const char* end);
/// Byte length of the character at `p` (0 at the terminator).
size_t Text_CharBytes(const char* p);
/// Makes `result` a new string holding `text`; a text longer than a string
/// record can hold is treated as an allocation failure.
void Text_SetResult(RValue* result, const std::string& text);
