// UTF-8 helpers limited to 16-bit code points, and a few plain string helpers
// (widening, trimming, substring position, "#" line breaks of message texts).
// Every returned C string is a memory-manager block the caller frees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

/// Code point at the cursor; the cursor moves past it. The length comes from
/// the lead byte alone; a sequence cut short by the terminator stops there.
uint16_t UTF8_Decode(const char** cursor);
uint16_t UTF8_Decode(char** cursor);
/// Full code point (up to U+10FFFF) at the cursor; the cursor moves past it.
/// A stray or cut-short sequence gives U+FFFD and moves past the bytes read.
uint32_t UTF8_DecodeFull(const char** cursor);
/// Writes 1 to 3 bytes for the code point and moves the cursor past them.
void UTF8_Encode(char** cursor, uint16_t codePoint);
/// 1, 2 or 3: bytes that UTF8_Encode writes for the code point.
int UTF8_EncodedLength(uint16_t codePoint);
/// Number of characters of the text (0 for null).
int UTF8_Length(const char* text);
/// Copies the text with its terminator.
void UTF8_Copy(char* destination, const char* text);
/// 0 when equal, else the first differing code point of a minus that of b.
int UTF8_Compare(const char* a, const char* b);
/// As UTF8_Compare with ASCII letters folded to lower case.
int UTF8_CompareNoCase(const char* a, const char* b);
/// Compares at most n characters.
int UTF8_CompareN(const char* a, const char* b, int n);
/// First character position of `text` where `pattern` starts; null when none.
const char* UTF8_Find(const char* text, const char* pattern);
/// Where a cut of `text` at byte `at` keeps whole characters: `at` moved
/// back to the start of the character it falls in (the text's size for any
/// `at` past its end). More than three continuation bytes in a row are no
/// character, and leave `at` as it is.
size_t UTF8_CharacterStart(std::string_view text, size_t at);
/// Bytes of the longest start of `text` made of whole characters that takes
/// at most `units` UTF-16 units (a character past U+FFFF takes two).
size_t UTF8_PrefixOfUnits(const std::string& text, size_t units);

/// New 16-bit text: each byte becomes one unit of the same value.
uint16_t* String_Widen(const char* text);
/// New byte text keeping the low byte of every unit.
char* String_Narrow(const uint16_t* text);
/// Replaces *target (freed) by a copy of `text` without leading and trailing
/// bytes of value 32 or below; a null text stores null.
void String_TrimCopy(char** target, const char* text);
/// 1-based byte position of `pattern` in `text`; 0 when absent or null.
int String_Pos(const char* pattern, const char* text);
/// `text` with every "#" turned into `lineBreak` and every "\#" into "#";
/// other bytes are kept as they are.
std::string Text_HashToNewline(std::string_view text, char lineBreak);

/// Shows the "not implemented" message box and returns its result.
int StringToFont();
/// The vertex-buffer copy built-ins are not supported: always false.
bool VertexBuffer_CopyUnsupported();
