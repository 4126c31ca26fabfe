// Robin Hood insertion, back-shift removal and doubling of IntHashMapBase.
#include "world/layers/int_hash_map.h"

#include "core/memory_manager.h"

// Stores entries in one slot array, where each sits at or after its home slot, hash & m_mask, and
// probing wraps at the end. Insert, Find and Remove all rely on one order: no entry is passed by
// another that is closer to its home. Insert calls Grow when the table is too full, and Grow calls
// Init and then Insert again for the old entries.
void IntHashMapBase::Init(int32_t capacity)
{
    Slot* slots = static_cast<Slot*>(std::calloc(static_cast<size_t>(capacity), sizeof(Slot)));
    if (slots == nullptr)
        MemoryManager_OutOfMemory(static_cast<long long>(capacity) * static_cast<long long>(sizeof(Slot)));
    std::free(m_slots);
    ++m_changes;
    m_slots = slots;
    m_capacity = capacity;
    m_mask = capacity - 1;
    m_count = 0;
    // single precision, truncated: 102 for 128 slots, 204 for 256
    m_threshold = static_cast<int32_t>(static_cast<float>(capacity) * 0.8f);
}

int32_t IntHashMapBase::Find(int32_t key) const
{
    const int32_t h = HashOf(key);
    int32_t slot = h & m_mask;
    int32_t probes = 0;
    // A resident closer to its home than the probe count proves the key absent, since Insert would
    // have displaced it. For keys of 0 or more, equal hashes mean equal keys.
    while (m_slots[slot].hash != 0 && probes <= Distance(slot, m_slots[slot].hash)) {
        if (m_slots[slot].hash == h)
            return slot;
        slot = (slot + 1) & m_mask;
        ++probes;
    }
    return -1;
}

void IntHashMapBase::Insert(int32_t key, void* value)
{
    if (HashOf(key) == 0)
        return;  // -1 and 2147483647 cannot be stored
    ++m_changes;
    // At 128 slots the threshold is 102, so the table doubles when an insertion finds 103 entries.
    if (m_count > m_threshold)
        Grow();
    ++m_count;
    Slot carried{key, value, HashOf(key)};
    int32_t slot = carried.hash & m_mask;
    int32_t d = 0;
    for (;;) {
        Slot& resident = m_slots[slot];
        if (resident.hash == 0) {
            resident = carried;
            return;
        }
        int32_t residentDistance = Distance(slot, resident.hash);
        // The entry farther from home takes the slot and the displaced one travels on, resuming
        // from its own distance.
        if (residentDistance < d) {
            Slot t = resident;
            resident = carried;
            carried = t;
            d = residentDistance;
        } else if (residentDistance == d && resident.hash == carried.hash && resident.key == carried.key) {
            // the key was present: its value is replaced and the count stays
            resident.value = carried.value;
            --m_count;
            return;
        }
        slot = (slot + 1) & m_mask;
        ++d;
    }
}

void IntHashMapBase::Remove(int32_t key)
{
    int32_t slot = Find(key);
    if (slot < 0)
        return;
    ++m_changes;
    for (;;) {
        int32_t next = (slot + 1) & m_mask;
        if (m_slots[next].hash == 0 || Distance(next, m_slots[next].hash) == 0)
            break;
        // Later entries move one slot nearer home, so no gap cuts a probe short; an empty slot or
        // an entry already at home ends the run.
        m_slots[slot] = m_slots[next];
        slot = next;
    }
    m_slots[slot].hash = 0;
    m_slots[slot].value = nullptr;
    --m_count;
}

void IntHashMapBase::Grow()
{
    Slot* old = m_slots;
    int32_t oldCapacity = m_capacity;
    // Init frees m_slots, so it must not still point at the old slots, which the loop below reads.
    m_slots = nullptr;
    Init(oldCapacity * 2);
    for (int32_t i = 0; i < oldCapacity; ++i)
        if (old[i].hash != 0)
            Insert(old[i].key, old[i].value);
    std::free(old);
}
