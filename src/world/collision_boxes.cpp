// Packed boxes of the list walks: the entry array and its free slots, and
// each object list's index into it.
#include "world/collision_boxes.h"

#include "world/instance.h"
#include "world/instance_list.h"

namespace {

// An empty list slot's entry: meets no box of the plane.
constexpr PackedBox kNoBox{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};

// Never destroyed, as the last instances may go in exit handlers.
std::vector<uint32_t>& FreeSlots()
{
    static auto* free = new std::vector<uint32_t>();
    return *free;
}

}  // namespace

std::vector<PackedBox>& g_PackedBoxes = *new std::vector<PackedBox>{kNoBox};

uint32_t PackedBoxes_Acquire()
{
    std::vector<uint32_t>& free = FreeSlots();
    if (free.empty()) {
        g_PackedBoxes.push_back(kUnknownBox);
        return static_cast<uint32_t>(g_PackedBoxes.size() - 1);
    }
    const uint32_t slot = free.back();
    free.pop_back();
    PackedBoxes_Forget(slot);
    return slot;
}

void PackedBoxes_Release(uint32_t slot)
{
    if (slot == 0 || slot >= g_PackedBoxes.size())
        return;
    PackedBoxes_Forget(slot);
    FreeSlots().push_back(slot);
}

const uint32_t* PackedBoxes_Index(const CInstanceList& list)
{
    PackedBoxIndex& index = list.boxIndex;
    if (index.generation != list.Generation()) {
        index.generation = list.Generation();
        index.slots.clear();
    }
    for (size_t k = index.slots.size(), count = list.SlotCount(); k < count; ++k) {
        const CInstance* at = list.Slot(k);
        index.slots.push_back(at != nullptr ? at->i_boxslot : 0);
    }
    return index.slots.data();
}
