// CDS_Priority operations: pairs kept unordered, extremes found by a scan in
// which ties go to the lowest slot.
#include "core/ds/ds_priority.h"

#include "core/ds/ds_compare.h"
#include "core/ds/ds_values.h"

// Grows both arrays to the same capacity. The capacities change only after both growths succeed,
// so if the second fails the old limit stays in force and the next Add tries again.
bool CDS_Priority::Reserve(int32_t capacity)
{
    RValue* values = Ds_GrowValues(m_values, capacity);
    if (values == nullptr)
        return false;
    // Stored at once, so the grown array is not lost if growing the priorities fails.
    m_values = values;
    RValue* priorities = Ds_GrowValues(m_priorities, capacity);
    if (priorities == nullptr)
        return false;
    m_priorities = priorities;
    m_valueCapacity = capacity;
    m_priorityCapacity = capacity;
    return true;
}

bool CDS_Priority::Add(const RValue* value, const RValue* priority)
{
    // Grows 16 slots at a time: the first Add reserves 16, the seventeenth 32.
    if (m_count >= m_valueCapacity && !Reserve(m_count + 16))
        return false;
    Ds_Store(&m_values[m_count], value);
    Ds_Store(&m_priorities[m_count], priority);
    ++m_count;
    return true;
}

int32_t CDS_Priority::IndexOf(const RValue* value) const
{
    for (int32_t i = 0; i < m_count; ++i)
        if (Ds_CompareValues(&m_values[i], value, g_DsPrecision) == 0)
            return i;
    return -1;
}

// The result points into the array itself, so an Add that grows it, a removal or Clear can leave
// it stale.
RValue* CDS_Priority::FindPriority(const RValue* value) const
{
    int32_t i = IndexOf(value);
    return i < 0 ? nullptr : &m_priorities[i];
}

// Needs at least one pair, since it returns 0 even when empty; callers check first. The strict
// comparison keeps the earlier slot: for priorities 5, 2, 2 the minimum is slot 1.
int32_t CDS_Priority::Scan(bool max) const
{
    int32_t best = 0;
    for (int32_t i = 1; i < m_count; ++i) {
        int32_t c = Ds_CompareValues(&m_priorities[i], &m_priorities[best], g_DsPrecision);
        if (max ? c > 0 : c < 0)
            best = i;
    }
    return best;
}

RValue* CDS_Priority::FindMin() const { return m_count == 0 ? nullptr : &m_values[Scan(false)]; }
RValue* CDS_Priority::FindMax() const { return m_count == 0 ? nullptr : &m_values[Scan(true)]; }

void CDS_Priority::RemoveAt(int32_t index, RValue* out)
{
    int32_t last = m_count - 1;
    // the removed value moves into the result without a reference change
    *out = m_values[index];
    Ds_Release(&m_priorities[index]);
    // The last pair fills the gap, so removing slot 0 of A, B, C leaves C, B.
    if (index != last) {
        m_values[index] = m_values[last];
        m_priorities[index] = m_priorities[last];
    }
    // The old contents now belong to `out` or to the filled slot; the zeros stop Clear from
    // releasing them again.
    m_values[last] = RValue_Real(0);
    m_priorities[last] = RValue_Real(0);
    m_count = last;
}

void CDS_Priority::DeleteMin(RValue* out)
{
    *out = RValue_Real(0);
    if (m_count > 0)
        RemoveAt(Scan(false), out);
}

void CDS_Priority::DeleteMax(RValue* out)
{
    *out = RValue_Real(0);
    if (m_count > 0)
        RemoveAt(Scan(true), out);
}

// Removes only the first match and does nothing when there is none.
void CDS_Priority::DeleteValue(const RValue* value)
{
    int32_t i = IndexOf(value);
    if (i < 0)
        return;
    int32_t last = m_count - 1;
    if (i != last) {
        Ds_Store(&m_values[i], &m_values[last]);
        Ds_Store(&m_priorities[i], &m_priorities[last]);
    }
    // The dropped slot keeps its contents until an Add stores over them or Clear releases them.
    m_count = last;
}

void CDS_Priority::ChangePriority(const RValue* value, const RValue* priority)
{
    int32_t i = IndexOf(value);
    if (i >= 0)
        Ds_Store(&m_priorities[i], priority);
}

void CDS_Priority::Clear()
{
    // Runs to the capacity, not the count, because slots past the count can still hold values
    // after DeleteValue.
    for (int32_t i = 0; i < m_valueCapacity; ++i)
        Ds_Release(&m_values[i]);
    for (int32_t i = 0; i < m_priorityCapacity; ++i)
        Ds_Release(&m_priorities[i]);
    Ds_FreeValues(m_values);
    Ds_FreeValues(m_priorities);
    m_values = nullptr;
    m_priorities = nullptr;
    m_count = 0;
    m_valueCapacity = 0;
    m_priorityCapacity = 0;
}

void CDS_Priority::Assign(const CDS_Priority* source)
{
    // Clearing first would empty the source as well.
    if (source == this)
        return;
    Clear();
    if (source == nullptr || source->m_count == 0)
        return;
    if (!Reserve(source->m_valueCapacity))
        return;
    for (int32_t i = 0; i < source->m_count; ++i) {
        RValue_Copy(&m_values[i], &source->m_values[i]);
        RValue_Copy(&m_priorities[i], &source->m_priorities[i]);
    }
    m_count = source->m_count;
}
