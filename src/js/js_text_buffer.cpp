// The growable NUL-terminated text buffer handed to a string value without a copy.
#include "js/js_text_buffer.h"

#include <cstdint>
#include <cstring>

#include "core/memory_manager.h"
#include "js/js_utf16.h"

// Builds text in one block that is replaced when it runs out of room. Grow returns the write
// position, and Append writes there, advances m_used and restores the terminator. Replacement
// frees the old block, so pointers taken earlier go stale. MoveToValue ends the cycle by giving
// the block to a string record.
char* TextBuffer::Grow(size_t n)
{
    // Capacity 0 is tested first because the unsigned subtraction would wrap.
    if (m_capacity == 0 || m_capacity - m_used - 1 < n) {
        size_t grown = (m_capacity == 0 ? n : m_capacity) * 3 / 2;
        // With capacity 30, 20 used and n 15, grown is 45 and least is 52, so 52 wins.
        size_t least = (n + m_used) * 3 / 2;
        if (grown < least)
            grown = least;
        if (grown < m_used + n + 1)  // n of 0 or 1 on an empty buffer
            grown = m_used + n + 1;
        if (grown >= static_cast<size_t>(INT32_MAX))
            MemoryManager_OutOfMemory(static_cast<long long>(grown));
        auto* chars = static_cast<char*>(MemoryManager_Alloc(static_cast<int32_t>(grown), __FILE__, __LINE__, false));
        if (m_chars != nullptr)
            std::memcpy(chars, m_chars, m_used + 1);
        else
            chars[0] = '\0';
        MemoryManager_Free(m_chars);
        m_chars = chars;
        m_capacity = grown;
    }
    return m_chars + m_used;
}

void TextBuffer::Append(const char* text)
{
    if (text != nullptr)
        Append(text, std::strlen(text));
}

void TextBuffer::Append(const char* text, size_t n)
{
    char* free = Grow(n + 1);
    char pair[4];
    // The pair starts three bytes back, over the high half: with 10 used it fills bytes 7 to 10,
    // and the rest follows at 11.
    if (JS_SurrogateSeam(m_chars, m_used, text, n, pair)) {
        // the pair takes one byte more than the high half it replaces
        std::memcpy(free - 3, pair, 4);
        ++free;
        ++m_used;
        text += 3;
        n -= 3;
    }
    if (n > 0)
        std::memcpy(free, text, n);
    m_used += n;
    m_chars[m_used] = '\0';
}

void TextBuffer::Free()
{
    MemoryManager_Free(m_chars);
    m_chars = nullptr;
    m_capacity = 0;
    m_used = 0;
}

void TextBuffer::MoveToValue(RValue* out)
{
    RefString* record = m_chars != nullptr
                            ? RefString_Adopt(m_chars, static_cast<int32_t>(m_used), static_cast<int32_t>(m_capacity))
                            : RefString_Create("");
    // Ownership is dropped only if the record took this very block; otherwise the destructor still
    // frees it.
    if (record != nullptr && record->text == m_chars) {
        m_chars = nullptr;
        m_capacity = 0;
        m_used = 0;
    }
    *out = RValue_StringRecord(record);
}
