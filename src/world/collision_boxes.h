// Packed boxes of the place and shape queries' list walks: one 16-byte entry
// per instance in one array, and per object list the entry of each slot, so
// that a walk over an object's instances reads boxes in list order without
// touching the instances. An entry holds its instance's box only while that
// box is current and the instance has no skeleton (whose box is another);
// otherwise it reaches over the whole plane and the walk asks the instance.
#pragma once

#include <climits>
#include <cstdint>
#include <vector>

class CInstanceList;

struct PackedBox {
    int32_t left, top, right, bottom;
};

/// An entry whose box is not known: meets every box.
constexpr PackedBox kUnknownBox{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};

/// Every instance's entry; slot 0 stands for an empty list slot. Never
/// destroyed: the last instances may go in exit handlers.
extern std::vector<PackedBox>& g_PackedBoxes;

/// A new instance's entry (unknown); released when the instance goes.
uint32_t PackedBoxes_Acquire();
void PackedBoxes_Release(uint32_t slot);
/// The instance's box may have changed: the walks ask the instance again.
inline void PackedBoxes_Forget(uint32_t slot) { g_PackedBoxes[slot] = kUnknownBox; }
inline void PackedBoxes_Store(uint32_t slot, const PackedBox& box) { g_PackedBoxes[slot] = box; }

/// Whether two boxes share a pixel (right and bottom are inclusive).
inline bool PackedBox_Meets(const PackedBox& a, const PackedBox& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

/// Per object list: the entry of each of its slots, filled as the slots grow
/// and made again when they move (the list's generation changes). A slot
/// emptied later keeps its old entry: a walk finds it empty once the box
/// lets it through.
struct PackedBoxIndex {
    uint64_t generation = UINT64_MAX;
    std::vector<uint32_t> slots;
};

/// The entries of the list's slots, in slot order (SlotCount of them).
const uint32_t* PackedBoxes_Index(const CInstanceList& list);
