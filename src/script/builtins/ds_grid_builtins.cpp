// ds_grid_* built-ins for whole grids and single cells, with the checked and
// unchecked forms of the two accessors.
#include "core/ds/ds_grid.h"
#include "core/ds/ds_report.h"
#include "core/ds/ds_values.h"
#include "script/builtins/ds_kind_common.h"

// Built-ins for creating, resizing, measuring and sorting whole grids and for reading or writing
// one cell. Whole-grid calls look the grid up by id and forward to CDS_Grid. Cell setters and
// getters go through CheckedCell, which reports problems, or UncheckedCell, which stays silent;
// both return a cell pointer or null, and callers act only on that.
BUILTIN(F_DsGridCreate)
{
    BuiltinReader<2> a(argc, args);
    // Reading into locals fixes the order, since C++ leaves the evaluation order of call arguments
    // open.
    int32_t width = a.I(0);
    int32_t height = a.I(1);
    DsResult_Real(result, DsGrid_Create(width, height));
}

BUILTIN(F_DsGridDestroy) { BuiltinReader<1> a(argc, args); Ds_DestroyIn(g_DsGrids, DsArg_Id(a, 0), true); }
BUILTIN(F_DsGridCopy) { BuiltinReader<2> a(argc, args); DsKind_Copy(g_DsGrids, a, false); }
BUILTIN(F_DsGridWrite) { BuiltinReader<1> a(argc, args); DsKind_Write(g_DsGrids, result, DsArg_Id(a, 0)); }
// DsKind_Read honours the legacy flag only when exactly three arguments were passed.
BUILTIN(F_DsGridRead) { BuiltinReader<3> a(argc, args); DsKind_Read(g_DsGrids, a, DsArg_LegacyFlag(a)); }

BUILTIN(F_DsGridResize)
{
    BuiltinReader<3> a(argc, args);
    CDS_Grid* grid = DsGrid_Lookup(DsArg_Id(a, 0));
    if (grid == nullptr)
        return;
    int32_t width = a.I(1);
    int32_t height = a.I(2);
    // Zero and negative sizes are turned away before SizeOk is asked. Either refusal leaves the
    // grid at its old size.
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
    BuiltinReader<1> a(argc, args);
    // Set before the lookup, so a missing grid has width 0 instead of leaving the result
    // untouched.
    DsResult_Real(result, 0);
    if (CDS_Grid* grid = DsGrid_Lookup(DsArg_Id(a, 0)))
        DsResult_Real(result, grid->Width());
}

BUILTIN(F_DsGridHeight)
{
    BuiltinReader<1> a(argc, args);
    DsResult_Real(result, 0);
    if (CDS_Grid* grid = DsGrid_Lookup(DsArg_Id(a, 0)))
        DsResult_Real(result, grid->Height());
}

BUILTIN(F_DsGridClear)
{
    BuiltinReader<2> a(argc, args);
    if (CDS_Grid* grid = DsGrid_Lookup(DsArg_Id(a, 0)))
        grid->Clear(a.Value(1));
}

BUILTIN(F_DsGridShuffle)
{
    BuiltinReader<1> a(argc, args);
    if (CDS_Grid* grid = DsGrid_Lookup(DsArg_Id(a, 0)))
        grid->Shuffle();
}

BUILTIN(F_DsGridSort)
{
    BuiltinReader<3> a(argc, args);
    // The flag becomes a direction: true gives 1 and false gives -1.
    if (CDS_Grid* grid = DsGrid_Lookup(DsArg_Id(a, 0)))
        grid->Sort(a.I(1), a.B(2) ? 1 : -1);
}

// Checked cell access: the grid by id, then the cell, with the console line
// for a cell outside the grid. Null when either test fails.
static RValue* CheckedCell(const ArgReader& a, bool writing)
{
    // All three arguments are read before the lookup, so a bad coordinate is noticed even when the
    // grid is missing.
    int32_t id = DsArg_Id(a, 0);
    int32_t x = a.I(1);
    int32_t y = a.I(2);
    CDS_Grid* grid = DsGrid_Lookup(id);
    if (grid == nullptr)
        return nullptr;
    // This test has to come before CellPtr. On a 4 by 3 grid, x = 4 is already outside, and
    // `writing` changes only the wording of the message.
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
static RValue* UncheckedCell(const ArgReader& a)
{
    CDS_Grid* grid = g_DsGrids.Get(DsArg_Id(a, 0));
    int32_t x = a.I(1);
    int32_t y = a.I(2);
    return grid != nullptr && grid->InBounds(x, y) ? grid->CellPtr(x, y) : nullptr;
}

BUILTIN(F_DsGridSet)
{
    BuiltinReader<4> a(argc, args);
    if (RValue* cell = CheckedCell(a, true))
        Ds_Store(cell, a.Value(3));
}

BUILTIN(F_DsGridSetPre)
{
    BuiltinReader<4> a(argc, args);
    if (RValue* cell = CheckedCell(a, true)) {
        Ds_Store(cell, a.Value(3));
        // Returns the value just stored. With 3 in the cell and 7 passed in, this form gives 7 and
        // the post form gives 3.
        DsResult_Copy(result, a.Value(3), false);
    }
}

BUILTIN(F_DsGridSetPost)
{
    BuiltinReader<4> a(argc, args);
    if (RValue* cell = CheckedCell(a, true)) {
        // The old value must be copied out before Ds_Store overwrites the cell.
        DsResult_Copy(result, cell, false);
        Ds_Store(cell, a.Value(3));
    }
}

BUILTIN(F_DsGridGet)
{
    BuiltinReader<3> a(argc, args);
    // Null stands for a missing grid or an outside cell, so the id is looked up again below to
    // tell them apart, using Get because CheckedCell has already handled the reporting.
    RValue* cell = CheckedCell(a, false);
    if (cell != nullptr) {
        DsResult_Copy(result, cell, false);
        return;
    }
    // a missing grid leaves the result; a cell outside it reads undefined
    if (g_DsGrids.Get(DsArg_Id(a, 0)) != nullptr)
        DsResult_Copy(result, nullptr, false);
}

BUILTIN(F_DsGridSetUnchecked)
{
    BuiltinReader<4> a(argc, args);
    if (RValue* cell = UncheckedCell(a))
        Ds_Store(cell, a.Value(3));
}

// A missing grid also reads as undefined here, unlike the checked getter, which leaves the result
// alone in that case.
BUILTIN(F_DsGridGetUnchecked) { BuiltinReader<3> a(argc, args); DsResult_Copy(result, UncheckedCell(a), false); }

// Does not go through CheckedCell: OpCell receives the coordinates as given, along with the id.
static void CellOp(const ArgReader& a, int32_t op)
{
    int32_t id = DsArg_Id(a, 0);
    int32_t x = a.I(1);
    int32_t y = a.I(2);
    if (CDS_Grid* grid = DsGrid_Lookup(id))
        grid->OpCell(id, op, x, y, a.Value(3));
}

BUILTIN(F_DsGridAdd) { BuiltinReader<4> a(argc, args); CellOp(a, DS_GRID_ADD); }
BUILTIN(F_DsGridMultiply) { BuiltinReader<4> a(argc, args); CellOp(a, DS_GRID_MULTIPLY); }
