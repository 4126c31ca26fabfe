// ds_grid_* built-ins over regions, disks and regions of another grid:
// arithmetic, statistics and value searches. Coordinates are read before the
// grid id is checked.
#include "core/ds/ds_grid.h"
#include "core/ds/ds_registry.h"
#include "script/builtins/ds_kind_common.h"

namespace {

struct Rect {
    int32_t x1, y1, x2, y2;
};
Rect ArgRect(const RValue* args, int first)
{
    return Rect{QVGetInt32(args, first), QVGetInt32(args, first + 1), QVGetInt32(args, first + 2),
                QVGetInt32(args, first + 3)};
}

struct Disk {
    double xm, ym, r;
};
Disk ArgDisk(const RValue* args) { return Disk{QVGetReal(args, 1), QVGetReal(args, 2), QVGetReal(args, 3)}; }

void RegionOp(const RValue* args, int32_t op)
{
    Rect r = ArgRect(args, 1);
    if (CDS_Grid* grid = DsGrid_Lookup(DsArg_Id(args, 0)))
        grid->OpRegion(op, r.x1, r.y1, r.x2, r.y2, &args[5]);
}

void DiskOp(const RValue* args, int32_t op)
{
    Disk d = ArgDisk(args);
    if (CDS_Grid* grid = DsGrid_Lookup(DsArg_Id(args, 0)))
        grid->OpDisk(op, d.xm, d.ym, d.r, &args[4]);
}

void GridRegionOp(const RValue* args, int32_t op)
{
    int32_t id = DsArg_Id(args, 0);
    int32_t sourceId = DsArg_Id(args, 1);
    Rect r = ArgRect(args, 2);
    int32_t xpos = QVGetInt32(args, 6);
    int32_t ypos = QVGetInt32(args, 7);
    CDS_Grid* grid = g_DsGrids.Get(id);
    CDS_Grid* source = g_DsGrids.Get(sourceId);
    if (grid == nullptr || source == nullptr) {
        Ds_ReportMissing();
        return;
    }
    grid->OpGridRegion(op, source, r.x1, r.y1, r.x2, r.y2, xpos, ypos);
}

enum Stat { STAT_SUM, STAT_MAX, STAT_MIN, STAT_MEAN };

void RegionStat(RValue* result, const RValue* args, Stat stat)
{
    Rect r = ArgRect(args, 1);
    CDS_Grid* grid = DsGrid_Lookup(DsArg_Id(args, 0));
    if (grid == nullptr)
        return;
    switch (stat) {
    case STAT_SUM: DsResult_Real(result, grid->GetSum(r.x1, r.y1, r.x2, r.y2)); break;
    case STAT_MEAN: DsResult_Real(result, grid->GetMean(r.x1, r.y1, r.x2, r.y2)); break;
    case STAT_MAX: grid->GetMax(result, r.x1, r.y1, r.x2, r.y2); break;
    case STAT_MIN: grid->GetMin(result, r.x1, r.y1, r.x2, r.y2); break;
    }
}

void DiskStat(RValue* result, const RValue* args, Stat stat)
{
    Disk d = ArgDisk(args);
    CDS_Grid* grid = DsGrid_Lookup(DsArg_Id(args, 0));
    if (grid == nullptr)
        return;
    switch (stat) {
    case STAT_SUM: DsResult_Real(result, grid->GetDiskSum(d.xm, d.ym, d.r)); break;
    case STAT_MEAN: DsResult_Real(result, grid->GetDiskMean(d.xm, d.ym, d.r)); break;
    case STAT_MAX: grid->GetDiskMax(result, d.xm, d.ym, d.r); break;
    case STAT_MIN: grid->GetDiskMin(result, d.xm, d.ym, d.r); break;
    }
}

void RegionSearch(RValue* result, const RValue* args, CDS_Grid::SearchAnswer answer)
{
    Rect r = ArgRect(args, 1);
    if (CDS_Grid* grid = DsGrid_Lookup(DsArg_Id(args, 0)))
        DsResult_Real(result, grid->ValueSearch(answer, r.x1, r.y1, r.x2, r.y2, &args[5]));
}

void DiskSearch(RValue* result, const RValue* args, CDS_Grid::SearchAnswer answer)
{
    Disk d = ArgDisk(args);
    if (CDS_Grid* grid = DsGrid_Lookup(DsArg_Id(args, 0)))
        DsResult_Real(result, grid->ValueDiskSearch(answer, d.xm, d.ym, d.r, &args[4]));
}

}  // namespace

BUILTIN(F_DsGridSetRegion) { RegionOp(args, DS_GRID_SET); }
BUILTIN(F_DsGridAddRegion) { RegionOp(args, DS_GRID_ADD); }
BUILTIN(F_DsGridMultiplyRegion) { RegionOp(args, DS_GRID_MULTIPLY); }
BUILTIN(F_DsGridSetDisk) { DiskOp(args, DS_GRID_SET); }
BUILTIN(F_DsGridAddDisk) { DiskOp(args, DS_GRID_ADD); }
BUILTIN(F_DsGridMultiplyDisk) { DiskOp(args, DS_GRID_MULTIPLY); }
BUILTIN(F_DsGridSetGridRegion) { GridRegionOp(args, DS_GRID_SET); }
BUILTIN(F_DsGridAddGridRegion) { GridRegionOp(args, DS_GRID_ADD); }
BUILTIN(F_DsGridMultiplyGridRegion) { GridRegionOp(args, DS_GRID_MULTIPLY); }
BUILTIN(F_DsGridGetSum) { RegionStat(result, args, STAT_SUM); }
BUILTIN(F_DsGridGetMax) { RegionStat(result, args, STAT_MAX); }
BUILTIN(F_DsGridGetMin) { RegionStat(result, args, STAT_MIN); }
BUILTIN(F_DsGridGetMean) { RegionStat(result, args, STAT_MEAN); }
BUILTIN(F_DsGridGetDiskSum) { DiskStat(result, args, STAT_SUM); }
BUILTIN(F_DsGridGetDiskMax) { DiskStat(result, args, STAT_MAX); }
BUILTIN(F_DsGridGetDiskMin) { DiskStat(result, args, STAT_MIN); }
BUILTIN(F_DsGridGetDiskMean) { DiskStat(result, args, STAT_MEAN); }
BUILTIN(F_DsGridValueExists) { RegionSearch(result, args, CDS_Grid::SEARCH_EXISTS); }
BUILTIN(F_DsGridValueX) { RegionSearch(result, args, CDS_Grid::SEARCH_X); }
BUILTIN(F_DsGridValueY) { RegionSearch(result, args, CDS_Grid::SEARCH_Y); }
BUILTIN(F_DsGridValueDiskExists) { DiskSearch(result, args, CDS_Grid::SEARCH_EXISTS); }
BUILTIN(F_DsGridValueDiskX) { DiskSearch(result, args, CDS_Grid::SEARCH_X); }
BUILTIN(F_DsGridValueDiskY) { DiskSearch(result, args, CDS_Grid::SEARCH_Y); }
