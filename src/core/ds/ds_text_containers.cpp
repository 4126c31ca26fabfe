// Text form of stacks, queues, lists, priority queues and grids. Reads decode
// into temporaries first, so bad text leaves the container as it was.
#include <cstring>

#include "core/ds/ds_grid.h"
#include "core/ds/ds_list.h"
#include "core/ds/ds_priority.h"
#include "core/ds/ds_stack_queue.h"
#include "core/ds/ds_text.h"
#include "core/ds/ds_values.h"
#include "core/memory_stream.h"

// Moves read values into a value array of `capacity` slots (raw moves: the
// array takes over the vector's references).
static RValue* MoveIntoArray(RValue* array, int32_t capacity, std::vector<RValue>& values)
{
    RValue* grown = Ds_GrowValues(array, capacity);
    if (grown == nullptr)
        return array;
    // Slots are overwritten without a release, so the array must own nothing at this point. Slots
    // beyond the values read become real 0.
    for (int32_t i = 0; i < capacity; ++i)
        grown[i] = i < static_cast<int32_t>(values.size()) ? values[i] : RValue_Real(0);
    // The references now belong to the array; emptying the vector keeps a later
    // DsText_ReleaseValues from releasing them a second time.
    values.clear();
    return grown;
}

char* CDS_Stack::WriteToString() const
{
    CStream* s = DsText_Begin(DS_STREAM_STACK);
    s->WriteInteger(m_count);
    // Values go out from bottom to top, so reading them back in order restores the same top.
    for (int32_t i = 0; i < m_count; ++i)
        WriteValue(s, &m_values[i]);
    return DsText_Finish(s);
}

bool CDS_Stack::ReadFromString(const char* text, bool legacy)
{
    DsTextReader reader(text, DS_STREAM_STACK, legacy);
    int32_t count = 0;
    std::vector<RValue> values;
    // The checks run left to right: the id, then a count that fits the bytes left, then the
    // values. ReadValues releases what it read if it fails, so this return has nothing to free.
    if (!reader.IdOk() || !reader.ReadCount(&count, 1) || !reader.ReadValues(&values, count))
        return false;
    // The old contents go only after the whole text has decoded. Clear also frees the array, which
    // is why a new one is started from null.
    Clear();
    m_values = MoveIntoArray(nullptr, count, values);
    m_capacity = m_values != nullptr ? count : 0;
    m_count = m_capacity;
    return true;
}

char* CDS_Queue::WriteToString() const
{
    CStream* s = DsText_Begin(DS_STREAM_QUEUE);
    s->WriteInteger(m_tail);
    s->WriteInteger(m_head);
    s->WriteInteger(m_capacity);
    // The whole array is written, dequeued and unused slots included, so the stored head and tail
    // keep pointing at the same slots.
    for (int32_t i = 0; i < m_capacity; ++i)
        WriteValue(s, &m_values[i]);
    return DsText_Finish(s);
}

bool CDS_Queue::ReadFromString(const char* text, bool legacy)
{
    DsTextReader reader(text, DS_STREAM_QUEUE, legacy);
    if (!reader.IdOk())
        return false;
    int32_t tail = reader.ReadInt();
    int32_t head = reader.ReadInt();
    int32_t capacity = 0;
    std::vector<RValue> values;
    // The indices must satisfy 0 <= head <= tail <= capacity. Tail 5, head 2 and capacity 16 give
    // live slots 2, 3 and 4. A text cut short before the capacity fails in ReadCount, whatever
    // ReadInt returned for the indices.
    if (!reader.ReadCount(&capacity, 1) || head < 0 || head > tail || tail > capacity ||
        !reader.ReadValues(&values, capacity))
        return false;
    Clear();
    // Clear kept the queue's array with every slot undefined, so it is resized here and its slots
    // can be overwritten directly.
    m_values = MoveIntoArray(m_values, capacity, values);
    m_capacity = capacity;
    m_tail = tail;
    m_head = head;
    return true;
}

char* CDS_List::WriteToString() const
{
    CStream* s = DsText_Begin(DS_STREAM_LIST);
    s->WriteInteger(m_count);
    for (int32_t i = 0; i < m_count; ++i)
        WriteValue(s, &m_values[i]);
    return DsText_Finish(s);
}

bool CDS_List::ReadFromString(const char* text, bool legacy)
{
    DsTextReader reader(text, DS_STREAM_LIST, legacy);
    int32_t count = 0;
    std::vector<RValue> values;
    if (!reader.IdOk() || !reader.ReadCount(&count, 1) || !reader.ReadValues(&values, count))
        return false;
    Clear();
    // The array is resized only when the count exceeds its capacity. Otherwise the values are
    // placed in the existing slots by plain assignment, which relies on Clear having left them
    // owning nothing.
    if (count > m_capacity) {
        m_values = MoveIntoArray(m_values, count, values);
        m_capacity = count;
    } else {
        for (int32_t i = 0; i < count; ++i)
            m_values[i] = values[i];
    }
    m_count = count;
    return true;
}

char* CDS_Priority::WriteToString() const
{
    CStream* s = DsText_Begin(DS_STREAM_PRIORITY);
    s->WriteInteger(m_count);
    // All priorities come first, then all values in the same order, so entry i of one block
    // belongs to entry i of the other.
    for (int32_t i = 0; i < m_count; ++i)
        WriteValue(s, &m_priorities[i]);
    for (int32_t i = 0; i < m_count; ++i)
        WriteValue(s, &m_values[i]);
    return DsText_Finish(s);
}

bool CDS_Priority::ReadFromString(const char* text, bool legacy)
{
    DsTextReader reader(text, DS_STREAM_PRIORITY, legacy);
    int32_t count = 0;
    std::vector<RValue> priorities;
    std::vector<RValue> values;
    // Each entry takes two records, one priority and one value, hence the 2: a count of 10 needs
    // at least 80 bytes in the current form.
    if (!reader.IdOk() || !reader.ReadCount(&count, 2) || !reader.ReadValues(&priorities, count))
        return false;
    if (!reader.ReadValues(&values, count)) {
        // The failed read released only its own vector; the priorities decoded before it must be
        // released here.
        DsText_ReleaseValues(&priorities);
        return false;
    }
    Clear();
    if (count == 0)
        return true;
    m_priorities = MoveIntoArray(nullptr, count, priorities);
    m_values = MoveIntoArray(nullptr, count, values);
    // Both arrays were sized to exactly `count`, so the capacities and the count agree.
    m_priorityCapacity = m_valueCapacity = m_count = count;
    return true;
}

char* CDS_Grid::WriteToString() const
{
    CStream* s = DsText_Begin(DS_STREAM_GRID);
    s->WriteInteger(m_width);
    s->WriteInteger(m_height);
    // A grid may be 2^31 columns wide with no rows: only its cells are visited.
    for (int32_t x = 0; m_height > 0 && x < m_width; ++x)
        for (int32_t y = 0; y < m_height; ++y)
            WriteValue(s, CellPtr(x, y));
    return DsText_Finish(s);
}

bool CDS_Grid::ReadFromString(const char* text, bool legacy)
{
    DsTextReader reader(text, DS_STREAM_GRID, legacy);
    if (!reader.IdOk())
        return false;
    int32_t width = reader.ReadInt();
    int32_t height = reader.ReadInt();
    // SizeOk runs before the product, which is taken in 64 bits. A 10 by 10 grid in the current
    // form needs at least 400 bytes left.
    if (!SizeOk(width, height) || static_cast<int64_t>(width) * height * reader.MinRecordSize() > reader.Remaining())
        return false;
    std::vector<RValue> cells;
    if (!reader.ReadValues(&cells, width * height))
        return false;
    SetSize(width, height);
    size_t i = 0;
    // Cells are taken column by column as WriteToString wrote them: for 2 by 3 the order is (0,0),
    // (0,1), (0,2), (1,0), (1,1), (1,2).
    for (int32_t x = 0; height > 0 && x < width; ++x)
        for (int32_t y = 0; y < height; ++y)
            *CellPtr(x, y) = cells[i++];  // new cells are real 0: nothing to release
    return true;
}
