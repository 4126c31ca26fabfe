// CDS_Grid: a width x height array of values (cell (x, y) at x + y * width)
// with cell, region, disk and grid-region operations, searches, sort, shuffle.
#pragma once

#include <cstdint>

#include "core/rvalue.h"

/// Operation codes of the area operations.
enum DsGridOp : int32_t { DS_GRID_SET = 1, DS_GRID_ADD = 2, DS_GRID_MULTIPLY = 3 };

/// Applies one operation to a cell (set, add/concatenate, multiply).
void DsGrid_ApplyOp(int32_t op, RValue* cell, const RValue* value);

/// True when the grid accessors and extreme scans run in checked mode (the
/// opposite of release mode).
extern bool g_DsGridChecked;

/// Cell range of a region or disk after clipping, visited x outer, y inner.
struct DsGridRange {
    int32_t x0, x1, y0, y1;
    bool Empty() const { return x0 > x1 || y0 > y1; }
};

class CDS_Grid {
public:
    CDS_Grid(int32_t width, int32_t height) { SetSize(width, height); }
    ~CDS_Grid() { Free(); }
    CDS_Grid(const CDS_Grid&) = delete;
    CDS_Grid& operator=(const CDS_Grid&) = delete;

    /// True when width x height cells can be held (both >= 0, product within
    /// the container limit).
    static bool SizeOk(int32_t width, int32_t height);

    /// Releases every cell, then makes width x height cells of real 0. A size
    /// that fails SizeOk leaves an empty 0 x 0 grid.
    void SetSize(int32_t width, int32_t height);
    void Free() { SetSize(0, 0); }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    bool InBounds(int32_t x, int32_t y) const { return x >= 0 && x < m_width && y >= 0 && y < m_height; }
    RValue* CellPtr(int32_t x, int32_t y) const { return &m_cells[x + y * m_width]; }
    /// The cell becomes a copy of the value; callers keep (x, y) in bounds.
    void SetCell(int32_t x, int32_t y, const RValue* value);
    void Assign(const CDS_Grid* source);
    /// Keeps the cells inside both sizes; new cells are real 0.
    void Resize(int32_t width, int32_t height);
    void Clear(const RValue* value);

    /// One cell; outside the grid the writing line is printed with `id`.
    void OpCell(int32_t id, int32_t op, int32_t x, int32_t y, const RValue* value);
    void OpRegion(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value);
    void OpDisk(int32_t op, double xm, double ym, double r, const RValue* value);
    void OpGridRegion(int32_t op, const CDS_Grid* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      int32_t xpos, int32_t ypos);

    double GetSum(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    double GetMean(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    double GetDiskSum(double xm, double ym, double r) const;
    double GetDiskMean(double xm, double ym, double r) const;
    /// Extreme cell copied into `out` (unchanged when the area holds no cell).
    void GetMax(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetMin(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetDiskMax(RValue* out, double xm, double ym, double r) const;
    void GetDiskMin(RValue* out, double xm, double ym, double r) const;

    /// What a value search reports: existence, or the column or row found.
    enum SearchAnswer { SEARCH_EXISTS, SEARCH_X, SEARCH_Y };
    double ValueSearch(SearchAnswer answer, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value) const;
    double ValueDiskSearch(SearchAnswer answer, double xm, double ym, double r, const RValue* value) const;

    /// Rows ordered by the column; direction +1 ascending, -1 descending.
    void Sort(int32_t column, int32_t direction);
    void Shuffle();

    char* WriteToString() const;
    bool ReadFromString(const char* text, bool legacy);

    DsGridRange Region(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    DsGridRange DiskBox(double xm, double ym, double r) const;
    static bool InDisk(int32_t x, int32_t y, double xm, double ym, double r);

private:
    RValue* m_cells = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
};
