#include "debug/debug_handles.h"

#include <unordered_map>
#include <vector>

namespace {

struct HandleEntry {
    RValue value = RValue_Undefined();  // holds a reference while in use
    uint32_t generation = 1;
    bool used = false;
};

std::vector<HandleEntry> s_entries;
std::vector<uint32_t> s_free;
std::unordered_map<const RefArray*, uint32_t> s_slotOf;

void DropEntry(uint32_t slot)
{
    HandleEntry& e = s_entries[slot];
    s_slotOf.erase(e.value.pRefArray);
    RValue_Clear(&e.value);
    e.used = false;
    ++e.generation;
    s_free.push_back(slot);
}

uint64_t HandleFor(uint32_t slot) { return (uint64_t(s_entries[slot].generation) << 32) | slot; }

}  // namespace

uint64_t Debug_HandleOf(const RValue& value)
{
    if (RValue_Kind(value) != VALUE_ARRAY || value.pRefArray == nullptr)
        return 0;
    auto found = s_slotOf.find(value.pRefArray);
    if (found != s_slotOf.end())
        return HandleFor(found->second);
    uint32_t slot;
    if (!s_free.empty()) {
        slot = s_free.back();
        s_free.pop_back();
    } else if (s_entries.size() < DEBUG_HANDLE_LIMIT) {
        slot = static_cast<uint32_t>(s_entries.size());
        s_entries.emplace_back();
    } else {
        return 0;
    }
    HandleEntry& e = s_entries[slot];
    RValue_Copy(&e.value, &value);
    e.used = true;
    s_slotOf[value.pRefArray] = slot;
    return HandleFor(slot);
}

const RValue* Debug_FindArray(uint64_t handle)
{
    uint32_t slot = static_cast<uint32_t>(handle);
    uint32_t generation = static_cast<uint32_t>(handle >> 32);
    if (slot >= s_entries.size() || !s_entries[slot].used || s_entries[slot].generation != generation)
        return nullptr;
    return &s_entries[slot].value;
}

void Debug_SweepHandles()
{
    for (uint32_t slot = 0; slot < s_entries.size(); ++slot)
        if (s_entries[slot].used && s_entries[slot].value.pRefArray->refCount <= 1)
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
