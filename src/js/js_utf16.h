// UTF-16 copies of UTF-8 texts: the code units the language indexes strings
// by, kept by String objects so their methods index, search and cut without
// decoding the text again on each call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/rvalue.h"

/// A text's UTF-16 code units (code points above U+FFFF as surrogate
/// pairs). Bad bytes and sequences cut at the text's end read as U+FFFD.
/// Owned through a pointer value that carries the owned mark.
class C_UTF16String : public IValueOwned {
public:
    /// Units of the UTF-8 text up to its terminator.
    explicit C_UTF16String(const char* text);
    /// Units of a UTF-8 text whose terminator is at `bytes` (a NUL byte
    /// before it is the unit 0, as a string value made from units holds it).
    C_UTF16String(const char* text, size_t bytes);
    ~C_UTF16String() override;
    C_UTF16String(const C_UTF16String&) = delete;
    C_UTF16String& operator=(const C_UTF16String&) = delete;

    /// The units the text has, counted without making them.
    static size_t CountUnits(const char* text, size_t bytes);

    size_t Length() const { return m_length; }
    const char16_t* Data() const { return m_data; }
    /// The unit at i, 0 outside the text.
    char16_t At(double i) const { return i >= 0 && i < static_cast<double>(m_length) ? m_data[static_cast<size_t>(i)] : 0; }
    /// First position at or after `start` where the needle's units occur, or
    /// -1. An empty needle gives start, or the length when start is past it.
    int64_t IndexOf(const C_UTF16String& needle, size_t start) const;
    /// Last position at or before `start` where the needle occurs, or -1.
    int64_t LastIndexOf(const C_UTF16String& needle, int64_t start) const;
    /// The units start .. start + count - 1 (clamped to the text) as a new
    /// string value in `out` (its old contents are not released).
    void ToUTF8(RValue* out, size_t start, size_t count) const;

private:
    char16_t* m_data = nullptr;  // memory-manager block of exactly m_length units
    size_t m_length = 0;
};

/// Writes code point `c` (below 0x110000) as UTF-8 to `out` (room for four
/// bytes); returns the bytes written.
size_t JS_EncodeCodePoint(uint32_t c, char* out);
/// UTF-8 text of `count` UTF-16 units, written to `out` (at least count x 3
/// bytes; no terminator): a high surrogate directly followed by a low one is
/// one code point, every other unit (a lone surrogate too) stands for
/// itself, and a unit 0 is a NUL byte. Returns the bytes written.
size_t JS_UnitsToUTF8(const char16_t* units, size_t count, char* out);
/// The bytes JS_UnitsToUTF8 writes for the units.
size_t JS_UnitsUTF8Length(const char16_t* units, size_t count);
/// The same as a new string value in `out` (its old contents are not
/// released); its record's length counts the NUL bytes inside.
void JS_UnitsToValue(RValue* out, const char16_t* units, size_t count);

/// Joins keep one encoding per string: a high surrogate at the end of
/// `left` (its three-byte form) followed by a low one at the start of
/// `right` is the one four-byte character of the pair. True when the texts
/// meet so, with that character in `pair`: the join writes it in place of
/// the last three bytes of left and the first three of right.
bool JS_SurrogateSeam(const char* left, size_t leftLength, const char* right, size_t rightLength, char pair[4]);
/// A new record (refCount 1) of the first text followed by the second,
/// joined at a surrogate seam as above.
RefString* JS_ConcatTexts(const char* a, int32_t lengthA, const char* b, int32_t lengthB);

/// The UTF-16 unit at position `index` of a UTF-8 text of `bytes` bytes,
/// decoded only up to it; false past the end.
bool JS_CodeUnitAt(const char* text, size_t bytes, size_t index, char16_t* unit);
