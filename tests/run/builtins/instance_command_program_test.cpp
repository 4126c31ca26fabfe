// The commands of a running game: where instance_copy puts its copy in the
// room's depth order, during the event that made it and after; screen_save
// without a file name.
#include <gtest/gtest.h>

#include <string>

#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class InstanceCommandProgram : public ProgramTest {};

// Shows the depth of each of the room's first `count` instances, in the
// order the room visits them.
std::string ShowDepthOrder(int count)
{
    std::string lines;
    for (int k = 0; k < count; ++k) {
        const std::string n = std::to_string(k);
        lines += Call("instance_find", {"-3", n}) + "    conv.v.i\n    pushenv wend" + n + "\nwtop" + n +
                 ":\n    push.v builtin.depth\n" + Show() + "wend" + n + ":\n    popenv wtop" + n + "\n";
    }
    return lines;
}

// The controller (depth 0) makes instances at depths 10 and 20 and copies
// the depth-20 one: the copy waits at its object's depth 0, behind the
// controller, until the event is over, then takes its place after the
// instance it copied.
TEST_F(InstanceCommandProgram, CopyTakesTheCopiedDepthWhenThePhaseEnds)
{
    WriteGame("header project=CopyDepth version=15 major=2 order=rm_a\n"
              "code CtlCreate\n" +
              Do("instance_create_depth", {"0", "0", "10", "0"}) + Store("global.x", "instance_create_depth", {"0", "0", "20", "0"}) +
              "    push.v global.x\n    conv.v.i\n    pushenv cend\nctop:\n" + Do("instance_copy", {"0"}) +
              "cend:\n    popenv ctop\n" + ShowDepthOrder(4) + Do("show_debug_message", {"\"next step\""}) +
              "    exit.i\nend\n"
              "code CtlStep\n" +
              ShowDepthOrder(4) + Do("game_end") +
              "    exit.i\nend\n"
              "object obj_a\n"
              "object obj_ctl\n"
              "event obj_ctl create 0 CtlCreate\n"
              "event obj_ctl step 0 CtlStep\n"
              "room rm_a\n"
              "instance rm_a obj_ctl 0 0\n");
    ASSERT_EQ(RunHeadless(), 0);
    EXPECT_EQ(out, "0\n20\n10\n20\nnext step\n0\n10\n20\n20\n");
}

// An empty file name is reported and the game goes on.
TEST_F(InstanceCommandProgram, ScreenSaveWithAnEmptyNameIsReported)
{
    WriteGame(RoomCodeGame("EmptyScreenSave", Do("screen_save", {"\"\""}) + Do("show_debug_message", {"\"after\""})));
    ASSERT_EQ(RunHeadless(), 0);
    EXPECT_NE(out.find("Trying to save screen to empty image file name."), std::string::npos) << out;
    EXPECT_NE(out.find("after\n"), std::string::npos) << out;
}

}  // namespace
