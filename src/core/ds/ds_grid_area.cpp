// CDS_Grid operations over clipped rectangles, disks and regions of another
// grid: arithmetic, statistics, extremes and value searches.
#include <algorithm>
#include <cmath>

#include "core/ds/ds_compare.h"
#include "core/ds/ds_grid.h"
#include "core/ds/ds_report.h"
#include "core/ds/ds_values.h"

// Turns rectangles and disks into inclusive cell ranges and walks them to apply an operation, add
// up, average, find an extreme or search for a value. Disk scans walk the bounding box and test
// each cell with InDisk. VisitRange goes column by column, and that order decides which of several
// equal cells is reported. OpGridRegion clips for itself, because it has to fit a source and a
// target at once. Region takes its corners in either order: on a grid 5 wide, x1 = 7 and x2 = 2
// give columns 2 to 4.
DsGridRange CDS_Grid::Region(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    return DsGridRange{std::max(0, std::min(x1, x2)), std::min(m_width - 1, std::max(x1, x2)),
                       std::max(0, std::min(y1, y2)), std::min(m_height - 1, std::max(y1, y2))};
}

// Clamps in double first so that huge or NaN coordinates cannot overflow.
static int32_t ClampToRange(double d, int32_t lo, int32_t hi)
{
    // The negated test is also true for NaN, which `d < lo` would let through to the cast, where
    // the result is undefined.
    if (!(d >= lo))
        return std::isnan(d) ? hi + 1 : lo;
    if (d > hi)
        return hi;
    return static_cast<int32_t>(d);
}

DsGridRange CDS_Grid::DiskBox(double xm, double ym, double r) const
{
    // No cell can be compared with a NaN centre or radius, so the range is empty.
    if (std::isnan(xm) || std::isnan(ym) || std::isnan(r))
        return DsGridRange{0, -1, 0, -1};
    // The first column may clamp to one past the grid and the last to -1, so a disk wholly to one
    // side gives an empty range. With width 5, xm = 10 and r = 2, the bounds 8 and 12 become 5 and
    // 4; clamping the first to 4 would wrongly visit column 4.
    int32_t x0 = ClampToRange(std::floor(xm - r), 0, m_width);
    int32_t x1 = ClampToRange(std::ceil(xm + r), -1, m_width - 1);
    int32_t y0 = ClampToRange(std::floor(ym - r), 0, m_height);
    int32_t y1 = ClampToRange(std::ceil(ym + r), -1, m_height - 1);
    return DsGridRange{x0, x1, y0, y1};
}

bool CDS_Grid::InDisk(int32_t x, int32_t y, double xm, double ym, double r)
{
    double dx = x - xm;
    double dy = y - ym;
    // Squares are compared, so no root is needed, and cells exactly on the edge count: from centre
    // (0, 0) with r = 5, cell (3, 4) gives 25 <= 25.
    return dx * dx + dy * dy <= r * r;
}

// Visits every cell of a rectangle (x outer, y inner); stops when f returns false.
template <typename F>
static void VisitRange(const DsGridRange& range, F f)
{
    // Both ends are inclusive, so an empty range runs no iteration. The return leaves both loops
    // at once.
    for (int32_t x = range.x0; x <= range.x1; ++x)
        for (int32_t y = range.y0; y <= range.y1; ++y)
            if (!f(x, y))
                return;
}

void CDS_Grid::OpCell(int32_t id, int32_t op, int32_t x, int32_t y, const RValue* value)
{
    if (!InBounds(x, y)) {
        Ds_OutputLine("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", id, x, y, m_width, m_height);
        return;
    }
    DsGrid_ApplyOp(op, CellPtr(x, y), value);
}

void CDS_Grid::OpRegion(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value)
{
    VisitRange(Region(x1, y1, x2, y2), [&](int32_t x, int32_t y) {
        DsGrid_ApplyOp(op, CellPtr(x, y), value);
        return true;
    });
}

void CDS_Grid::OpDisk(int32_t op, double xm, double ym, double r, const RValue* value)
{
    VisitRange(DiskBox(xm, ym, r), [&](int32_t x, int32_t y) {
        // The box also covers corner cells outside the circle, which are skipped here.
        if (InDisk(x, y, xm, ym, r))
            DsGrid_ApplyOp(op, CellPtr(x, y), value);
        return true;
    });
}

void CDS_Grid::OpGridRegion(int32_t op, const CDS_Grid* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                            int32_t xpos, int32_t ypos)
{
    // 64-bit arithmetic: the shifts below may leave the int32 range
    int64_t sx0 = std::max(0, std::min(x1, x2));
    // The source rectangle is clipped to the source grid, which may differ in size from this one.
    int64_t sx1 = std::min(source->m_width - 1, std::max(x1, x2));
    int64_t sy0 = std::max(0, std::min(y1, y2));
    int64_t sy1 = std::min(source->m_height - 1, std::max(y1, y2));
    int64_t px = xpos, py = ypos;
    // A negative target position cuts off the leading source columns: with xpos = -2 and sx0 = 0,
    // copying starts at source column 2 and target column 0.
    if (px < 0) {
        sx0 -= px;
        px = 0;
    }
    if (py < 0) {
        sy0 -= py;
        py = 0;
    }
    // Trims the source end to what fits in the target. With width 5, px = 3 and source columns 0
    // to 4, sx1 becomes 5 - 3 + 0 - 1 = 1, so columns 0 and 1 land on 3 and 4. A target wholly
    // past the edge makes the range empty, which the test below catches.
    if (sx1 - sx0 + px > m_width - 1)
        sx1 = m_width - px + sx0 - 1;
    if (sy1 - sy0 + py > m_height - 1)
        sy1 = m_height - py + sy0 - 1;
    if (sx0 > sx1 || sy0 > sy1)
        return;
    // walk against the shift so that a copy within one grid reads each source
    // cell before it is overwritten
    bool xDown = sx0 < px;
    bool yDown = sy0 < py;
    for (int64_t i = 0; i <= sx1 - sx0; ++i) {
        // Shifting columns 0 to 3 right by one visits 3, 2, 1, 0, so column 3 is read before
        // column 2 is written over it. When the columns do not shift, the direction of y gives the
        // same protection.
        int64_t x = xDown ? sx1 - i : sx0 + i;
        for (int64_t j = 0; j <= sy1 - sy0; ++j) {
            int64_t y = yDown ? sy1 - j : sy0 + j;
            int64_t dx = px + x - sx0;
            int64_t dy = py + y - sy0;
            if (x < 0 || y < 0 || x >= source->m_width || y >= source->m_height)
                continue;
            if (dx < 0 || dy < 0 || dx >= m_width || dy >= m_height)
                continue;
            DsGrid_ApplyOp(op, CellPtr(static_cast<int32_t>(dx), static_cast<int32_t>(dy)),
                           source->CellPtr(static_cast<int32_t>(x), static_cast<int32_t>(y)));
        }
    }
}

double CDS_Grid::GetSum(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    double sum = 0;
    VisitRange(Region(x1, y1, x2, y2), [&](int32_t x, int32_t y) {
        // Each cell goes through Ds_ReadReal, unlike in MeanOf, which skips cells that are not
        // plain reals; the sum and the mean of one area can therefore rest on different cells.
        sum += Ds_ReadReal(CellPtr(x, y));
        return true;
    });
    return sum;
}

// Sum and count of the unmarked real cells of an area.
template <typename Inside>
static double MeanOf(const CDS_Grid& g, const DsGridRange& range, Inside inside, bool mean)
{
    double sum = 0;
    int32_t count = 0;
    VisitRange(range, [&](int32_t x, int32_t y) {
        const RValue* c = g.CellPtr(x, y);
        // Strings, integers, bools and marked ids add to neither sum nor count, so cells 2, "a"
        // and 4 have the mean 6 / 2 = 3.
        if (inside(x, y) && c->kind == VALUE_REAL) {
            sum += c->val;
            ++count;
        }
        return true;
    });
    if (!mean)
        return sum;
    // An area without a plain real gives 0 instead of the NaN of 0 / 0.
    return count == 0 ? 0.0 : sum / count;
}

double CDS_Grid::GetMean(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    return MeanOf(*this, Region(x1, y1, x2, y2), [](int32_t, int32_t) { return true; }, true);
}

double CDS_Grid::GetDiskSum(double xm, double ym, double r) const
{
    // The last argument asks MeanOf for the sum, which covers the same cells as GetDiskMean.
    return MeanOf(*this, DiskBox(xm, ym, r), [&](int32_t x, int32_t y) { return InDisk(x, y, xm, ym, r); }, false);
}

double CDS_Grid::GetDiskMean(double xm, double ym, double r) const
{
    return MeanOf(*this, DiskBox(xm, ym, r), [&](int32_t x, int32_t y) { return InDisk(x, y, xm, ym, r); }, true);
}

// Extreme cell of an area; ties go to the first visited. Raises `mixed` when
// strings and other values meet, by the rule of the checked switch.
template <typename Inside>
static const RValue* Extreme(const CDS_Grid& g, const DsGridRange& range, Inside inside, bool max, bool* mixed)
{
    const RValue* best = nullptr;
    VisitRange(range, [&](int32_t x, int32_t y) {
        if (!inside(x, y))
            return true;
        const RValue* c = g.CellPtr(x, y);
        // The first cell is taken without a comparison, so an area of one cell returns it whatever
        // its kind.
        if (best == nullptr) {
            best = c;
            return true;
        }
        bool bestString = best->kind == VALUE_STRING;
        bool cString = c->kind == VALUE_STRING;
        // In checked mode a string meeting a non-string in either order raises the flag; otherwise
        // it takes a string cell meeting a non-string best. With best "a" and a cell of 3, only
        // checked mode raises it.
        if (g_DsGridChecked ? bestString != cString : (!bestString && cString))
            *mixed = true;
        // The best so far stays the first argument, as the comparison is not symmetric across
        // kinds and swapping them could change the result.
        int32_t cmp = Ds_CompareValues(best, c, g_DsPrecision);
        // The strict test keeps the earlier cell on a tie, including values that differ by less
        // than the ds precision.
        if (max ? cmp < 0 : cmp > 0)
            best = c;
        return true;
    });
    // Points into the grid, or is null when no cell was visited.
    return best;
}

// Stores a copy, because the scan's result still belongs to the grid.
static void CopyOut(RValue* out, const RValue* best)
{
    if (best == nullptr)
        return;
    Ds_Store(out, best);
}

// Lets rectangle scans share the templates that disk scans use with an InDisk test.
static bool AllCells(int32_t, int32_t) { return true; }

void CDS_Grid::GetMax(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    bool mixed = false;
    CopyOut(out, Extreme(*this, Region(x1, y1, x2, y2), AllCells, true, &mixed));
    if (mixed)
        Ds_OutputLine("Warning:: ds_grid_get_max called on grid with mix of strings and numerical values\n");
}

void CDS_Grid::GetMin(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    bool mixed = false;
    CopyOut(out, Extreme(*this, Region(x1, y1, x2, y2), AllCells, false, &mixed));
    if (mixed)
        Ds_OutputLine("Warning:: ds_grid_get_min called on grid with mix of strings and numerical values\n");
}

void CDS_Grid::GetDiskMax(RValue* out, double xm, double ym, double r) const
{
    bool mixed = false;
    // Captures by reference, which is fine because the scan finishes before this method returns.
    auto inside = [&](int32_t x, int32_t y) { return InDisk(x, y, xm, ym, r); };
    CopyOut(out, Extreme(*this, DiskBox(xm, ym, r), inside, true, &mixed));
}

void CDS_Grid::GetDiskMin(RValue* out, double xm, double ym, double r) const
{
    bool mixed = false;
    auto inside = [&](int32_t x, int32_t y) { return InDisk(x, y, xm, ym, r); };
    CopyOut(out, Extreme(*this, DiskBox(xm, ym, r), inside, false, &mixed));
    if (mixed)
        Ds_OutputLine("Warning:: ds_grid_get_disk_min called on grid with mix of strings and numerical values\n");
}

template <typename Inside>
static double Search(const CDS_Grid& g, const DsGridRange& range, Inside inside, CDS_Grid::SearchAnswer answer,
                     const RValue* value)
{
    // A miss is -1 for a column or row, since 0 is a valid position, but 0 for existence.
    double out = answer == CDS_Grid::SEARCH_EXISTS ? 0 : -1;
    VisitRange(range, [&](int32_t x, int32_t y) {
        if (!inside(x, y) || Ds_CompareValues(g.CellPtr(x, y), value, g_DsPrecision) != 0)
            return true;
        // The walk stops at the first match. With matches at (1, 3) and (2, 0), column 1 is
        // visited first, so SEARCH_X gives 1 and SEARCH_Y gives 3.
        out = answer == CDS_Grid::SEARCH_EXISTS ? 1 : (answer == CDS_Grid::SEARCH_X ? x : y);
        return false;
    });
    return out;
}

double CDS_Grid::ValueSearch(SearchAnswer answer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                             const RValue* value) const
{
    // Column and row come from separate searches; they describe the same cell as long as the grid,
    // area, value and precision stay the same between the two calls.
    return Search(*this, Region(x1, y1, x2, y2), AllCells, answer, value);
}

double CDS_Grid::ValueDiskSearch(SearchAnswer answer, double xm, double ym, double r, const RValue* value) const
{
    // The same disk test as in OpDisk, so a search covers the cells that an operation with the
    // same centre and radius changes.
    auto inside = [&](int32_t x, int32_t y) { return InDisk(x, y, xm, ym, r); };
    return Search(*this, DiskBox(xm, ym, r), inside, answer, value);
}
