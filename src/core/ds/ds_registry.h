// The six registries that give containers their ids, and the id rules shared
// by the built-ins and engine code: lowest free id first, lookups that report
// a missing container, and destruction of containers named by nested marks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/rvalue.h"

class CDS_Map;
class CDS_List;
class CDS_Stack;
class CDS_Queue;
class CDS_Priority;
class CDS_Grid;

/// Kind codes of ds_exists and the ds_type_* constants.
enum DsKind : int32_t {
    DS_KIND_MAP = 1,
    DS_KIND_LIST = 2,
    DS_KIND_STACK = 3,
    DS_KIND_QUEUE = 4,
    DS_KIND_GRID = 5,
    DS_KIND_PRIORITY = 6,
};

/// One registry: slot i holds the container with id i, or null once destroyed.
/// `count` is the number of slots ever handed out; it never shrinks. Emptied
/// slots wait in a min-heap, so the lowest free id is found without a scan.
template <typename T>
struct DsRegistry {
    int32_t capacity = 0;
    std::vector<T*> slots;
    int32_t count = 0;

    /// The container with this id, or null (no report).
    T* Get(int32_t id) const { return id >= 0 && id < count ? slots[id] : nullptr; }
    /// How often slot id has been emptied: a count that moved on means the id
    /// no longer names the container seen before, though it may name another.
    uint32_t Releases(int32_t id) const { return id >= 0 && id < count ? releases[id] : 0; }
    /// Lowest empty slot, else a new one at the end (the array grows by 16).
    /// The slot counts as taken until it is emptied again.
    int32_t NewIndex()
    {
        while (!freeIds.empty()) {
            int32_t id = freeIds.front();
            std::pop_heap(freeIds.begin(), freeIds.end(), std::greater<int32_t>());
            freeIds.pop_back();
            waiting[id] = false;
            if (slots[id] == nullptr)
                return id;
        }
        if (count >= capacity) {
            capacity = count + 16;
            slots.resize(capacity, nullptr);
            waiting.resize(capacity, false);
            releases.resize(capacity, 0);
        }
        return count++;
    }
    /// Stores a new container in a fresh id and returns the id.
    int32_t Add(T* container)
    {
        int32_t id = NewIndex();
        slots[id] = container;
        return id;
    }
    /// Empties a slot (its container is the caller's) and offers it for reuse.
    void Release(int32_t id)
    {
        if (id < 0 || id >= count)
            return;
        slots[id] = nullptr;
        ++releases[id];
        if (!waiting[id]) {
            waiting[id] = true;
            freeIds.push_back(id);
            std::push_heap(freeIds.begin(), freeIds.end(), std::greater<int32_t>());
        }
    }
    /// Detaches the container of `id` (the caller destroys it).
    T* Take(int32_t id)
    {
        T* c = Get(id);
        if (c != nullptr)
            Release(id);
        return c;
    }
    /// Forgets every slot (the caller has destroyed the containers).
    void Reset()
    {
        slots.clear();
        waiting.clear();
        releases.clear();
        freeIds.clear();
        count = 0;
        capacity = 0;
    }

private:
    std::vector<int32_t> freeIds;  // min-heap of emptied slots
    std::vector<bool> waiting;     // slot is in freeIds
    std::vector<uint32_t> releases;  // times each slot was emptied
};

extern DsRegistry<CDS_Map> g_DsMaps;
extern DsRegistry<CDS_Stack> g_DsStacks;
extern DsRegistry<CDS_Queue> g_DsQueues;
extern DsRegistry<CDS_List> g_DsLists;
extern DsRegistry<CDS_Priority> g_DsPriorities;
extern DsRegistry<CDS_Grid> g_DsGrids;

/// Lookups that report "Data structure with index does not exist." when the id
/// names no live container of the kind.
template <typename T>
T* Ds_LookupIn(const DsRegistry<T>& registry, int32_t id);
CDS_Map* DsMap_Lookup(int32_t id);
CDS_List* DsList_Lookup(int32_t id);
CDS_Stack* DsStack_Lookup(int32_t id);
CDS_Queue* DsQueue_Lookup(int32_t id);
CDS_Priority* DsPriority_Lookup(int32_t id);
CDS_Grid* DsGrid_Lookup(int32_t id);

/// The map in slot id, or null (an empty slot also gives null).
CDS_Map* DsMap_Get(int32_t id);
CDS_List* DsList_Get(int32_t id);

/// Reserve a slot for a container the caller stores there.
int32_t DsMap_NewIndex();
int32_t DsList_NewIndex();
/// A new grid of that size in a fresh slot; -1 (reported) for a size that is
/// negative or too large.
int32_t DsGrid_Create(int32_t width, int32_t height);

/// Registry views for the debugger, the motion-planning export and load_csv.
CDS_Stack** DsStack_GetAll(int32_t* count);
CDS_Queue** DsQueue_GetAll(int32_t* count);
CDS_Priority** DsPriority_GetAll(int32_t* count);
CDS_Grid** DsGrid_GetAll(int32_t* count);

/// Destroys the map (list) with this id and empties its slot; false when the
/// slot holds nothing.
bool DsMap_DestroyId(int32_t id);
bool DsList_DestroyId(int32_t id);

/// Destroys the container a nested mark names (bit 31: map, else bit 30:
/// list), when it exists and is not being cleared right now.
void Ds_DestroyNested(const RValue* value);

/// Marks a container as being cleared so that cyclic marks do not destroy it
/// from inside its own clear. Use through DsBusyScope.
void Ds_PushBusy(const void* container);
void Ds_PopBusy();
struct DsBusyScope {
    explicit DsBusyScope(const void* c) { Ds_PushBusy(c); }
    ~DsBusyScope() { Ds_PopBusy(); }
    DsBusyScope(const DsBusyScope&) = delete;
    DsBusyScope& operator=(const DsBusyScope&) = delete;
};

/// Copies a value for a copied container: a nested mark gets a deep copy of
/// the container it names (so every nested container has one owner); a mark
/// that names nothing is dropped. `dst` holds nothing to release.
void Ds_CopyOwnedValue(RValue* dst, const RValue* src);

/// Destroys the container of `id` and empties its slot. An id outside the
/// registry reports; an empty slot reports only when `reportEmpty`.
template <typename T>
void Ds_DestroyIn(DsRegistry<T>& registry, int32_t id, bool reportEmpty);

/// Destroys every container of every kind (end of the run and tests).
void Ds_DestroyAll();
