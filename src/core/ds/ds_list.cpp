// CDS_List operations: growth, insertion and removal by raw moves, search,
// sort, shuffle, and clearing with destruction of nested containers.
#include "core/ds/ds_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/ds/ds_compare.h"
#include "core/ds/ds_registry.h"
#include "core/ds/ds_sort.h"
#include "core/ds/ds_values.h"
#include "core/random.h"

CDS_List::~CDS_List()
{
    Clear();
    Ds_FreeValues(m_values);
}

bool CDS_List::Reserve(int32_t capacity)
{
    RValue* grown = Ds_GrowValues(m_values, capacity);
    if (grown == nullptr)
        return false;
    m_values = grown;
    m_capacity = capacity;
    return true;
}

bool CDS_List::Add(const RValue* value)
{
    if (m_count >= m_capacity) {
        int32_t step = m_capacity < 128 ? 16 : m_capacity / 8;
        if (!Reserve(m_count + step))
            return false;
    }
    Ds_Store(&m_values[m_count], value);
    ++m_count;
    return true;
}

bool CDS_List::Insert(int32_t index, const RValue* value)
{
    if (index < 0 || index > m_count)
        return true;
    if (m_count >= m_capacity && !Reserve(m_count + 16))
        return false;
    // slots at or past count never hold a reference, so the move may overwrite one
    std::memmove(&m_values[index + 1], &m_values[index], sizeof(RValue) * (m_count - index));
    m_values[index] = RValue_Real(0);
    RValue_Copy(&m_values[index], value);
    ++m_count;
    return true;
}

bool CDS_List::Set(int32_t index, const RValue* value, RValue* old)
{
    if (index < 0 || index >= DS_MAX_ELEMENTS)
        return false;
    int32_t count = index >= m_count ? index + 1 : m_count;
    if (count >= m_capacity && !Reserve(count + 16 <= DS_MAX_ELEMENTS ? count + 16 : DS_MAX_ELEMENTS))
        return false;
    m_count = count;
    RValue* slot = &m_values[index];
    if (old != nullptr) {
        Ds_Release(old);
        RValue_Copy(old, slot);
    }
    Ds_Store(slot, value);
    return true;
}

void CDS_List::Replace(int32_t index, const RValue* value)
{
    if (index < 0 || index >= m_count)
        return;
    Ds_Store(&m_values[index], value);
}

void CDS_List::Delete(int32_t index)
{
    if (index < 0 || index >= m_count)
        return;
    Ds_Release(&m_values[index]);
    std::memmove(&m_values[index], &m_values[index + 1], sizeof(RValue) * (m_count - index - 1));
    m_values[m_count - 1] = RValue_Real(0);
    --m_count;
}

RValue* CDS_List::GetItem(int32_t index) const
{
    if (index < 0 || index >= m_count)
        return nullptr;
    return &m_values[index];
}

int32_t CDS_List::FindIndex(const RValue* value) const
{
    for (int32_t i = 0; i < m_count; ++i)
        if (Ds_CompareValues(&m_values[i], value, g_DsPrecision) == 0)
            return i;
    return -1;
}

namespace {

// Kinds whose values the value comparison orders consistently among
// themselves (reals and bools, integers, strings, pointers, undefined);
// -1 for anything else.
int32_t OrderedGroup(const RValue& v)
{
    switch (RValue_Kind(v)) {
    case VALUE_REAL:
    case VALUE_BOOL: return std::isnan(v.val) ? -1 : 0;
    case VALUE_INT32:
    case VALUE_INT64: return 1;
    case VALUE_STRING: return v.pRefString != nullptr && v.pRefString->text != nullptr ? 2 : -1;
    case VALUE_PTR: return 3;
    case VALUE_UNDEFINED: return 4;
    default: return -1;
    }
}

// Reals compare as floats within the precision, which orders them only when
// no two distinct floats lie within it (and no float is infinite): checked on
// the sorted result, where the closest distinct values are neighbours.
bool RealsSortedConsistently(const RValue* values, int32_t count, bool ascending, double precision)
{
    for (int32_t i = 1; i < count; ++i) {
        const float a = static_cast<float>(values[i - 1].val), b = static_cast<float>(values[i].val);
        const int32_t c = Ds_CompareValues(&values[i - 1], &values[i], precision);
        if (a == b ? c != 0 : (c == 0 || (ascending ? a > b || c > 0 : a < b || c < 0)))
            return false;
    }
    return true;
}

// Insertion sort, each value moving left while the comparison with its left
// neighbour says so: the order every list sort gives.
void InsertionSort(RValue* values, int32_t count, bool ascending, double precision)
{
    for (int32_t i = 1; i < count; ++i)
        for (int32_t j = i; j >= 1 && (Ds_CompareValues(&values[j - 1], &values[j], precision) > 0) == ascending; --j)
            std::swap(values[j - 1], values[j]);
}

}  // namespace

void CDS_List::Sort(bool ascending)
{
    const double precision = g_DsPrecision;
    if (m_count < 2)
        return;
    // Across kinds the comparison is not symmetric, so only the insertion
    // rule itself gives its order; within one ordered kind a stable merge
    // sort gives the same order in O(n log n).
    const int32_t group = OrderedGroup(m_values[0]);
    for (int32_t i = 1; i < m_count && group >= 0; ++i)
        if (OrderedGroup(m_values[i]) != group) {
            InsertionSort(m_values, m_count, ascending, precision);
            return;
        }
    if (group < 0) {
        InsertionSort(m_values, m_count, ascending, precision);
        return;
    }
    std::vector<RValue> original;
    if (group == 0)
        original.assign(m_values, m_values + m_count);
    if (ascending) {
        // a later x goes ahead of an earlier y only when y compares above x
        Ds_StableSort(m_values, static_cast<size_t>(m_count), [precision](const RValue& x, const RValue& y) {
            return Ds_CompareValues(&y, &x, precision) > 0;
        });
    } else {
        // descending moves each value past the equal ones before it:
        // reversing first and sorting stably gives that order
        std::reverse(m_values, m_values + m_count);
        Ds_StableSort(m_values, static_cast<size_t>(m_count), [precision](const RValue& x, const RValue& y) {
            return Ds_CompareValues(&y, &x, precision) < 0;
        });
    }
    if (group == 0 && !RealsSortedConsistently(m_values, m_count, ascending, precision)) {
        std::copy(original.begin(), original.end(), m_values);
        InsertionSort(m_values, m_count, ascending, precision);
    }
}

void CDS_List::Shuffle()
{
    for (int64_t n = 0; n < 8LL * m_count; ++n) {
        int32_t a = static_cast<int32_t>(Random_Int(m_count));
        int32_t b = static_cast<int32_t>(Random_Int(m_count));
        std::swap(m_values[a], m_values[b]);
    }
}

void CDS_List::Clear()
{
    DsBusyScope busy(this);
    for (int32_t i = 0; i < m_count; ++i) {
        if (Ds_IsNestedMark(m_values[i].kind))
            Ds_DestroyNested(&m_values[i]);
        Ds_ReleaseToUndefined(&m_values[i]);
    }
    m_count = 0;
}

void CDS_List::Assign(const CDS_List* source)
{
    if (source == this)
        return;
    if (source == nullptr) {
        Clear();
        return;
    }
    for (int32_t i = 0; i < m_capacity; ++i)
        Ds_ReleaseToUndefined(&m_values[i]);
    m_count = 0;
    if (source->m_capacity > m_capacity && !Reserve(source->m_capacity))
        return;
    for (int32_t i = 0; i < source->m_count; ++i) {
        m_values[i] = RValue_Real(0);
        Ds_CopyOwnedValue(&m_values[i], &source->m_values[i]);
    }
    for (int32_t i = source->m_count; i < m_capacity; ++i)
        m_values[i] = RValue_Real(0);
    m_count = source->m_count;
}
