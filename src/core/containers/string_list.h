// Lines of a text buffer that the list owns: nodes point into the buffer.
#pragma once

#include <cstdint>

struct TStringListNode {
    TStringListNode* next;
    char* value;  // points into the owned text buffer
};

class TStringList {
public:
    TStringList() = default;
    ~TStringList() { Clear(); }
    TStringList(const TStringList&) = delete;
    TStringList& operator=(const TStringList&) = delete;

    /// Appends a line pointer.
    TStringListNode* Add(char* value);
    /// Frees every node and the owned text buffer.
    void Clear();
    /// Takes ownership of a memory-manager text block; a different previous
    /// buffer is freed together with the lines pointing into it.
    void SetText(char* text);
    char* Text() const { return m_text; }

    TStringListNode* First() const { return m_first; }
    int32_t Count() const { return m_count; }

private:
    TStringListNode* m_first = nullptr;
    TStringListNode* m_last = nullptr;
    int32_t m_count = 0;
    char* m_text = nullptr;
};
