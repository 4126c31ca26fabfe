// ds_grid_* built-ins: checked and unchecked accessors, resize errors, area
// operations, statistics and searches through their argument forms.
#include <gtest/gtest.h>

#include <string>

#include "builtins_ds_support.h"

namespace {

using namespace ds_test;

const std::string kMissing = DS_MSG_NO_INDEX;

// Coordinates are passed as column, then row, and both start at 0, so a 3x2 grid has columns 0 to
// 2 and rows 0 to 1.
class DsGridBuiltins : public DsBuiltinTest {};

// The cells [3,0] and [0,2] are the first ones past each edge. Outside the grid, a checked get
// reports and gives undefined, while a checked set_pre reports and leaves the result alone. The
// unchecked forms differ in staying quiet: they still give undefined outside, and a write there
// has no effect. Both forms share the same cells, so the unchecked 8 becomes 9 by the add and 18
// by the multiply.
TEST_F(DsGridBuiltins, CheckedAccessorsReportCellsOutside)
{
    Run({
        {"grid 3x2", F_DsGridCreate, {Rv(3), Rv(2)}, R(0), ""},
        {"set outside", F_DsGridSet, {Rv(0), Rv(3), Rv(0), Rv(5)}, R(0),
         "Grid 0, index out of bounds writing [3,0] - size is [3,2]\n"},
        {"get outside", F_DsGridGet, {Rv(0), Rv(0), Rv(2)}, Undef(),
         "Grid 0, index out of bounds reading [0,2] - size is [3,2]\n"},
        {"set", F_DsGridSet, {Rv(0), Rv(2), Rv(1), Sv("s")}, R(0), ""},
        {"get", F_DsGridGet, {Rv(0), Rv(2), Rv(1)}, Str("s"), ""},
        {"set_post returns old", F_DsGridSetPost, {Rv(0), Rv(2), Rv(1), Rv(4)}, Str("s"), ""},
        {"set_pre returns new", F_DsGridSetPre, {Rv(0), Rv(2), Rv(1), Rv(6)}, R(6), ""},
        {"set_pre outside leaves result", F_DsGridSetPre, {Rv(0), Rv(-1), Rv(0), Rv(6)}, R(0),
         "Grid 0, index out of bounds writing [-1,0] - size is [3,2]\n"},
        {"get of bad grid", F_DsGridGet, {Rv(4), Rv(0), Rv(0)}, R(0), kMissing},
        {"unchecked get", F_DsGridGetUnchecked, {Rv(0), Rv(2), Rv(1)}, R(6), ""},
        {"unchecked get outside", F_DsGridGetUnchecked, {Rv(0), Rv(9), Rv(9)}, Undef(), ""},
        {"unchecked get of bad grid", F_DsGridGetUnchecked, {Rv(7), Rv(0), Rv(0)}, Undef(), ""},
        {"unchecked set outside", F_DsGridSetUnchecked, {Rv(0), Rv(-5), Rv(99), Rv(1)}, R(0), ""},
        {"unchecked set", F_DsGridSetUnchecked, {Rv(0), Rv(0), Rv(0), Rv(8)}, R(0), ""},
        {"seen by checked get", F_DsGridGet, {Rv(0), Rv(0), Rv(0)}, R(8), ""},
        {"add outside", F_DsGridAdd, {Rv(0), Rv(5), Rv(5), Rv(1)}, R(0),
         "Grid 0, index out of bounds writing [5,5] - size is [3,2]\n"},
        {"add", F_DsGridAdd, {Rv(0), Rv(0), Rv(0), Rv(1)}, R(0), ""},
        {"multiply", F_DsGridMultiply, {Rv(0), Rv(0), Rv(0), Rv(2)}, R(0), ""},
        {"result", F_DsGridGet, {Rv(0), Rv(0), Rv(0)}, R(18), ""},
    });
}

// A refused create returns -1 and uses up no id, so grid 1 is missing afterwards. 100000 by 100000
// is ten thousand million cells, more than a 32-bit product can hold, and must still be seen as
// too large; so must 2147483647 by 2 in the resize.
TEST_F(DsGridBuiltins, SizesAndResize)
{
    // Resizing the missing grid 9 to width 0 gives the missing-id report, so the id has to be
    // checked before the dimensions. A failed resize leaves the old width of 3.
    Run({
        {"grid", F_DsGridCreate, {Rv(3), Rv(2)}, R(0), ""},
        {"negative size", F_DsGridCreate, {Rv(-1), Rv(2)}, R(-1),
         "ds_grid_create: a grid cannot have a negative size or more than 67108864 cells"},
        {"overflowing size", F_DsGridCreate, {Rv(100000), Rv(100000)}, R(-1),
         "ds_grid_create: a grid cannot have a negative size or more than 67108864 cells"},
        {"width", F_DsGridWidth, {Rv(0)}, R(3), ""},
        {"height", F_DsGridHeight, {Rv(0)}, R(2), ""},
        {"width of bad id", F_DsGridWidth, {Rv(1)}, R(0), kMissing},
        {"resize to zero is fatal", F_DsGridResize, {Rv(0), Rv(0), Rv(5)}, R(0),
         "FATAL Error: Can not resize a grid with a dimension of <=0\n"},
        {"size kept", F_DsGridWidth, {Rv(0)}, R(3), ""},
        {"resize of bad id", F_DsGridResize, {Rv(9), Rv(0), Rv(5)}, R(0), kMissing},
        {"resize too large", F_DsGridResize, {Rv(0), Rv(2147483647.0), Rv(2)}, R(0),
         "ds_grid_resize: a data structure cannot hold more than 67108864 elements"},
        {"resize", F_DsGridResize, {Rv(0), Rv(2), Rv(4)}, R(0), ""},
        {"new height", F_DsGridHeight, {Rv(0)}, R(4), ""},
        {"destroy", F_DsGridDestroy, {Rv(0)}, R(0), ""},
        {"destroy again reports", F_DsGridDestroy, {Rv(0)}, R(0), kMissing},
    });
}

// Sixteen cells of 1 get one more in the four middle cells, whose corners are given in reverse to
// show that their order is free, and the cell at 0,0 becomes 10: 16 + 4 + 9 makes the sum 29.
TEST_F(DsGridBuiltins, AreaOperationsAndStatistics)
{
    // A disk takes the cells whose distance from the centre is within the radius, so 0.5 around
    // 3,3 sets just that cell to 7. Radius 1 adds its two neighbours inside the grid, both 1, for
    // a sum of 9 and a mean of 3; the 2 at 2,2 is about 1.41 away and stays out. The last disk
    // steps turn 7 into 14 and then 15.
    Run({
        {"grid", F_DsGridCreate, {Rv(4), Rv(4)}, R(0), ""},
        {"clear to 1", F_DsGridClear, {Rv(0), Rv(1)}, R(0), ""},
        {"set region", F_DsGridSetRegion, {Rv(0), Rv(3), Rv(0), Rv(3), Rv(3), Rv(1)}, R(0), ""},
        {"add region", F_DsGridAddRegion, {Rv(0), Rv(2), Rv(2), Rv(1), Rv(1), Rv(1)}, R(0), ""},
        {"multiply region", F_DsGridMultiplyRegion, {Rv(0), Rv(0), Rv(0), Rv(0), Rv(0), Rv(10)}, R(0), ""},
        {"sum", F_DsGridGetSum, {Rv(0), Rv(0), Rv(0), Rv(3), Rv(3)}, R(29), ""},
        {"max", F_DsGridGetMax, {Rv(0), Rv(0), Rv(0), Rv(3), Rv(3)}, R(10), ""},
        {"min", F_DsGridGetMin, {Rv(0), Rv(0), Rv(0), Rv(3), Rv(3)}, R(1), ""},
        {"mean", F_DsGridGetMean, {Rv(0), Rv(1), Rv(1), Rv(2), Rv(2)}, R(2), ""},
        {"set disk", F_DsGridSetDisk, {Rv(0), Rv(3), Rv(3), Rv(0.5), Rv(7)}, R(0), ""},
        {"disk max", F_DsGridGetDiskMax, {Rv(0), Rv(3), Rv(3), Rv(1)}, R(7), ""},
        {"disk min", F_DsGridGetDiskMin, {Rv(0), Rv(3), Rv(3), Rv(1)}, R(1), ""},
        {"disk sum", F_DsGridGetDiskSum, {Rv(0), Rv(3), Rv(3), Rv(1)}, R(9), ""},
        {"disk mean", F_DsGridGetDiskMean, {Rv(0), Rv(3), Rv(3), Rv(1)}, R(3), ""},
        {"value x", F_DsGridValueX, {Rv(0), Rv(0), Rv(0), Rv(3), Rv(3), Rv(2)}, R(1), ""},
        {"value y", F_DsGridValueY, {Rv(0), Rv(0), Rv(0), Rv(3), Rv(3), Rv(2)}, R(1), ""},
        {"value absent", F_DsGridValueExists, {Rv(0), Rv(0), Rv(0), Rv(3), Rv(3), Rv(99)}, R(0), ""},
        {"disk value", F_DsGridValueDiskExists, {Rv(0), Rv(3), Rv(3), Rv(0), Rv(7)}, R(1), ""},
        {"disk x", F_DsGridValueDiskX, {Rv(0), Rv(3), Rv(3), Rv(0), Rv(7)}, R(3), ""},
        {"disk y absent", F_DsGridValueDiskY, {Rv(0), Rv(0), Rv(0), Rv(0), Rv(7)}, R(-1), ""},
        {"multiply disk", F_DsGridMultiplyDisk, {Rv(0), Rv(3), Rv(3), Rv(0), Rv(2)}, R(0), ""},
        {"add disk", F_DsGridAddDisk, {Rv(0), Rv(3), Rv(3), Rv(0), Rv(1)}, R(0), ""},
        {"disk result", F_DsGridGet, {Rv(0), Rv(3), Rv(3)}, R(15), ""},
        {"stat of bad grid", F_DsGridGetSum, {Rv(3), Rv(0), Rv(0), Rv(1), Rv(1)}, R(0), kMissing},
    });
}

// The arguments are destination, source, the two source corners and the target position. Four
// cells of 4 are copied to 1,1, another 4 is added at 2,2 to make 8, and the cell at 1,1 is
// multiplied to 16: 16 + 4 + 4 + 8 is 32. With the source destroyed, the live destination must
// keep that sum.
TEST_F(DsGridBuiltins, GridRegionsChecksBothGrids)
{
    Run({
        {"dest", F_DsGridCreate, {Rv(3), Rv(3)}, R(0), ""},
        {"source", F_DsGridCreate, {Rv(2), Rv(2)}, R(1), ""},
        {"fill source", F_DsGridClear, {Rv(1), Rv(4)}, R(0), ""},
        {"copy region", F_DsGridSetGridRegion, {Rv(0), Rv(1), Rv(0), Rv(0), Rv(1), Rv(1), Rv(1), Rv(1)}, R(0), ""},
        {"add region", F_DsGridAddGridRegion, {Rv(0), Rv(1), Rv(0), Rv(0), Rv(0), Rv(0), Rv(2), Rv(2)}, R(0), ""},
        {"multiply region", F_DsGridMultiplyGridRegion, {Rv(0), Rv(1), Rv(0), Rv(0), Rv(0), Rv(0), Rv(1), Rv(1)},
         R(0), ""},
        {"sum", F_DsGridGetSum, {Rv(0), Rv(0), Rv(0), Rv(2), Rv(2)}, R(32), ""},
        {"destroy source", F_DsGridDestroy, {Rv(1)}, R(0), ""},
        {"destroyed source", F_DsGridSetGridRegion, {Rv(0), Rv(1), Rv(0), Rv(0), Rv(1), Rv(1), Rv(0), Rv(0)}, R(0),
         kMissing},
        {"unchanged", F_DsGridGetSum, {Rv(0), Rv(0), Rv(0), Rv(2), Rv(2)}, R(32), ""},
    });
}

// The sort orders whole rows by the chosen column, here the only one, and flag 0 is descending, so
// 2, 3, 1 becomes 3, 2, 1. After the shuffle only the sum of 6 can be relied on. A copy takes over
// the size of its source, so the 0x0 grid gets height 3, and reading the text of an empty grid
// brings its width back to 0.
TEST_F(DsGridBuiltins, SortShuffleAndText)
{
    Run({
        {"grid", F_DsGridCreate, {Rv(1), Rv(3)}, R(0), ""},
        {"a", F_DsGridSet, {Rv(0), Rv(0), Rv(0), Rv(2)}, R(0), ""},
        {"b", F_DsGridSet, {Rv(0), Rv(0), Rv(1), Rv(3)}, R(0), ""},
        {"c", F_DsGridSet, {Rv(0), Rv(0), Rv(2), Rv(1)}, R(0), ""},
        {"sort descending", F_DsGridSort, {Rv(0), Rv(0), Rv(0)}, R(0), ""},
        {"top row", F_DsGridGet, {Rv(0), Rv(0), Rv(0)}, R(3), ""},
        {"bottom row", F_DsGridGet, {Rv(0), Rv(0), Rv(2)}, R(1), ""},
        {"shuffle", F_DsGridShuffle, {Rv(0)}, R(0), ""},
        {"sum kept", F_DsGridGetSum, {Rv(0), Rv(0), Rv(0), Rv(0), Rv(2)}, R(6), ""},
        {"other", F_DsGridCreate, {Rv(0), Rv(0)}, R(1), ""},
        {"copy", F_DsGridCopy, {Rv(1), Rv(0)}, R(0), ""},
        {"copied height", F_DsGridHeight, {Rv(1)}, R(3), ""},
        {"empty grid text", F_DsGridCreate, {Rv(0), Rv(0)}, R(2), ""},
        {"write", F_DsGridWrite, {Rv(2)}, Str("5A0200000000000000000000"), ""},
        {"read", F_DsGridRead, {Rv(1), Sv("5A0200000000000000000000")}, R(0), ""},
        {"read emptied", F_DsGridWidth, {Rv(1)}, R(0), ""},
    });
}

}  // namespace
