// CDS_Grid: disks and clipped regions, grid-region copies within one grid,
// resize, cell arithmetic, statistics, searches, sort and sizes refused.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/ds/ds_grid.h"
#include "ds_test_support.h"

namespace {

class DsGrid : public DsTest {};

// Each value encodes its own position as base + x * 10 + y, so (2,1) holds 21 and a misplaced cell
// shows. Values are distinct as long as the grid has at most ten rows.
void Fill(CDS_Grid& g, double base = 0)
{
    for (int32_t x = 0; x < g.Width(); ++x)
        for (int32_t y = 0; y < g.Height(); ++y) {
            RValue v = RValue_Real(base + x * 10 + y);
            g.SetCell(x, y, &v);
        }
}

// Lists the cells row by row, so expected values read like the grid on paper. It takes val as it
// is, which only means something for numeric cells.
std::vector<double> Cells(const CDS_Grid& g)
{
    std::vector<double> out;
    for (int32_t y = 0; y < g.Height(); ++y)
        for (int32_t x = 0; x < g.Width(); ++x)
            out.push_back(g.CellPtr(x, y)->val);
    return out;
}

TEST_F(DsGrid, DiskOfRadiusOneCoversTheFiveCellCross)
{
    CDS_Grid g(5, 5);
    RValue one = RValue_Real(1);
    // A cell exactly at the radius is inside: (1,2) is 1 away from the centre, while the corner
    // (1,1) is about 1.41 away and stays out.
    g.OpDisk(DS_GRID_SET, 2, 2, 1, &one);
    std::set<std::pair<int, int>> hit;
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y)
            if (g.CellPtr(x, y)->val == 1)
                hit.insert({x, y});
    EXPECT_EQ(hit, (std::set<std::pair<int, int>>{{2, 1}, {1, 2}, {2, 2}, {3, 2}, {2, 3}}));
    EXPECT_EQ(g.GetDiskSum(2, 2, 1), 5);
}

// The region is filled with ones on a grid of zeros, so sum is the number of cells hit. Both
// corners are included: 1..2 by 1..2 gives 4, and 2..50 clipped to 2..3 each way also gives 4.
struct RegionCase {
    const char* name;
    int32_t x1, y1, x2, y2;
    double sum;
};

// DsGrid already brings in the gtest base class, so the parameter comes from WithParamInterface;
// TestWithParam would add that base a second time.
class DsGridRegion : public DsGrid, public testing::WithParamInterface<RegionCase> {};

TEST_P(DsGridRegion, ClipsAndOrdersCorners)
{
    CDS_Grid g(4, 4);
    RValue one = RValue_Real(1);
    const RegionCase& c = GetParam();
    g.OpRegion(DS_GRID_SET, c.x1, c.y1, c.x2, c.y2, &one);
    EXPECT_EQ(g.GetSum(0, 0, 3, 3), c.sum);
}

INSTANTIATE_TEST_SUITE_P(
    Regions, DsGridRegion,
    testing::Values(RegionCase{"inside", 1, 1, 2, 2, 4}, RegionCase{"corners_swapped", 2, 2, 1, 1, 4},
                    RegionCase{"clipped_right_bottom", 2, 2, 50, 50, 4},
                    RegionCase{"entirely_left", -5, 0, -1, 3, 0},
                    RegionCase{"int_extremes", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 16}),
    [](const testing::TestParamInfo<RegionCase>& i) { return std::string(i.param.name); });

TEST_F(DsGrid, DiskWithHugeOrNanCoordinatesStaysInside)
{
    CDS_Grid g(3, 3);
    RValue one = RValue_Real(1);
    // Converting a NaN or a double outside the int range to an integer is undefined, so the bounds
    // have to be limited before they serve as indexes. These three calls only have to return
    // without leaving the grid.
    g.OpDisk(DS_GRID_SET, 1e300, 1e300, 1e301, &one);
    g.OpDisk(DS_GRID_SET, NAN, 1, 1, &one);
    g.OpDisk(DS_GRID_SET, 1, 1, -INFINITY, &one);
    // An infinite radius covers the whole grid however far away the centre is, so the mean must be
    // that of all nine cells.
    EXPECT_EQ(g.GetDiskMean(-1e308, 0, INFINITY), g.GetMean(0, 0, 2, 2));
}

TEST_F(DsGrid, GridRegionShiftedWithinOneGridEqualsCopyFromUntouchedSource)
{
    // Source and target overlap when a grid is copied onto itself. Moving right by 1, a plain
    // left-to-right loop would read column 1 after column 0 had been written over it, and smear
    // one column across the grid; moving left, a right-to-left loop would fail the same way. The
    // expected grid reads from a separate source, so it cannot suffer from this.
    for (int shift : {1, -1}) {
        CDS_Grid g(5, 3), untouched(5, 3), expected(5, 3);
        Fill(g);
        Fill(untouched);
        Fill(expected);
        g.OpGridRegion(DS_GRID_SET, &g, 0, 0, 4, 2, shift, 0);
        expected.OpGridRegion(DS_GRID_SET, &untouched, 0, 0, 4, 2, shift, 0);
        EXPECT_EQ(Cells(g), Cells(expected)) << shift;
    }
}

TEST_F(DsGrid, GridRegionWithExtremePositionsChangesNothingOutside)
{
    CDS_Grid g(3, 3), src(3, 3);
    Fill(src, 100);
    // Adding an offset inside the region to positions this close to the int limits would overflow
    // 32 bits, and a wrapped result could land inside the grid. Nothing may be written by either
    // call.
    g.OpGridRegion(DS_GRID_SET, &src, 0, 0, 2, 2, INT32_MIN, INT32_MAX);
    g.OpGridRegion(DS_GRID_SET, &src, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, 0);
    EXPECT_EQ(g.GetSum(0, 0, 2, 2), 0);
    g.OpGridRegion(DS_GRID_ADD, &src, 1, 1, 2, 2, -1, -1);  // source (2,2) lands on (0,0)
    // Source (2,2) holds 100 + 2 * 10 + 2 = 122 and is added to 0; the other three source cells
    // land at -1 in x or y and are dropped.
    EXPECT_EQ(g.CellPtr(0, 0)->val, 122);
}

TEST_F(DsGrid, ResizeKeepsTheOverlapAndReleasesDroppedStrings)
{
    CDS_Grid g(3, 2);
    Fill(g);
    RValue s = RValue_String("dropped");
    g.SetCell(2, 1, &s);
    // Column 2 goes away, and the string with it; rows 2 and 3 are new and read as 0.
    g.Resize(2, 4);
    EXPECT_EQ(Cells(g), (std::vector<double>{0, 10, 1, 11, 0, 0, 0, 0}));
    // The one reference left is the test's own, so the grid no longer holds the string.
    EXPECT_EQ(s.pRefString->refCount, 1);
    RValue_Clear(&s);
}

TEST_F(DsGrid, AddConcatenatesStringsAndMultiplyLeavesThem)
{
    CDS_Grid g(3, 1);
    RValue a = RValue_String("a"), b = RValue_String("b"), one = RValue_Real(1), two = RValue_Real(2);
    g.SetCell(0, 0, &a);
    g.OpCell(0, DS_GRID_ADD, 0, 0, &b);
    EXPECT_STREQ(RValue_GetString(g.CellPtr(0, 0)), "ab");
    g.SetCell(1, 0, &a);
    // Adding a real to a string cell does not convert anything: the real replaces the string, and
    // the later multiplication turns that 1 into 2.
    g.OpCell(0, DS_GRID_ADD, 1, 0, &one);
    EXPECT_EQ(g.CellPtr(1, 0)->kind, VALUE_REAL);
    EXPECT_EQ(g.CellPtr(1, 0)->val, 1);
    g.OpCell(0, DS_GRID_MULTIPLY, 0, 0, &two);
    EXPECT_STREQ(RValue_GetString(g.CellPtr(0, 0)), "ab");
    g.OpCell(0, DS_GRID_MULTIPLY, 1, 0, &two);
    EXPECT_EQ(g.CellPtr(1, 0)->val, 2);
    // Column 3 is the first one outside a width of 3. The write is refused with a message, and the
    // 7 passed in is the grid id that the message names.
    g.OpCell(7, DS_GRID_ADD, 3, 0, &one);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0], "Grid 7, index out of bounds writing [3,0] - size is [3,1]\n");
    RValue_Clear(&a);
    RValue_Clear(&b);
}

TEST_F(DsGrid, MeanSkipsStringsAndExtremesWarnOnMixedKinds)
{
    CDS_Grid g(3, 1);
    RValue two = RValue_Real(2), four = RValue_Real(4), x = RValue_String("x");
    g.SetCell(0, 0, &two);
    g.SetCell(1, 0, &four);
    g.SetCell(2, 0, &x);
    // The string counts neither in the sum nor in the divisor: (2 + 4) / 2 is 3, where dividing by
    // all three cells would give 2.
    EXPECT_EQ(g.GetMean(0, 0, 2, 0), 3);
    RValue out = RValue_Real(0);
    // This range stops before the string, so no warning is due; the minimum below includes it,
    // warns, and still answers from the numbers.
    g.GetMax(&out, 0, 0, 1, 0);
    EXPECT_EQ(out.val, 4);
    EXPECT_TRUE(Lines().empty());
    g.GetMin(&out, 0, 0, 2, 0);
    EXPECT_EQ(out.val, 2);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0], "Warning:: ds_grid_get_min called on grid with mix of strings and numerical values\n");
    RValue_Clear(&out);
    RValue_Clear(&x);
}

TEST_F(DsGrid, SearchVisitsColumnsFirst)
{
    CDS_Grid g(4, 3);
    RValue seven = RValue_Real(7);
    g.SetCell(3, 0, &seven);
    g.SetCell(1, 2, &seven);
    // The sevens are at (3,0) and (1,2). Going down column after column meets (1,2) first; going
    // row by row would meet (3,0) and give 3 and 0 instead of 1 and 2.
    EXPECT_EQ(g.ValueSearch(CDS_Grid::SEARCH_X, 0, 0, 3, 2, &seven), 1);
    EXPECT_EQ(g.ValueSearch(CDS_Grid::SEARCH_Y, 0, 0, 3, 2, &seven), 2);
    // Column 0 has no seven. The existence search says so with 0, the position searches with -1,
    // because 0 is a valid position.
    EXPECT_EQ(g.ValueSearch(CDS_Grid::SEARCH_EXISTS, 0, 0, 0, 2, &seven), 0);
    EXPECT_EQ(g.ValueSearch(CDS_Grid::SEARCH_X, 0, 0, 0, 2, &seven), -1);
    EXPECT_EQ(g.ValueDiskSearch(CDS_Grid::SEARCH_EXISTS, 3, 0, 0.5, &seven), 1);
}

TEST_F(DsGrid, SortMovesWholeRowsInEitherDirection)
{
    CDS_Grid g(2, 4);
    // Column 1 records the row each key started in, so the result shows that rows move as a whole.
    // The two keys of 1 come from rows 1 and 3 and keep that order when ascending.
    const double keys[] = {3, 1, 4, 1};
    for (int y = 0; y < 4; ++y) {
        RValue k = RValue_Real(keys[y]), tag = RValue_Real(y);
        g.SetCell(0, y, &k);
        g.SetCell(1, y, &tag);
    }
    g.Sort(0, 1);
    EXPECT_EQ(Cells(g), (std::vector<double>{1, 1, 1, 3, 3, 0, 4, 2}));
    g.Sort(0, -1);
    EXPECT_EQ(g.CellPtr(0, 0)->val, 4);
    EXPECT_EQ(g.CellPtr(0, 3)->val, 1);
    g.Sort(5, 1);  // no such column: nothing
}

TEST_F(DsGrid, ShuffleKeepsEveryCell)
{
    CDS_Grid g(4, 4);
    Fill(g);
    g.Shuffle();
    // The order after a shuffle is random, so both sides are sorted first. The filled values are
    // all different, so a lost or doubled cell would show.
    std::vector<double> cells = Cells(g);
    std::sort(cells.begin(), cells.end());
    CDS_Grid ref(4, 4);
    Fill(ref);
    std::vector<double> want = Cells(ref);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(cells, want);
}

TEST_F(DsGrid, CreateRefusesNegativeAndOverflowingSizes)
{
    // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits, and INT32_MAX * 2 wraps to -2, so the
    // cell count cannot be judged by a 32-bit product.
    for (auto [w, h] : std::vector<std::pair<int32_t, int32_t>>{{-1, 5}, {5, -1}, {65536, 65536}, {INT32_MAX, 2}}) {
        EXPECT_EQ(DsGrid_Create(w, h), -1) << w << "x" << h;
    }
    EXPECT_EQ(Errors().size(), 4u);
    // A width of zero is allowed, and the height is kept although the grid has no cells.
    int32_t id = DsGrid_Create(0, 7);
    ASSERT_GE(id, 0);
    EXPECT_EQ(g_DsGrids.Get(id)->Height(), 7);
}

}  // namespace
