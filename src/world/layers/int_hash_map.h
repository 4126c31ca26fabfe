// Integer-keyed open-addressing map with Robin Hood displacement: the room's
// layer and element indexes. Keys are 0 or more; the hash of a key is
// (key + 1) & 0x7FFFFFFF and a slot whose hash is 0 is empty, so -1 and
// 2147483647 can never be stored. The map grows (doubles) before an
// insertion finds more entries than 0.8 of its capacity.
#pragma once

#include <cstdint>
#include <cstdlib>

class IntHashMapBase {
public:
    struct Slot {
        int32_t key;
        void* value;
        int32_t hash;
    };

    explicit IntHashMapBase(int32_t capacity = 128) { Init(capacity); }
    ~IntHashMapBase() { std::free(m_slots); }
    IntHashMapBase(const IntHashMapBase&) = delete;
    IntHashMapBase& operator=(const IntHashMapBase&) = delete;

    /// Fresh empty slots at `capacity` (a power of two); the old ones are freed.
    void Init(int32_t capacity);
    /// Slot index of the key, -1 when absent.
    int32_t Find(int32_t key) const;
    void Insert(int32_t key, void* value);
    void Remove(int32_t key);
    void Grow();
    /// Empty slots at the current capacity (count 0).
    void Reset() { Init(m_capacity); }

    int32_t Capacity() const { return m_capacity; }
    int32_t Count() const { return m_count; }
    int32_t Threshold() const { return m_threshold; }
    const Slot& SlotAt(int32_t i) const { return m_slots[i]; }
    /// Counts every insertion, removal and reset: while it stands still,
    /// each key maps to the value it mapped to before.
    uint64_t Changes() const { return m_changes; }

    static int32_t HashOf(int32_t key) { return static_cast<int32_t>((static_cast<uint32_t>(key) + 1u) & 0x7FFFFFFFu); }

protected:
    void* Lookup(int32_t key) const
    {
        int32_t at = Find(key);
        return at >= 0 ? m_slots[at].value : nullptr;
    }

private:
    int32_t Distance(int32_t slot, int32_t hash) const { return (m_capacity + slot - (hash & m_mask)) & m_mask; }

    int32_t m_capacity = 0;
    int32_t m_count = 0;
    int32_t m_mask = 0;
    int32_t m_threshold = 0;
    uint64_t m_changes = 0;
    Slot* m_slots = nullptr;  // plain heap
};

/// The map with its value type.
template <typename T>
class IntHashMap : public IntHashMapBase {
public:
    using IntHashMapBase::IntHashMapBase;
    /// The value stored under the key, null when absent.
    T* Get(int32_t key) const { return static_cast<T*>(Lookup(key)); }
    void Insert(int32_t key, T* value) { IntHashMapBase::Insert(key, value); }
};
