// CDS_Priority: values with a priority each, unordered, with min and max scans.
#pragma once

#include <cstdint>

#include "core/rvalue.h"

class CDS_Priority {
public:
    CDS_Priority() = default;
    ~CDS_Priority() { Clear(); }
    CDS_Priority(const CDS_Priority&) = delete;
    CDS_Priority& operator=(const CDS_Priority&) = delete;

    bool Add(const RValue* value, const RValue* priority);
    /// Priority of the first value that compares equal, or null.
    RValue* FindPriority(const RValue* value) const;
    RValue* FindMin() const;
    RValue* FindMax() const;
    /// `out` becomes the real 0, then (when not empty) the removed value.
    void DeleteMin(RValue* out);
    void DeleteMax(RValue* out);
    void DeleteValue(const RValue* value);
    void ChangePriority(const RValue* value, const RValue* priority);
    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    /// Value and priority i in storage order (i below Size()).
    const RValue* ValueAt(int32_t i) const { return &m_values[i]; }
    const RValue* PriorityAt(int32_t i) const { return &m_priorities[i]; }
    void Clear();
    void Assign(const CDS_Priority* source);

    char* WriteToString() const;
    bool ReadFromString(const char* text, bool legacy);

private:
    int32_t Scan(bool max) const;
    int32_t IndexOf(const RValue* value) const;
    void RemoveAt(int32_t index, RValue* out);
    bool Reserve(int32_t capacity);

    int32_t m_count = 0;
    int32_t m_valueCapacity = 0;
    RValue* m_values = nullptr;
    int32_t m_priorityCapacity = 0;
    RValue* m_priorities = nullptr;
};
