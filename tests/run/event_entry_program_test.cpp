// Event runs that follow each other at one nesting depth keep that depth's
// stack block and base frame: whole games check that a run still starts
// clean after a nested event, after a script run with arguments at the same
// depth and after an error ended the run before it. An event asked for with
// a type or number that cannot name one is a fatal error.
#include <gtest/gtest.h>

#include "program_test_util.h"

namespace {

const char* const kShow = "    call.i show_debug_message 1\n    popz.v\n";

std::string Show(const std::string& push) { return push + kShow; }

class EventEntryProgram : public ProgramTest {
protected:
    int Run(const std::string& source)
    {
        WriteGame(source);
        return RunHeadless();
    }
};

// Each obj_a's step performs user event 0 (an event run one deeper), runs a
// script with two arguments through script_execute (a run with arguments at
// that same depth) and performs user event 1 (an event run there again).
// `user1Extra` ends user event 1; cvl_scr_bad reads a local it never wrote.
std::string Game(const std::string& user1Extra)
{
    return R"(header project=EventEntry version=15 major=2 order=rm_a
code Step
    push.i 0
    conv.i.v
    call.i event_user 1
    popz.v
    push.i 20
    conv.i.v
    push.i 10
    conv.i.v
    push.i 0
    conv.i.v
    call.i script_execute 3
    popz.v
    push.i 1
    conv.i.v
    call.i event_user 1
    popz.v
)" + Show("    push.v builtin.event_number\n") + R"(    exit.i
end
code User0
    push.i 3
    pop.v.i local.n
)" + Show("    push.v builtin.argument_count\n") + R"(    exit.i
end
code User1
)" + Show("    push.v builtin.argument_count\n") + Show("    push.v builtin.argument0\n") +
           Show("    push.v builtin.event_number\n") + user1Extra + R"(    exit.i
end
code cvl_scr_args
)" + Show("    push.v builtin.argument_count\n") + R"(    push.v builtin.argument0
    push.v builtin.argument1
    add.v.v
)" + kShow + R"(    exit.i
end
code EndStep
    call.i game_end 0
    popz.v
    exit.i
end
code cvl_scr_bad
    push.l.v local.q
)" + kShow + R"(    exit.i
end
script scr_args cvl_scr_args
script scr_bad cvl_scr_bad
object obj_a
event obj_a step 0 Step
event obj_a other 10 User0
event obj_a other 11 User1
object obj_end
event obj_end step 2 EndStep
room rm_a speed=1000
instance rm_a obj_a 0 0
instance rm_a obj_a 10 0
instance rm_a obj_end 0 0
)";
}

TEST_F(EventEntryProgram, EventRunsAtOneDepthStartCleanAfterNestedAndArgumentRuns)
{
    // An event run has no argument0 though the script run at the same
    // depth just had 10 there; both instances see the same.
    ASSERT_EQ(Run(Game("")), 0) << out;
    const std::string once = "0\n2\n30\n0\nundefined\n11\n0\n";
    EXPECT_EQ(out, once + once);
}

TEST_F(EventEntryProgram, ErrorInANestedEventRunReportsItsOwnActionAndStack)
{
    // The first instance's user event 1 calls a script that reads an unset
    // local, after the runs above at its depth: the report names that
    // handler, its stack holds the script and the handler only, and nothing
    // runs after it.
    const std::string bad = "    call.i scr_bad 0\n    popz.v\n    push.s \"after\"\n    conv.s.v\n" + std::string(kShow);
    EXPECT_NE(Run(Game(bad)), 0);
    EXPECT_NE(out.find("of Other Event: User Defined 1\nfor object obj_a:"), std::string::npos) << out;
    EXPECT_NE(out.find("local variable"), std::string::npos) << out;
    const size_t frames = out.find("stack frame is\n");
    ASSERT_NE(frames, std::string::npos) << out;
    const std::string stack = out.substr(frames);
    EXPECT_EQ(stack.rfind("stack frame is\ncvl_scr_bad (line -1)\nUser1\n", 0), 0u) << stack;
    EXPECT_EQ(stack.find("User0"), std::string::npos) << stack;
    EXPECT_EQ(stack.find("Step"), std::string::npos) << stack;
    EXPECT_EQ(out.find("after"), std::string::npos) << out;
}

TEST_F(EventEntryProgram, EventArgumentOutOfRangeIsFatal)
{
    // A type above 11 (or below 0) or a negative number: the object is asked
    // for it and reports it, and the game stops there.
    const std::pair<int, int> cases[] = {{3, -1}, {12, 0}, {-1, 0}};
    for (const auto& [type, number] : cases) {
        const std::string game = "header project=EventArg version=15 major=2 order=rm_a\ncode Create\n    push.i " +
                                 std::to_string(number) + "\n    conv.i.v\n    push.i " + std::to_string(type) +
                                 "\n    conv.i.v\n    call.i event_perform 2\n    popz.v\n    exit.i\nend\n"
                                 "code RoomCode\n    exit.i\nend\nobject obj_a\nevent obj_a create 0 Create\n"
                                 "room rm_a code=RoomCode\ninstance rm_a obj_a 0 0\n";
        EXPECT_NE(Run(game), 0) << type << ", " << number;
        EXPECT_NE(out.find("FATAL ERROR in\naction number 1\nof Create Event\nfor object obj_a:\n\n\nInvalid event argument\n"),
                  std::string::npos)
            << type << ", " << number << "\n" << out;
    }
}

}  // namespace
