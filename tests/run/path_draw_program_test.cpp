// draw_path in a real game: a path built by the script is drawn onto a
// surface as a line in the draw colour, shifted to the given start or where it
// lies, and a missing path draws nothing and is reported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/program_test_util.h"
#include "run/script_lines.h"

namespace {

using script_lines::Do;
using script_lines::ShowCall;
using script_lines::Store;

class PathDrawGame : public ProgramTest {};

// An open straight path from (0, 0.5) to (40, 0.5) on a black 64 x 64 surface:
// drawn from (10, 20.5) it covers row 20 from x 10 to 50; drawn absolute, row 0
// from x 0 to 40. The pixels read are red (255) on the lines and black beside
// them; path 7 does not exist.
TEST_F(PathDrawGame, APathIsDrawnWhereAsked)
{
    std::string body = Store("global.s", "surface_create", {"64", "64"}) + Store("global.p", "path_add", {}) +
                       Do("path_set_closed", {"global.p", "0"}) + Do("path_add_point", {"global.p", "0", "0.5", "100"}) +
                       Do("path_add_point", {"global.p", "40", "0.5", "100"}) + Do("surface_set_target", {"global.s"}) +
                       Do("draw_clear", {"0"}) + Do("draw_set_colour", {"255"}) +
                       Do("draw_path", {"global.p", "10", "20.5", "0"}) + Do("draw_path", {"global.p", "99", "99", "1"}) +
                       Do("draw_path", {"7", "0", "30", "0"}) + Do("surface_reset_target");
    for (const char* at : {"30 20", "45 20", "30 24", "5 20", "20 0", "50 0", "20 30"}) {
        std::string xy = at;
        body += ShowCall("surface_getpixel", {"global.s", xy.substr(0, xy.find(' ')), xy.substr(xy.find(' ') + 1)});
    }
    WriteGame(script_lines::RoomCodeGame("PathDraw", body));
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(WithoutErrorReports(out), "255\n255\n0\n0\n255\n0\n0\n") << out;
    EXPECT_NE(out.find("Trying to drawn non-existing path."), std::string::npos) << out;
    EXPECT_EQ(out.find("not available in this build"), std::string::npos) << out;
}

// A path 8e9 pixels long asks for two billion vertices, of which the
// primitive keeps its first thousand: drawing it ten times is as quick as
// drawing a short path, and its start still shows (row 20 from x 10 on).
TEST_F(PathDrawGame, AVeryLongPathIsDrawnWithoutWalkingItsWholeLength)
{
    std::string body = Store("global.s", "surface_create", {"64", "64"}) + Store("global.p", "path_add", {}) +
                       Do("path_set_closed", {"global.p", "0"}) + Do("path_add_point", {"global.p", "0", "0.5", "100"}) +
                       Do("path_add_point", {"global.p", "8000000000", "0.5", "100"}) +
                       Do("surface_set_target", {"global.s"}) + Do("draw_clear", {"0"}) + Do("draw_set_colour", {"255"});
    for (int i = 0; i < 10; ++i)
        body += Do("draw_path", {"global.p", "10", "20.5", "0"});
    body += Do("surface_reset_target") + ShowCall("surface_getpixel", {"global.s", "40", "20"}) +
            ShowCall("surface_getpixel", {"global.s", "5", "20"});
    WriteGame(script_lines::RoomCodeGame("LongPathDraw", body));
    ASSERT_EQ(RunHeadless("", "", 30), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "255\n0\n") << out;
}

}  // namespace
