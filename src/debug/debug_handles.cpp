// Generation-checked handles for arrays and objects, so no address reaches the debugger.
#include "debug/debug_handles.h"

#include <unordered_map>
#include <vector>

#include "js/js_collector.h"
#include "script/object_base.h"
#include "script/vm_exec.h"

namespace {

struct HandleEntry {
    RValue value = RValue_Undefined();  // an array: holds a reference while in use
    QVObjectBase* object = nullptr;     // an object: kept alive as a collector root
    int32_t objectSlot = -1;            // its place in the object slot table
    uint32_t generation = 1;
    bool used = false;
};

std::vector<HandleEntry> s_entries;
std::vector<uint32_t> s_free;
std::unordered_map<const void*, uint32_t> s_slotOf;

const void* KeyOf(const HandleEntry& e) { return e.object != nullptr ? static_cast<const void*>(e.object) : e.value.pRefArray; }

void DropEntry(uint32_t slot)
{
    HandleEntry& e = s_entries[slot];
    s_slotOf.erase(KeyOf(e));
    RValue_Clear(&e.value);
    e.object = nullptr;
    e.objectSlot = -1;
    e.used = false;
    ++e.generation;
    s_free.push_back(slot);
}

uint64_t HandleFor(uint32_t slot) { return (uint64_t(s_entries[slot].generation) << 32) | slot; }

// A free entry for `key`, or null when the table is full.
HandleEntry* NewEntry(const void* key, uint32_t* slotOut)
{
    uint32_t slot;
    if (!s_free.empty()) {
        slot = s_free.back();
        s_free.pop_back();
    } else if (s_entries.size() < DEBUG_HANDLE_LIMIT) {
        slot = static_cast<uint32_t>(s_entries.size());
        s_entries.emplace_back();
    } else {
        return nullptr;
    }
    s_slotOf[key] = slot;
    s_entries[slot].used = true;
    *slotOut = slot;
    return &s_entries[slot];
}

const HandleEntry* EntryOf(uint64_t handle)
{
    uint32_t slot = static_cast<uint32_t>(handle);
    uint32_t generation = static_cast<uint32_t>(handle >> 32);
    if (slot >= s_entries.size() || !s_entries[slot].used || s_entries[slot].generation != generation)
        return nullptr;
    return &s_entries[slot];
}

}  // namespace

uint64_t Debug_HandleOf(const RValue& value)
{
    uint32_t kind = RValue_Kind(value);
    // Objects are only named where the collector owns them (JavaScript
    // mode), and only while the object slot table lists them.
    const void* key = kind == VALUE_ARRAY ? static_cast<const void*>(value.pRefArray)
                      : kind == VALUE_OBJECT && g_VMJSMode && value.pObj != nullptr && value.pObj->poolIndex >= 0
                          ? static_cast<const void*>(value.pObj)
                          : nullptr;
    if (key == nullptr)
        return 0;
    auto found = s_slotOf.find(key);
    if (found != s_slotOf.end())
        return HandleFor(found->second);
    uint32_t slot = 0;
    HandleEntry* e = NewEntry(key, &slot);
    if (e == nullptr)
        return 0;
    if (kind == VALUE_ARRAY) {
        RValue_Copy(&e->value, &value);
    } else {
        e->object = value.pObj;
        e->objectSlot = value.pObj->poolIndex;
    }
    return HandleFor(slot);
}

const RValue* Debug_FindArray(uint64_t handle)
{
    const HandleEntry* e = EntryOf(handle);
    return e != nullptr && e->object == nullptr ? &e->value : nullptr;
}

QVObjectBase* Debug_FindObject(uint64_t handle)
{
    const HandleEntry* e = EntryOf(handle);
    // The collector keeps the object; the end of a run or a restart frees
    // every object, so the slot table must still list this one there.
    if (e == nullptr || e->object == nullptr || ObjectSlotTable::Get(e->objectSlot) != e->object)
        return nullptr;
    return e->object;
}

void Debug_SweepHandles()
{
    for (uint32_t slot = 0; slot < s_entries.size(); ++slot)
        if (s_entries[slot].used && s_entries[slot].object == nullptr && s_entries[slot].value.pRefArray->refCount <= 1)
            DropEntry(slot);
}

void Debug_ClearHandles()
{
    for (HandleEntry& e : s_entries)
        RValue_Clear(&e.value);
    std::vector<HandleEntry>().swap(s_entries);
    std::vector<uint32_t>().swap(s_free);
    s_slotOf.clear();
}

void Debug_VisitHandleRoots(const JSRootMarker& marker)
{
    for (const HandleEntry& e : s_entries)
        if (e.used && e.object != nullptr && ObjectSlotTable::Get(e.objectSlot) == e.object)
            marker.markObject(e.object, marker.context);
}
