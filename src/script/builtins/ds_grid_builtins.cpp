// ds_grid_* built-ins for whole grids and single cells, with the checked and
// unchecked forms of the two accessors.
#include "core/ds/ds_grid.h"
#include "core/ds/ds_report.h"
#include "core/ds/ds_values.h"
#include "script/builtins/ds_kind_common.h"

BUILTIN(F_DsGridCreate)
{
    int32_t width = QVGetInt32(args, 0);
    int32_t height = QVGetInt32(args, 1);
    DsResult_Real(result, DsGrid_Create(width, height));
}

BUILTIN(F_DsGridDestroy) { Ds_DestroyIn(g_DsGrids, DsArg_Id(args, 0), true); }
BUILTIN(F_DsGridCopy) { DsKind_Copy(g_DsGrids, args, false); }
BUILTIN(F_DsGridWrite) { DsKind_Write(g_DsGrids, result, DsArg_Id(args, 0)); }
BUILTIN(F_DsGridRead) { DsKind_Read(g_DsGrids, argc, args, DsArg_LegacyFlag(argc, args)); }

BUILTIN(F_DsGridResize)
{
    CDS_Grid* grid = DsGrid_Lookup(DsArg_Id(args, 0));
    if (grid == nullptr)
        return;
    int32_t width = QVGetInt32(args, 1);
    int32_t height = QVGetInt32(args, 2);
    if (width <= 0 || height <= 0) {
        Ds_ReportError("Error: Can not resize a grid with a dimension of <=0\n", true);
        return;
    }
    if (!CDS_Grid::SizeOk(width, height)) {
        Ds_ReportTooLarge("ds_grid_resize");
        return;
    }
    grid->Resize(width, height);
}

BUILTIN(F_DsGridWidth)
{
    DsResult_Real(result, 0);
    if (CDS_Grid* grid = DsGrid_Lookup(DsArg_Id(args, 0)))
        DsResult_Real(result, grid->Width());
}

BUILTIN(F_DsGridHeight)
{
    DsResult_Real(result, 0);
    if (CDS_Grid* grid = DsGrid_Lookup(DsArg_Id(args, 0)))
        DsResult_Real(result, grid->Height());
}

BUILTIN(F_DsGridClear)
{
    if (CDS_Grid* grid = DsGrid_Lookup(DsArg_Id(args, 0)))
        grid->Clear(&args[1]);
}

BUILTIN(F_DsGridShuffle)
{
    if (CDS_Grid* grid = DsGrid_Lookup(DsArg_Id(args, 0)))
        grid->Shuffle();
}

BUILTIN(F_DsGridSort)
{
    if (CDS_Grid* grid = DsGrid_Lookup(DsArg_Id(args, 0)))
        grid->Sort(QVGetInt32(args, 1), QVGetBool(args, 2) ? 1 : -1);
}

// Checked cell access: the grid by id, then the cell, with the console line
// for a cell outside the grid. Null when either test fails.
static RValue* CheckedCell(const RValue* args, bool writing)
{
    int32_t id = DsArg_Id(args, 0);
    int32_t x = QVGetInt32(args, 1);
    int32_t y = QVGetInt32(args, 2);
    CDS_Grid* grid = DsGrid_Lookup(id);
    if (grid == nullptr)
        return nullptr;
    if (!grid->InBounds(x, y)) {
        if (writing)
            Ds_OutputLine("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", id, x, y,
                          grid->Width(), grid->Height());
        else
            Ds_OutputLine("Grid %d, index out of bounds reading [%d,%d] - size is [%d,%d]\n", id, x, y,
                          grid->Width(), grid->Height());
        return nullptr;
    }
    return grid->CellPtr(x, y);
}

// Unchecked access skips every message but still never leaves the grid.
static RValue* UncheckedCell(const RValue* args)
{
    CDS_Grid* grid = g_DsGrids.Get(DsArg_Id(args, 0));
    int32_t x = QVGetInt32(args, 1);
    int32_t y = QVGetInt32(args, 2);
    return grid != nullptr && grid->InBounds(x, y) ? grid->CellPtr(x, y) : nullptr;
}

BUILTIN(F_DsGridSet)
{
    if (RValue* cell = CheckedCell(args, true))
        Ds_Store(cell, &args[3]);
}

BUILTIN(F_DsGridSetPre)
{
    if (RValue* cell = CheckedCell(args, true)) {
        Ds_Store(cell, &args[3]);
        DsResult_Copy(result, &args[3], false);
    }
}

BUILTIN(F_DsGridSetPost)
{
    if (RValue* cell = CheckedCell(args, true)) {
        DsResult_Copy(result, cell, false);
        Ds_Store(cell, &args[3]);
    }
}

BUILTIN(F_DsGridGet)
{
    RValue* cell = CheckedCell(args, false);
    if (cell != nullptr) {
        DsResult_Copy(result, cell, false);
        return;
    }
    // a missing grid leaves the result; a cell outside it reads undefined
    if (g_DsGrids.Get(DsArg_Id(args, 0)) != nullptr)
        DsResult_Copy(result, nullptr, false);
}

BUILTIN(F_DsGridSetUnchecked)
{
    if (RValue* cell = UncheckedCell(args))
        Ds_Store(cell, &args[3]);
}

BUILTIN(F_DsGridGetUnchecked) { DsResult_Copy(result, UncheckedCell(args), false); }

static void CellOp(const RValue* args, int32_t op)
{
    int32_t id = DsArg_Id(args, 0);
    int32_t x = QVGetInt32(args, 1);
    int32_t y = QVGetInt32(args, 2);
    if (CDS_Grid* grid = DsGrid_Lookup(id))
        grid->OpCell(id, op, x, y, &args[3]);
}

BUILTIN(F_DsGridAdd) { CellOp(args, DS_GRID_ADD); }
BUILTIN(F_DsGridMultiply) { CellOp(args, DS_GRID_MULTIPLY); }
