// Built-in variables of instances in whole games: x and y updated by a
// constant move the instance as their accessors would, from events of
// parents and children, inside with blocks, from scripts and from event
// runs that re-enter themselves; failed reads and refused stores report
// as before and end the game.
#include <gtest/gtest.h>

#include "program_test_util.h"

namespace {

class BuiltinVariableProgram : public ProgramTest {
protected:
    int Run(const std::string& source)
    {
        WriteGame(source);
        return RunHeadless();
    }
};

// "b = b op c" on built-in `b`.
std::string Update(const std::string& b, const std::string& constant, const std::string& operation)
{
    return "    push.v " + b + "\n    " + constant + "\n    " + operation + "\n    pop.v.v " + b + "\n";
}

std::string Show(const std::string& b) { return "    push.v " + b + "\n    call.i show_debug_message 1\n    popz.v\n"; }

TEST_F(BuiltinVariableProgram, PositionUpdatesMoveInstancesThroughEveryWayCodeReachesThem)
{
    // obj_c inherits obj_p's step (x += 1.5, y -= 2), obj_q has its own
    // (x *= 3 through the self scope, in a script); the controller's end
    // step moves every obj_p by 2 in a with block and shows each position
    // and box. obj_r's create runs a user event that moves it and runs
    // itself again until x reaches 5, moving y once on the way out of each.
    const std::string source = "header project=BuiltinMoves version=15 major=2 order=rm_a\n"
                               "code PStep\n" + Update("builtin.x", "push.d 1.5", "add.d.v") +
                               Update("builtin.y", "push.e 2", "sub.i.v") + "    exit.i\nend\n"
                               "code SMove\n" + Update("self.#0", "push.e 3", "mul.i.v") + "    exit.i\nend\n"
                               "script scr_move SMove\n"
                               "code QStep\n    call.i scr_move 0\n    popz.v\n    exit.i\nend\n"
                               "code RCreate\n    push.e 0\n    conv.i.v\n    call.i event_user 1\n    popz.v\n" +
                               Show("builtin.x") + Show("builtin.y") + "    exit.i\nend\n"
                               "code RUser\n" + Update("builtin.x", "push.d 1", "add.d.v") +
                               "    push.v builtin.x\n    push.d 5\n    set.d.v lt\n    bf done\n"
                               "    push.e 0\n    conv.i.v\n    call.i event_user 1\n    popz.v\ndone:\n" +
                               Update("builtin.y", "push.e 1", "add.i.v") + "    exit.i\nend\n"
                               "code CtlCreate\n    push.e 0\n    pop.v.i global.frames\n    exit.i\nend\n"
                               "code CtlEnd\n    push.e 1\n    pushenv wend\nwtop:\n" +
                               Update("builtin.x", "push.e 2", "add.i.v") + Show("builtin.x") + Show("builtin.y") +
                               Show("builtin.bbox_left") + Show("builtin.bbox_top") +
                               "wend:\n    popenv wtop\n" + Update("global.frames", "push.e 1", "add.i.v") +
                               "    push.v global.frames\n    push.e 2\n    set.i.v lt\n    bt more\n"
                               "    call.i game_end 0\n    popz.v\nmore:\n    exit.i\nend\n"
                               "object obj_ctl\nobject obj_p\nobject obj_c parent=obj_p\nobject obj_q parent=obj_p\n"
                               "object obj_r\n"
                               "event obj_ctl create 0 CtlCreate\nevent obj_ctl step 2 CtlEnd\n"
                               "event obj_p step 0 PStep\nevent obj_q step 0 QStep\n"
                               "event obj_r create 0 RCreate\nevent obj_r other 10 RUser\n"
                               "room rm_a speed=1000\ninstance rm_a obj_ctl 0 0\ninstance rm_a obj_c 10 20\n"
                               "instance rm_a obj_q 7 8\ninstance rm_a obj_p 100 50\ninstance rm_a obj_r 1 2\n";
    EXPECT_EQ(Run(source), 0);
    // obj_r: 1 + 4, 2 + 4; then per frame obj_p, obj_q, obj_c as x, y and box
    EXPECT_EQ(out, "5\n6\n"
                   "103.50\n48\n103\n48\n23\n8\n23\n8\n13.50\n18\n13\n18\n"
                   "107\n46\n107\n46\n71\n8\n71\n8\n17\n16\n17\n16\n");
}

TEST_F(BuiltinVariableProgram, FailedBuiltinReadsAndStoresEndTheGameWithTheirReport)
{
    struct Case {
        const char* name;
        std::string variable;
        const char* constant;
        const char* operation;
        const char* message;
    };
    const Case cases[] = {
        {"a physics variable of an instance without a body", "builtin.phy_rotation", "push.d 1", "add.d.v",
         "Variable <unknown_object>.phy_rotation(53, -2147483648) not set before reading it."},
        {"a read-only variable", "builtin.id", "push.e 1", "add.i.v",
         "Pop :: Execution Error - Variable set failed id - read only variable?"},
        {"text plus a real", "builtin.keyboard_string", "push.d 1", "add.d.v", "DoAdd :: Execution Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = "header project=BuiltinErr version=15 major=2 order=rm_a\n"
                                   "code Step\n    push.s \"before\"\n    conv.s.v\n    call.i show_debug_message 1\n"
                                   "    popz.v\n" + Update(c.variable, c.constant, c.operation) +
                                   "    push.s \"after\"\n    conv.s.v\n    call.i show_debug_message 1\n    popz.v\n"
                                   "    call.i game_end 0\n    popz.v\n    exit.i\nend\n"
                                   "object obj_m\nevent obj_m step 0 Step\n"
                                   "room rm_a speed=1000\ninstance rm_a obj_m 3 4\n";
        EXPECT_NE(Run(source), 0);
        EXPECT_NE(out.find("FATAL ERROR in\naction number 1\nof  Step Event0\nfor object obj_m:\n\n\n" +
                           std::string(c.message) + "\nat Step\n"),
                  std::string::npos)
            << out;
        EXPECT_EQ(WithoutErrorReports(out), "before\n");
    }
}

TEST_F(BuiltinVariableProgram, ProgramDirectoryIsTheFolderOfTheProgramNotOfTheGame)
{
    // The package lies in the test's scratch folder, away from the program.
    const std::string source = "header project=ProgDir version=15 major=2 order=rm_a\ncode RoomCode\n" +
                               Show("builtin.program_directory") + "    exit.i\nend\nroom rm_a code=RoomCode\n";
    EXPECT_EQ(Run(source), 0);
    char* program = realpath(KinetProgramPath().c_str(), nullptr);
    ASSERT_NE(program, nullptr);
    std::string folder(program);
    std::free(program);
    folder.resize(folder.rfind('/'));
    EXPECT_EQ(out, folder + "\n");
}

}  // namespace
