// The display queries of a game in a real window on Xvfb: a refresh rate the
// display does not report is -1 ("cannot be read"), never 0, which a game
// would divide by.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "run/script_lines.h"
#include "run/xvfb_program_test.h"

using namespace script_lines;

namespace {

class DisplayQueriesOnXvfb : public XvfbProgramTest {};

TEST_F(DisplayQueriesOnXvfb, AnUnreportedRefreshRateIsMinusOne)
{
    WriteGame(RoomCodeGame("Rate", ShowCall("display_get_frequency") + Do("game_end")));
    ASSERT_EQ(RunOnXvfb(), 0) << ReadWholeFile(dir + "/stderr.txt");
    ASSERT_FALSE(out.empty());
    // Xvfb reports no rate; a server that does gives a positive one.
    EXPECT_TRUE(out == "-1\n" || std::atoi(out.c_str()) > 0) << out;
}

}  // namespace
