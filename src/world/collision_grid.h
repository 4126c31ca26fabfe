// A uniform grid over the boxes of one object's instances, by slot number of
// the object's instance list. The list collision mechanism asks it which
// slots may overlap a box instead of testing every slot.
#pragma once

#include <cstdint>
#include <vector>

#include "world/instance.h"

/// The bounding-box part of the instance collision test (boxes up to date).
inline bool Collision_BoxesOverlap(const CInstance* a, const CInstance* b)
{
    return int64_t{a->bboxLeft} < int64_t{b->bboxRight} + 1 && int64_t{b->bboxLeft} < int64_t{a->bboxRight} + 1 &&
           int64_t{a->bboxTop} < int64_t{b->bboxBottom} + 1 && int64_t{b->bboxTop} < int64_t{a->bboxBottom} + 1;
}

class CInstanceList;

class CollisionGrid {
public:
    /// Bins the boxes of the slots whose instance is live and not made after
    /// the event pass `pass` (their boxes are brought up to date first).
    void Build(const CInstanceList& list, uint64_t pass);
    /// Binned slots whose box may overlap the box of `instance` (brought up
    /// to date), ascending, none below `from`; slots marked moved are always
    /// among them.
    const std::vector<uint32_t>& Query(CInstance* instance, uint32_t from);
    /// The box of this slot may have changed since the build: its binned
    /// box is dropped and the slot is met by every query from now on.
    void Moved(size_t slot);
    size_t MovedCount() const { return m_extra.size(); }
    size_t Entries() const { return m_boxes.size(); }
    /// Generation of the list when it was binned.
    uint64_t Generation() const { return m_generation; }

private:
    struct Box {
        uint32_t slot;
        int64_t minx, miny, maxx, maxy;
    };
    void CellRange(int64_t lo, int64_t hi, bool vertical, int64_t* first, int64_t* last) const;

    std::vector<Box> m_boxes;
    std::vector<uint32_t> m_cellStart;  // cell -> first item; one more entry than cells
    std::vector<uint32_t> m_cellItems;  // indices into m_boxes, ascending per cell
    std::vector<uint32_t> m_wide;       // boxes over too many cells, met by every query
    std::vector<uint32_t> m_seen;       // per box: the query that last took it
    std::vector<uint32_t> m_found;
    std::vector<int32_t> m_slotBox;     // slot -> box, -1 for none
    std::vector<uint8_t> m_slotMoved;   // slot -> marked moved since the build
    std::vector<uint32_t> m_extra;      // slots marked moved
    std::vector<uint8_t> m_dropped;     // per box: dropped by a move
    uint64_t m_generation = 0;
    uint32_t m_query = 0;
    int64_t m_originX = 0, m_originY = 0, m_cell = 1, m_cols = 1, m_rows = 1;
};
