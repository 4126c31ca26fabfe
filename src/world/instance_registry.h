// How instances are found and ordered: the id map, the depth-ordered room
// lists and the event pass counter that keeps passes from visiting instances
// created during them.
#pragma once

#include <cstdint>
#include <vector>

class CInstance;

// ---- Instance map (id -> instance) ----------------------------------------------
/// The instance with this id; null for a negative id or none.
CInstance* Instance_Find(int32_t id);
/// Adds an entry under the instance's id; a second entry of an id is found
/// only after the first is removed.
void InstanceMap_Add(CInstance* instance);
/// Removes the first entry of the id; false when there is none.
bool InstanceMap_Delete(int32_t id);
/// Removes the entry that holds this very instance (not another one of the
/// same id); false when it has none.
bool InstanceMap_DeleteInstance(CInstance* instance);
/// Removes the first entry of the id and deletes its instance.
bool InstanceMap_Remove(int32_t id);
int32_t InstanceMap_Count();
/// Visits every entry, bucket by bucket; the visitor may remove the visited entry.
void InstanceMap_ForEach(void (*visit)(CInstance* instance, void* context), void* context);
/// Shutdown: deletes every instance in the map and empties it.
void Instance_FreeAll();

// ---- Depth-ordered room lists ---------------------------------------------------
/// Instances linked through i_next/i_prev, ascending i_sortdepth from the head;
/// equal depths keep insertion order.
/// Every change of the links goes through the members here, which count it
/// in `changes`.
struct ActiveInstanceList {
    CInstance* head = nullptr;
    CInstance* tail = nullptr;
    int32_t count = 0;
    /// Counts every change of the links.
    uint64_t changes = 0;

    /// Inserts by i_depth, walking from the tail; records i_sortdepth.
    void Insert(CInstance* instance);
    /// Unlinks; the instance's own links are left as they were.
    void Remove(CInstance* instance);
    /// Links at the tail, whatever the depth.
    void Append(CInstance* instance);
    /// Unlinks and deletes the instance.
    void Delete(CInstance* instance);
    bool Contains(const CInstance* instance) const;

    /// The instances from head to tail, copied from the links when they
    /// changed since the last copy. Walks read the next instance from here
    /// instead of from the one before, so they do not wait on each
    /// instance's memory in turn (see ActiveWalk_ForEach).
    const std::vector<CInstance*>& Order();
    /// The slots (i_boxslot) of Order()'s instances, copied with it: a walk
    /// finds an instance's work marks without reading the instance.
    const std::vector<uint32_t>& OrderSlots()
    {
        Order();
        return m_slots;
    }

private:
    std::vector<CInstance*> m_order;
    std::vector<uint32_t> m_slots;
    uint64_t m_orderChanges = UINT64_MAX;
};

// ---- Event passes ----------------------------------------------------------------
/// The counter whose value new instances take as their creation serial.
extern uint64_t g_EventPassCounter;
/// Starts a pass: returns its number and advances the counter.
inline uint64_t EventPass_Begin() { return g_EventPassCounter++; }
/// Whether a pass with this number visits the instance (created before it began).
bool EventPass_Visits(const CInstance* instance, uint64_t pass);
