// The growable text buffer the standard objects build their text results in:
// one memory-manager block, always NUL-terminated, handed over to the
// string value at the end without another copy.
#pragma once

#include <cstddef>

#include "core/rvalue.h"

class TextBuffer {
public:
    TextBuffer() = default;
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;
    ~TextBuffer() { Free(); }

    /// Room for n more bytes: when capacity - used - 1 < n the capacity grows
    /// to 3/2 of itself (of n when 0), at least 3/2 of (n + used). Returns the
    /// free space, which starts at the terminator.
    char* Grow(size_t n);
    /// Appends the text up to its terminator; null appends nothing.
    void Append(const char* text);
    /// Appends `n` bytes. A high surrogate at the end of the buffer and a
    /// low one at the start of the text become their pair's character
    /// (JS_SurrogateSeam), so a text is appended in whole characters.
    void Append(const char* text, size_t n);
    void AppendChar(char c) { Append(&c, 1); }
    /// Frees the block and zeroes the fields.
    void Free();
    /// Makes `out` (its old contents are not released) a new string holding
    /// the text; the block goes with it and the buffer is empty again.
    void MoveToValue(RValue* out);

    const char* Text() const { return m_chars != nullptr ? m_chars : ""; }
    size_t Length() const { return m_used; }
    size_t Capacity() const { return m_capacity; }

private:
    char* m_chars = nullptr;
    size_t m_capacity = 0;
    size_t m_used = 0;
};
