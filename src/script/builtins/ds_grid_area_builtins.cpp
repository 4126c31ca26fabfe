// ds_grid_* built-ins over regions, disks and regions of another grid:
// arithmetic, statistics and value searches. Coordinates are read before the
// grid id is checked.
#include "core/ds/ds_grid.h"
#include "core/ds/ds_registry.h"
#include "script/builtins/ds_kind_common.h"

namespace {

// These built-ins work on a rectangle, a disk, or a rectangle paired with a second grid. Each
// entry point at the bottom builds a reader for its argument count and passes it to a shared
// helper, with an op, Stat or SearchAnswer choosing the variant. The helper unpacks the
// coordinates, looks up the grid named by argument 0 and leaves the cell work to CDS_Grid. If the
// lookup gives null, the helper ends without touching the result.
struct Rect {
    int32_t x1, y1, x2, y2;
};
// `first` is the index of x1, because the corners start at argument 1 in most calls but at 2 when
// a source grid id comes before them.
Rect ArgRect(const ArgReader& a, int first)
{
    // Braced initialisation evaluates left to right, so the corners are read in argument order and
    // the first bad one is met first.
    return Rect{a.I(first), a.I(first + 1), a.I(first + 2),
                a.I(first + 3)};
}

// Centre and radius stay doubles, so a disk can be placed between cells, while Rect holds whole
// cell indices.
struct Disk {
    double xm, ym, r;
};
Disk ArgDisk(const ArgReader& a) { return Disk{a.R(1), a.R(2), a.R(3)}; }

// Arguments are the id, four corners and then the value at index 5. The value is fetched only once
// the grid has been found.
void RegionOp(const ArgReader& a, int32_t op)
{
    Rect r = ArgRect(a, 1);
    if (CDS_Grid* grid = DsGrid_Lookup(DsArg_Id(a, 0)))
        grid->OpRegion(op, r.x1, r.y1, r.x2, r.y2, a.Value(5));
}

// A disk takes three numbers instead of four, so the value sits at index 4 here.
void DiskOp(const ArgReader& a, int32_t op)
{
    Disk d = ArgDisk(a);
    if (CDS_Grid* grid = DsGrid_Lookup(DsArg_Id(a, 0)))
        grid->OpDisk(op, d.xm, d.ym, d.r, a.Value(4));
}

void GridRegionOp(const ArgReader& a, int32_t op)
{
    int32_t id = DsArg_Id(a, 0);
    int32_t sourceId = DsArg_Id(a, 1);
    Rect r = ArgRect(a, 2);
    int32_t xpos = a.I(6);
    int32_t ypos = a.I(7);
    // Both ids go straight to the registry and are tested together, so one report covers either or
    // both being absent. The ids may be equal, and then OpGridRegion gets its own grid as the
    // source.
    CDS_Grid* grid = g_DsGrids.Get(id);
    CDS_Grid* source = g_DsGrids.Get(sourceId);
    if (grid == nullptr || source == nullptr) {
        Ds_ReportMissing();
        return;
    }
    grid->OpGridRegion(op, source, r.x1, r.y1, r.x2, r.y2, xpos, ypos);
}

enum Stat { STAT_SUM, STAT_MAX, STAT_MIN, STAT_MEAN };

void RegionStat(RValue* result, const ArgReader& a, Stat stat)
{
    Rect r = ArgRect(a, 1);
    CDS_Grid* grid = DsGrid_Lookup(DsArg_Id(a, 0));
    if (grid == nullptr)
        return;
    // Sum and mean come back as numbers and are wrapped here, while GetMax and GetMin are handed
    // the result to fill in themselves.
    switch (stat) {
    case STAT_SUM: DsResult_Real(result, grid->GetSum(r.x1, r.y1, r.x2, r.y2)); break;
    case STAT_MEAN: DsResult_Real(result, grid->GetMean(r.x1, r.y1, r.x2, r.y2)); break;
    case STAT_MAX: grid->GetMax(result, r.x1, r.y1, r.x2, r.y2); break;
    case STAT_MIN: grid->GetMin(result, r.x1, r.y1, r.x2, r.y2); break;
    }
}

void DiskStat(RValue* result, const ArgReader& a, Stat stat)
{
    Disk d = ArgDisk(a);
    CDS_Grid* grid = DsGrid_Lookup(DsArg_Id(a, 0));
    if (grid == nullptr)
        return;
    switch (stat) {
    case STAT_SUM: DsResult_Real(result, grid->GetDiskSum(d.xm, d.ym, d.r)); break;
    case STAT_MEAN: DsResult_Real(result, grid->GetDiskMean(d.xm, d.ym, d.r)); break;
    case STAT_MAX: grid->GetDiskMax(result, d.xm, d.ym, d.r); break;
    case STAT_MIN: grid->GetDiskMin(result, d.xm, d.ym, d.r); break;
    }
}

// One search serves three questions: `answer` selects whether existence, x or y is reported, and
// each comes back as a real.
void RegionSearch(RValue* result, const ArgReader& a, CDS_Grid::SearchAnswer answer)
{
    Rect r = ArgRect(a, 1);
    if (CDS_Grid* grid = DsGrid_Lookup(DsArg_Id(a, 0)))
        DsResult_Real(result, grid->ValueSearch(answer, r.x1, r.y1, r.x2, r.y2, a.Value(5)));
}

void DiskSearch(RValue* result, const ArgReader& a, CDS_Grid::SearchAnswer answer)
{
    Disk d = ArgDisk(a);
    if (CDS_Grid* grid = DsGrid_Lookup(DsArg_Id(a, 0)))
        DsResult_Real(result, grid->ValueDiskSearch(answer, d.xm, d.ym, d.r, a.Value(4)));
}

}  // namespace

BUILTIN(F_DsGridSetRegion) { BuiltinReader<6> a(argc, args); RegionOp(a, DS_GRID_SET); }
BUILTIN(F_DsGridAddRegion) { BuiltinReader<6> a(argc, args); RegionOp(a, DS_GRID_ADD); }
BUILTIN(F_DsGridMultiplyRegion) { BuiltinReader<6> a(argc, args); RegionOp(a, DS_GRID_MULTIPLY); }
BUILTIN(F_DsGridSetDisk) { BuiltinReader<5> a(argc, args); DiskOp(a, DS_GRID_SET); }
BUILTIN(F_DsGridAddDisk) { BuiltinReader<5> a(argc, args); DiskOp(a, DS_GRID_ADD); }
BUILTIN(F_DsGridMultiplyDisk) { BuiltinReader<5> a(argc, args); DiskOp(a, DS_GRID_MULTIPLY); }
BUILTIN(F_DsGridSetGridRegion) { BuiltinReader<8> a(argc, args); GridRegionOp(a, DS_GRID_SET); }
BUILTIN(F_DsGridAddGridRegion) { BuiltinReader<8> a(argc, args); GridRegionOp(a, DS_GRID_ADD); }
BUILTIN(F_DsGridMultiplyGridRegion) { BuiltinReader<8> a(argc, args); GridRegionOp(a, DS_GRID_MULTIPLY); }
// Statistics take no value, so these readers hold one argument fewer than the matching region and
// disk operations.
BUILTIN(F_DsGridGetSum) { BuiltinReader<5> a(argc, args); RegionStat(result, a, STAT_SUM); }
BUILTIN(F_DsGridGetMax) { BuiltinReader<5> a(argc, args); RegionStat(result, a, STAT_MAX); }
BUILTIN(F_DsGridGetMin) { BuiltinReader<5> a(argc, args); RegionStat(result, a, STAT_MIN); }
BUILTIN(F_DsGridGetMean) { BuiltinReader<5> a(argc, args); RegionStat(result, a, STAT_MEAN); }
BUILTIN(F_DsGridGetDiskSum) { BuiltinReader<4> a(argc, args); DiskStat(result, a, STAT_SUM); }
BUILTIN(F_DsGridGetDiskMax) { BuiltinReader<4> a(argc, args); DiskStat(result, a, STAT_MAX); }
BUILTIN(F_DsGridGetDiskMin) { BuiltinReader<4> a(argc, args); DiskStat(result, a, STAT_MIN); }
BUILTIN(F_DsGridGetDiskMean) { BuiltinReader<4> a(argc, args); DiskStat(result, a, STAT_MEAN); }
BUILTIN(F_DsGridValueExists) { BuiltinReader<6> a(argc, args); RegionSearch(result, a, CDS_Grid::SEARCH_EXISTS); }
BUILTIN(F_DsGridValueX) { BuiltinReader<6> a(argc, args); RegionSearch(result, a, CDS_Grid::SEARCH_X); }
BUILTIN(F_DsGridValueY) { BuiltinReader<6> a(argc, args); RegionSearch(result, a, CDS_Grid::SEARCH_Y); }
BUILTIN(F_DsGridValueDiskExists) { BuiltinReader<5> a(argc, args); DiskSearch(result, a, CDS_Grid::SEARCH_EXISTS); }
BUILTIN(F_DsGridValueDiskX) { BuiltinReader<5> a(argc, args); DiskSearch(result, a, CDS_Grid::SEARCH_X); }
BUILTIN(F_DsGridValueDiskY) { BuiltinReader<5> a(argc, args); DiskSearch(result, a, CDS_Grid::SEARCH_Y); }
