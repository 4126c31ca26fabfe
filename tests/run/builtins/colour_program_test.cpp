// Colour built-ins in a running game.
#include <gtest/gtest.h>

#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class ColourProgram : public ProgramTest {};

// merge_colour rounds the mix of each channel as it stands, not a single
// precision copy of it: 255 x 0.3 is a little above 76.5 (77), 5 x 0.99 +
// 255 x 0.01 a little below 7.5 (7); an exact half goes to the even side.
TEST_F(ColourProgram, MergeRoundsEachChannelsExactMix)
{
    WriteGame(RoomCodeGame("MergeColour", ShowCall("merge_colour", {"0", "16777215", "0.3"}) +
                                              ShowCall("merge_colour", {"328965", "16777215", "0.01"}) +
                                              ShowCall("merge_colour", {"0", "16777215", "0.5"})));
    ASSERT_EQ(RunHeadless(), 0) << out;
    EXPECT_EQ(out, "5066061\n460551\n8421504\n");
}

}  // namespace
