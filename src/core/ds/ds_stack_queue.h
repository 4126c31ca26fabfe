// CDS_Stack (last in, first out) and CDS_Queue (first in, first out): values
// held by copy in one growable array each.
#pragma once

#include <cstdint>

#include "core/rvalue.h"

class CDS_Stack {
public:
    CDS_Stack() = default;
    ~CDS_Stack() { Clear(); }
    CDS_Stack(const CDS_Stack&) = delete;
    CDS_Stack& operator=(const CDS_Stack&) = delete;

    /// False only when the stack is at its size limit.
    bool Push(const RValue* value);
    /// The popped value (still owned by its slot; copy it), or null when empty.
    RValue* Pop();
    RValue* Top() const { return m_count > 0 ? &m_values[m_count - 1] : nullptr; }
    bool Empty() const { return m_count == 0; }
    int32_t Size() const { return m_count; }
    /// Releases every slot (also those above the count) and frees the array.
    void Clear();
    void Assign(const CDS_Stack* source);

    char* WriteToString() const;
    bool ReadFromString(const char* text, bool legacy);

private:
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    RValue* m_values = nullptr;
};

class CDS_Queue {
public:
    CDS_Queue() = default;
    ~CDS_Queue();
    CDS_Queue(const CDS_Queue&) = delete;
    CDS_Queue& operator=(const CDS_Queue&) = delete;

    bool Enqueue(const RValue* value);
    /// The dequeued value (still owned by its slot; copy it), or null when empty.
    RValue* Dequeue();
    RValue* Head() const { return m_head < m_tail ? &m_values[m_head] : nullptr; }
    RValue* Tail() const { return m_head < m_tail ? &m_values[m_tail - 1] : nullptr; }
    bool Empty() const { return m_head == m_tail; }
    int32_t Size() const { return m_tail - m_head; }
    /// Head and tail 0, every slot released to undefined; the array is kept.
    void Clear();
    void Assign(const CDS_Queue* source);

    int32_t HeadIndex() const { return m_head; }
    int32_t TailIndex() const { return m_tail; }
    int32_t Capacity() const { return m_capacity; }

    char* WriteToString() const;
    bool ReadFromString(const char* text, bool legacy);

private:
    int32_t m_tail = 0;
    int32_t m_head = 0;
    int32_t m_capacity = 0;
    RValue* m_values = nullptr;
};
