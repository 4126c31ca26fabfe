// CDS_Grid storage and whole-grid operations: size, copy, resize, clear,
// cell arithmetic, sort and shuffle.
#include "core/ds/ds_grid.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/ds/ds_compare.h"
#include "core/ds/ds_report.h"
#include "core/ds/ds_sort.h"
#include "core/ds/ds_values.h"
#include "core/random.h"

// Keeps the grid's cells in one row-by-row array and implements the operations that work on the
// whole of it, along with the single-cell arithmetic used by the area operations. SetSize is the
// base for construction, Free, Assign and Resize: it releases the old cells and leaves the new
// ones as real 0. Each string reference has one owning cell, so values are either copied with a
// reference of their own or moved as raw bytes without touching any count.
bool g_DsGridChecked = true;

static bool IsString(const RValue* v) { return v->kind == VALUE_STRING; }

void DsGrid_ApplyOp(int32_t op, RValue* cell, const RValue* value)
{
    switch (op) {
    case DS_GRID_SET:
        Ds_Store(cell, value);
        break;
    case DS_GRID_ADD:
        if (IsString(cell) && IsString(value)) {
            const char* a = RValue_GetString(cell);
            const char* b = RValue_GetString(value);
            // The joined text is complete before the cell changes, so adding a cell to itself
            // works.
            std::string joined = std::string(a != nullptr ? a : "") + (b != nullptr ? b : "");
            RValue_SetString(cell, joined.c_str());
        } else if (IsString(cell) || IsString(value)) {
            // When just one side is a string nothing can be summed, so the value replaces the
            // cell: 5 plus "a" becomes "a".
            Ds_Store(cell, value);
        } else {
            // Computed before the release because `value` may point at this same cell.
            double sum = Ds_ReadReal(cell) + Ds_ReadReal(value);
            Ds_Release(cell);
            *cell = RValue_Real(sum);
        }
        break;
    case DS_GRID_MULTIPLY:
        // A string on either side leaves the cell as it is.
        if (!IsString(cell) && !IsString(value)) {
            double product = Ds_ReadReal(cell) * Ds_ReadReal(value);
            Ds_Release(cell);
            *cell = RValue_Real(product);
        }
        break;
    default:
        break;
    }
}

bool CDS_Grid::SizeOk(int32_t width, int32_t height)
{
    if (width < 0 || height < 0)
        return false;
    // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass the
    // limit.
    return static_cast<int64_t>(width) * height <= DS_MAX_ELEMENTS;
}

void CDS_Grid::SetSize(int32_t width, int32_t height)
{
    // Uses the old dimensions, so it has to run before they are replaced below.
    int32_t cells = m_width * m_height;
    for (int32_t i = 0; i < cells; ++i)
        Ds_Release(&m_cells[i]);
    if (!SizeOk(width, height)) {
        width = 0;
        height = 0;
    }
    if (width != 0 && height != 0) {
        int32_t n = width * height;
        RValue* grown = Ds_GrowValues(m_cells, n);
        m_cells = grown;
        for (int32_t i = 0; i < n; ++i)
            m_cells[i] = RValue_Real(0);
    } else {
        // A 0 x 5 grid has no array but still records its width 0 and height 5.
        Ds_FreeValues(m_cells);
        m_cells = nullptr;
    }
    m_width = width;
    m_height = height;
}

void CDS_Grid::SetCell(int32_t x, int32_t y, const RValue* value) { Ds_Store(CellPtr(x, y), value); }

void CDS_Grid::Assign(const CDS_Grid* source)
{
    // Assigning a grid to itself would wipe the cells in SetSize before they were copied.
    if (source == this || source == nullptr)
        return;
    SetSize(source->m_width, source->m_height);
    int32_t cells = m_width * m_height;
    for (int32_t i = 0; i < cells; ++i)
        RValue_Copy(&m_cells[i], &source->m_cells[i]);
}

void CDS_Grid::Resize(int32_t width, int32_t height)
{
    // A refused size leaves the grid unchanged here, whereas SetSize would empty it.
    if (!SizeOk(width, height))
        return;
    RValue* old = m_cells;
    int32_t oldWidth = m_width;
    int32_t oldHeight = m_height;
    // Detaching the old array makes SetSize see an empty grid, so it neither releases nor reuses
    // the cells that are still to be moved.
    m_cells = nullptr;
    m_width = 0;
    m_height = 0;
    SetSize(width, height);
    // kept cells move raw; the rest of the old array is released
    for (int32_t y = 0; y < oldHeight; ++y) {
        for (int32_t x = 0; x < oldWidth; ++x) {
            // Old cells are indexed by the old width. Going from 3 x 2 to 2 x 4, cell (1, 1) moves
            // from index 4 to index 3 and cell (2, 0) is released.
            RValue* from = &old[x + y * oldWidth];
            if (x < m_width && y < m_height)
                *CellPtr(x, y) = *from;
            else
                Ds_Release(from);
        }
    }
    Ds_FreeValues(old);
}

void CDS_Grid::Clear(const RValue* value)
{
    for (int32_t x = 0; m_height > 0 && x < m_width; ++x)
        for (int32_t y = 0; y < m_height; ++y)
            Ds_Store(CellPtr(x, y), value);
}

void CDS_Grid::Sort(int32_t column, int32_t direction)
{
    if (column < 0 || column >= m_width || m_height < 2)
        return;
    // Only row numbers are sorted. A column holding 3, 1, 2 gives rows 1, 2, 0 when ascending, and
    // equal rows keep their order.
    std::vector<int32_t> rows(m_height);
    for (int32_t i = 0; i < m_height; ++i)
        rows[i] = i;
    double precision = g_DsPrecision;
    Ds_StableSort(rows.data(), rows.size(), [&](int32_t later, int32_t earlier) {
        return Ds_CompareValues(CellPtr(column, later), CellPtr(column, earlier), precision) * direction < 0;
    });
    // rows move whole as raw bytes: no reference changes
    std::vector<RValue> copy(m_cells, m_cells + static_cast<size_t>(m_width) * m_height);
    // Rows are read from the snapshot, since a row overwritten here may be the source of a later
    // one.
    for (int32_t i = 0; i < m_height; ++i)
        if (rows[i] != i)
            std::memcpy(static_cast<void*>(CellPtr(0, i)), &copy[static_cast<size_t>(rows[i]) * m_width],
                        sizeof(RValue) * m_width);
}

void CDS_Grid::Shuffle()
{
    if (m_width == 0 || m_height == 0)
        return;
    // Eight random swaps per cell, so a 2 x 3 grid makes 48 draws; swapping raw values leaves
    // references balanced.
    for (int64_t n = 0; n < 8LL * m_width * m_height; ++n) {
        int32_t x1 = static_cast<int32_t>(Random_Int(m_width));
        int32_t x2 = static_cast<int32_t>(Random_Int(m_width));
        int32_t y1 = static_cast<int32_t>(Random_Int(m_height));
        int32_t y2 = static_cast<int32_t>(Random_Int(m_height));
        if (x1 == x2 && y1 == y2)
            continue;
        RValue t = *CellPtr(x1, y1);
        *CellPtr(x1, y1) = *CellPtr(x2, y2);
        *CellPtr(x2, y2) = t;
    }
}
