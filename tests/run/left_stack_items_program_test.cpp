// Events whose code ends with items still on the value stack (hand-written
// bytecode can leave them) release what those items hold when the run ends:
// a game that leaves large texts there every step keeps the memory of a
// short one.
#include <gtest/gtest.h>

#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class LeftStackItemsProgram : public ProgramTest {
protected:
    // Two instances whose step leaves, under its result, a 10,000-character
    // text value, an int and a 10,000-character text item; the game shows
    // the step count and ends after `steps` steps.
    static std::string Game(int steps)
    {
        const std::string big(10000, 'x');
        return "header project=LeftItems version=15 major=2 speed=100000 order=rm\n"
               "code Create\n    push.i 0\n    conv.i.v\n    pop.v.v global.n\n    exit.i\nend\n"
               "code Step\n"
               "    push.v global.n\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v global.n\n"
               "    push.v global.n\n    push.i " + std::to_string(2 * steps) + "\n    conv.i.v\n    set.v.v lt\n"
               "    bt keep\n"
               // the other instance's step after the end shows nothing
               "    push.v global.n\n    push.i " + std::to_string(2 * steps) + "\n    conv.i.v\n    set.v.v eq\n"
               "    bf done\n    push.v global.n\n" + Show() + Do("game_end") + "done:\n    exit.i\n"
               "keep:\n"
               "    push.s \"" + big + "\"\n    conv.s.v\n    push.i 7\n    push.s \"" + big + "\"\n"
               "    push.s \"result\"\n    conv.s.v\n    exit.i\nend\n"
               "object obj\nevent obj create 0 Create\nevent obj step 0 Step\n"
               "room rm speed=100000\ninstance rm obj 0 0\ninstance rm obj 0 0\n";
    }
};

TEST_F(LeftStackItemsProgram, StepsThatLeaveTextsOnTheStackKeepTheirMemory)
{
    long baseKb = 0, peakKb = 0;
    WriteGame(Game(3));
    ASSERT_EQ(RunHeadlessMeasured(&baseKb), 0) << out;
    EXPECT_EQ(out, "6\n");
    // without the release, 2,000 steps of two instances hold 80 MB of text
    WriteGame(Game(2000));
    ASSERT_EQ(RunHeadlessMeasured(&peakKb), 0) << out;
    EXPECT_EQ(out, "4000\n");
    EXPECT_LT(peakKb, baseKb + 20 * 1024) << "KB; 3 steps peak at " << baseKb;
}

}  // namespace
