// A registry of resources by index, as paths and timelines keep them: each
// slot holds the resource (null = none at that index) and its name. A
// deleted resource leaves its slot empty (Delete), or the later resources
// move down one index over it (DeleteClosingGap).
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "world/chunk_table.h"

template <typename T>
class ResourceSlots {
public:
    struct Slot {
        std::unique_ptr<T> item;
        std::string name;
    };

    void Clear() { m_slots.clear(); }
    int32_t Count() const { return static_cast<int32_t>(m_slots.size()); }
    T* Get(int32_t index) const
    {
        return index >= 0 && index < Count() ? m_slots[index].item.get() : nullptr;
    }
    /// The name, "<undefined>" for an empty or missing slot.
    const char* Name(int32_t index) const { return Get(index) != nullptr ? m_slots[index].name.c_str() : "<undefined>"; }
    /// The lowest index holding a resource of exactly this name, or -1.
    int32_t Find(const char* name) const
    {
        for (size_t i = 0; i < m_slots.size(); ++i)
            if (m_slots[i].item != nullptr && m_slots[i].name == name)
                return static_cast<int32_t>(i);
        return -1;
    }
    /// A new slot named prefix followed by its index.
    int32_t Append(std::unique_ptr<T> item, const char* prefix)
    {
        int32_t index = Count();
        m_slots.push_back({std::move(item), prefix + std::to_string(index)});
        return index;
    }
    bool Delete(int32_t index)
    {
        if (Get(index) == nullptr)
            return false;
        m_slots[index] = Slot{};
        return true;
    }
    /// Deletes the resource and moves every later slot down one index; the
    /// number of slots stays, the last one becoming empty.
    bool DeleteClosingGap(int32_t index)
    {
        if (Get(index) == nullptr)
            return false;
        m_slots.erase(m_slots.begin() + index);
        m_slots.emplace_back();
        return true;
    }
    Slot& At(int32_t index) { return m_slots[index]; }
    /// Replaces the registry with a chunk's entries: read(k, offset, slot)
    /// fills the slot of each index with an entry; false (with *error) stops.
    template <typename Read>
    bool Load(const uint8_t* payload, uint64_t length, const char* what, std::string* error, Read read)
    {
        m_slots.clear();
        std::vector<uint32_t> offsets;
        if (!ChunkTable_Read(payload, length, what, &offsets, error))
            return false;
        m_slots.resize(offsets.size());
        for (uint32_t k = 0; k < offsets.size(); ++k)
            if (offsets[k] != 0 && !read(k, offsets[k], &m_slots[k]))
                return false;
        return true;
    }

private:
    std::vector<Slot> m_slots;
};
