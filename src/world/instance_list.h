// An object's list of instances: insertion order kept, appends and removals
// in constant time. A removal leaves an empty slot so that a walk by slot
// number neither skips nor repeats an instance; the slots are packed once
// the empty ones outnumber the instances.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "world/collision_boxes.h"

class CInstance;

class CInstanceList {
public:
    void Append(CInstance* instance);
    /// Removes the first occurrence; false when the instance is absent.
    bool Remove(CInstance* instance);
    void Clear();

    /// Number of instances (each occurrence counts).
    size_t size() const { return m_live; }
    bool empty() const { return m_live == 0; }
    /// Slots in order, null where an instance was removed; a walk by slot
    /// number sees the instances appended while it runs.
    size_t SlotCount() const { return m_slots.size(); }
    CInstance* Slot(size_t k) const { return m_slots[k]; }
    /// The instances in order.
    std::vector<CInstance*> Instances() const;
    /// Slot of the instance's first occurrence (SIZE_MAX when absent) and
    /// how many times it is listed.
    size_t SlotOf(const CInstance* instance, uint32_t* occurrences) const;
    /// Changes whenever slots move (packing, clearing).
    uint64_t Generation() const { return m_generation; }

    /// Iteration over the instances (empty slots skipped).
    class Iterator {
    public:
        Iterator(const std::vector<CInstance*>* slots, size_t at) : m_slots(slots), m_at(at) { Skip(); }
        CInstance* operator*() const { return (*m_slots)[m_at]; }
        Iterator& operator++()
        {
            ++m_at;
            Skip();
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_at != other.m_at; }

    private:
        void Skip()
        {
            while (m_at < m_slots->size() && (*m_slots)[m_at] == nullptr)
                ++m_at;
        }
        const std::vector<CInstance*>* m_slots;
        size_t m_at;
    };
    Iterator begin() const { return Iterator(&m_slots, 0); }
    Iterator end() const { return Iterator(&m_slots, m_slots.size()); }

    /// The list walks' packed-box entries of the slots (collision_boxes.h
    /// fills it; the list never looks inside).
    mutable PackedBoxIndex boxIndex;

private:
    void Pack();

    // Slot of an instance's first occurrence and how many times it occurs.
    struct Where {
        size_t first;
        uint32_t count;
    };
    std::vector<CInstance*> m_slots;
    std::unordered_map<const CInstance*, Where> m_where;
    size_t m_live = 0;
    uint64_t m_generation = 0;
};
