// Path grids in a real game are bounded by their memory as ds_grids are: a
// grid of 5000 x 5000 cells (25 million, 100 MB) is made, and a search in
// its far corner, past the first 16 million cells, goes round a wall.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/program_test_util.h"
#include "run/script_lines.h"

namespace {

using script_lines::Do;
using script_lines::ShowCall;
using script_lines::Store;

class PathGridGame : public ProgramTest {};

// Cells of 16 pixels. A wall fills column 4994 from row 4991 to the grid's
// last row 4999; the way from cell (4990, 4995) to cell (4998, 4995) goes up
// to row 4990, across and down: 18 steps, 19 points from centre to centre.
TEST_F(PathGridGame, AGridOfTwentyFiveMillionCellsFindsItsWay)
{
    const auto centre = [](int cell) { return std::to_string(cell * 16 + 8); };
    std::string body = Store("global.g", "mp_grid_create", {"0", "0", "5000", "5000", "16", "16"}) +
                       script_lines::Push("global.g") + script_lines::Show() +
                       Do("mp_grid_add_rectangle", {"global.g", "79904", "79856", "79919", "79999"}) +
                       ShowCall("mp_grid_get_cell", {"global.g", "4994", "4999"}) +
                       ShowCall("mp_grid_get_cell", {"global.g", "4994", "4990"}) + Store("global.p", "path_add", {}) +
                       ShowCall("mp_grid_path", {"global.g", "global.p", centre(4990), centre(4995), centre(4998),
                                                 centre(4995), "0"}) +
                       ShowCall("path_get_number", {"global.p"}) + ShowCall("path_get_length", {"global.p"}) +
                       ShowCall("path_get_point_y", {"global.p", "5"}) +
                       // The search leaves the cells as they were.
                       ShowCall("mp_grid_get_cell", {"global.g", "4992", "4990"});
    WriteGame(script_lines::RoomCodeGame("PathGrid", body));
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "0\n-1\n0\n1\n19\n288\n" + centre(4990) + "\n0\n");
}

}  // namespace
