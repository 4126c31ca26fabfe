// Building and querying the grid of instance boxes.
#include "world/collision_grid.h"

#include <algorithm>
#include <cmath>

#include "world/instance_list.h"

namespace {

// A box covering more cells than this goes on the list every query meets.
constexpr int64_t kWideCells = 64;

}  // namespace

void CollisionGrid::Build(const CInstanceList& list, uint64_t pass)
{
    m_boxes.clear();
    m_wide.clear();
    m_extra.clear();
    m_generation = list.Generation();
    m_slotBox.assign(list.SlotCount(), -1);
    m_slotMoved.assign(list.SlotCount(), 0);
    int64_t minx = INT64_MAX, miny = INT64_MAX, maxx = INT64_MIN, maxy = INT64_MIN;
    int64_t sizes = 0;
    for (size_t k = 0; k < list.SlotCount(); ++k) {
        CInstance* at = list.Slot(k);
        if (at == nullptr || !at->IsLive() || at->i_serial > pass)
            continue;
        at->EnsureBoundingBox();
        Box b{static_cast<uint32_t>(k), std::min(at->bboxLeft, at->bboxRight), std::min(at->bboxTop, at->bboxBottom),
              std::max(at->bboxLeft, at->bboxRight), std::max(at->bboxTop, at->bboxBottom)};
        minx = std::min(minx, b.minx);
        miny = std::min(miny, b.miny);
        maxx = std::max(maxx, b.maxx);
        maxy = std::max(maxy, b.maxy);
        sizes += std::max(b.maxx - b.minx, b.maxy - b.miny) + 1;
        m_slotBox[k] = static_cast<int32_t>(m_boxes.size());
        m_boxes.push_back(b);
    }
    m_seen.assign(m_boxes.size(), m_query);
    m_dropped.assign(m_boxes.size(), 0);
    const int64_t n = static_cast<int64_t>(m_boxes.size());
    if (n == 0) {
        m_cols = m_rows = 1;
        m_cellStart.assign(2, 0);
        m_cellItems.clear();
        return;
    }
    // Cells about the size of a typical box, and no more cells than about
    // four per box.
    const int64_t width = maxx - minx + 1, height = maxy - miny + 1;
    m_cell = std::max<int64_t>(1, sizes / n);
    const double area = static_cast<double>(width) * static_cast<double>(height);
    const double least = std::sqrt(area / static_cast<double>(4 * n + 16));
    if (static_cast<double>(m_cell) < least)
        m_cell = static_cast<int64_t>(std::ceil(least));
    // a long thin spread must not give a long row of cells either
    m_cell = std::max(m_cell, (std::max(width, height) + 4 * n + 15) / (4 * n + 16));
    m_originX = minx;
    m_originY = miny;
    m_cols = (width + m_cell - 1) / m_cell;
    m_rows = (height + m_cell - 1) / m_cell;
    const size_t cells = static_cast<size_t>(m_cols * m_rows);
    m_cellStart.assign(cells + 1, 0);
    // Two passes: count per cell, then place (boxes in slot order, so each
    // cell's items ascend).
    for (int pass2 = 0; pass2 < 2; ++pass2) {
        if (pass2 == 1) {
            for (size_t c = 1; c <= cells; ++c)
                m_cellStart[c] += m_cellStart[c - 1];
            m_cellItems.resize(m_cellStart[cells]);
        }
        for (uint32_t i = 0; i < m_boxes.size(); ++i) {
            const Box& b = m_boxes[i];
            int64_t x0, x1, y0, y1;
            CellRange(b.minx, b.maxx, false, &x0, &x1);
            CellRange(b.miny, b.maxy, true, &y0, &y1);
            if ((x1 - x0 + 1) * (y1 - y0 + 1) > kWideCells) {
                if (pass2 == 0)
                    m_wide.push_back(i);
                continue;
            }
            for (int64_t y = y0; y <= y1; ++y)
                for (int64_t x = x0; x <= x1; ++x) {
                    const size_t c = static_cast<size_t>(y * m_cols + x);
                    if (pass2 == 0)
                        ++m_cellStart[c + 1];
                    else
                        m_cellItems[m_cellStart[c]++] = i;
                }
        }
        if (pass2 == 1)  // the placing moved each start to the next cell's
            for (size_t c = cells; c > 0; --c)
                m_cellStart[c] = m_cellStart[c - 1];
    }
    m_cellStart[0] = 0;
}

void CollisionGrid::CellRange(int64_t lo, int64_t hi, bool vertical, int64_t* first, int64_t* last) const
{
    const int64_t origin = vertical ? m_originY : m_originX;
    const int64_t count = vertical ? m_rows : m_cols;
    *first = std::clamp<int64_t>((lo - origin) / m_cell - (lo < origin ? 1 : 0), 0, count - 1);
    *last = std::clamp<int64_t>((hi - origin) / m_cell, 0, count - 1);
}

void CollisionGrid::Moved(size_t slot)
{
    if (slot >= m_slotMoved.size() || m_slotMoved[slot] != 0)
        return;  // made after the build (not taking part), or already marked
    m_slotMoved[slot] = 1;
    m_extra.push_back(static_cast<uint32_t>(slot));
    if (m_slotBox[slot] >= 0)
        m_dropped[static_cast<size_t>(m_slotBox[slot])] = 1;
}

const std::vector<uint32_t>& CollisionGrid::Query(CInstance* instance, uint32_t from)
{
    m_found.clear();
    for (uint32_t slot : m_extra)
        if (slot >= from)
            m_found.push_back(slot);
    if (m_boxes.empty()) {
        std::sort(m_found.begin(), m_found.end());
        return m_found;
    }
    if (++m_query == 0) {  // the stamps wrapped: start them again
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_query = 1;
    }
    instance->EnsureBoundingBox();
    // A box overlaps another in the collision test only if their normalised
    // boxes share a point, so the normalised box finds every candidate.
    const int64_t minx = std::min(instance->bboxLeft, instance->bboxRight);
    const int64_t maxx = std::max(instance->bboxLeft, instance->bboxRight);
    const int64_t miny = std::min(instance->bboxTop, instance->bboxBottom);
    const int64_t maxy = std::max(instance->bboxTop, instance->bboxBottom);
    auto take = [&](uint32_t i) {
        const Box& b = m_boxes[i];
        if (m_seen[i] == m_query || b.slot < from || m_dropped[i] != 0)
            return;
        m_seen[i] = m_query;
        if (b.minx <= maxx && minx <= b.maxx && b.miny <= maxy && miny <= b.maxy)
            m_found.push_back(b.slot);
    };
    for (uint32_t i : m_wide)
        take(i);
    const int64_t gridMaxX = m_originX + m_cols * m_cell - 1, gridMaxY = m_originY + m_rows * m_cell - 1;
    if (maxx >= m_originX && minx <= gridMaxX && maxy >= m_originY && miny <= gridMaxY) {
        int64_t x0, x1, y0, y1;
        CellRange(minx, maxx, false, &x0, &x1);
        CellRange(miny, maxy, true, &y0, &y1);
        for (int64_t y = y0; y <= y1; ++y)
            for (int64_t x = x0; x <= x1; ++x) {
                const size_t c = static_cast<size_t>(y * m_cols + x);
                for (uint32_t k = m_cellStart[c]; k < m_cellStart[c + 1]; ++k)
                    take(m_cellItems[k]);
            }
    }
    std::sort(m_found.begin(), m_found.end());
    return m_found;
}
