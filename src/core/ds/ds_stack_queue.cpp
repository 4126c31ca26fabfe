// CDS_Stack and CDS_Queue operations, including the queue's compaction.
#include "core/ds/ds_stack_queue.h"

#include "core/ds/ds_values.h"

// Every slot below the source's capacity becomes a copy of the source's slot;
// the capacity follows the source. False (nothing changed) when the array
// cannot grow.
static bool Ds_AssignValues(RValue** values, int32_t* capacity, const RValue* source, int32_t sourceCapacity)
{
    // Growing comes first and is the only step that can fail, so a refusal leaves slots and
    // capacity alone.
    if (sourceCapacity > *capacity) {
        RValue* grown = Ds_GrowValues(*values, sourceCapacity);
        if (grown == nullptr)
            return false;
        *values = grown;
        *capacity = sourceCapacity;
    }
    // Slots past the source's capacity are emptied before the capacity drops: going from 32 to 16
    // releases slots 16 to 31, which a later Clear, looping to the new capacity, would no longer
    // reach.
    for (int32_t i = 0; i < *capacity; ++i) {
        if (i < sourceCapacity)
            Ds_Store(&(*values)[i], &source[i]);
        else
            Ds_ReleaseToUndefined(&(*values)[i]);
    }
    *capacity = sourceCapacity;
    return true;
}

bool CDS_Stack::Push(const RValue* value)
{
    if (m_count >= m_capacity) {
        RValue* grown = Ds_GrowValues(m_values, m_count + 16);
        if (grown == nullptr)
            return false;
        m_values = grown;
        m_capacity = m_count + 16;
    }
    // The slot may still own a value left by Pop; Ds_Store releases it before copying the new one.
    Ds_Store(&m_values[m_count], value);
    ++m_count;
    return true;
}

RValue* CDS_Stack::Pop()
{
    if (m_count == 0)
        return nullptr;
    // Only the count moves. The slot keeps its value, so the returned pointer holds until a later
    // Push, Clear or Assign changes the slot or the array.
    --m_count;
    return &m_values[m_count];
}

void CDS_Stack::Clear()
{
    for (int32_t i = 0; i < m_capacity; ++i)
        Ds_Release(&m_values[i]);
    Ds_FreeValues(m_values);
    m_values = nullptr;
    m_count = 0;
    m_capacity = 0;
}

void CDS_Stack::Assign(const CDS_Stack* source)
{
    if (source == this)
        return;
    if (source == nullptr) {
        Clear();
        return;
    }
    if (Ds_AssignValues(&m_values, &m_capacity, source->m_values, source->m_capacity))
        m_count = source->m_count;
}

CDS_Queue::~CDS_Queue()
{
    // Clear keeps the queue's array, so the array needs its own free here, after its values are
    // released.
    Clear();
    Ds_FreeValues(m_values);
}

bool CDS_Queue::Enqueue(const RValue* value)
{
    // The tail is a slot index, not the number of live values, so slots freed at the front do not
    // delay growth; the compaction in Dequeue wins them back.
    if (m_tail >= m_capacity) {
        RValue* grown = Ds_GrowValues(m_values, m_tail + 16);
        if (grown == nullptr)
            return false;
        m_values = grown;
        m_capacity = m_tail + 16;
    }
    Ds_Store(&m_values[m_tail], value);
    ++m_tail;
    return true;
}

RValue* CDS_Queue::Dequeue()
{
    if (m_head == m_tail)
        return nullptr;
    RValue* result = &m_values[m_head];
    ++m_head;
    // With tail 40, taking slot 20 makes head 21, which is above both 16 and 20. The 19 live
    // values move from slots 21 to 39 into 0 to 18, and slot 20 stays untouched. The old copies
    // above stay owned by their slots until overwritten or cleared.
    if (m_head > 16 && m_head > m_tail / 2) {
        // move the live values to the front; the dequeued slot lies below the
        // range overwritten, so the caller can still read it
        int32_t live = m_tail - m_head;
        for (int32_t i = 0; i < live; ++i)
            Ds_Store(&m_values[i], &m_values[m_head + i]);
        m_tail = live;
        m_head = 0;
    }
    return result;
}

void CDS_Queue::Clear()
{
    m_tail = 0;
    m_head = 0;
    for (int32_t i = 0; i < m_capacity; ++i)
        Ds_ReleaseToUndefined(&m_values[i]);
}

void CDS_Queue::Assign(const CDS_Queue* source)
{
    if (source == this)
        return;
    if (source == nullptr) {
        Clear();
        return;
    }
    // Slots are copied index for index, dequeued ones included, so the source's head and tail fit
    // unchanged.
    if (Ds_AssignValues(&m_values, &m_capacity, source->m_values, source->m_capacity)) {
        m_tail = source->m_tail;
        m_head = source->m_head;
    }
}
