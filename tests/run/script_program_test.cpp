// Script behaviour of whole games: builder-made packages run by the kinet
// program headless. Fatal errors report once and stop the game with exit
// code 1; string and array building give the same values whether or not
// the interpreter can work in place.
#include <gtest/gtest.h>

#include <sstream>

#include "program_test_util.h"

namespace {

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// Assembler lines that show the value on top of the stack, then drop it.
const char* const kShow = "    call.i show_debug_message 1\n    popz.v\n";

// An end-step handler that ends the game after the first frame.
const std::string kEndStep = "code EndStep\n    call.i game_end 0\n    popz.v\n    exit.i\nend\n";

std::string Print(const std::string& text)
{
    return "    push.s \"" + text + "\"\n    conv.s.v\n" + kShow;
}

// local.i += 1, then back to `label` while local.i < limit.
std::string CountTo(const std::string& label, int limit)
{
    return "    push.l.v local.i\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v local.i\n"
           "    push.l.v local.i\n    push.i " + std::to_string(limit) + "\n    conv.i.v\n    set.v.v lt\n    bt " +
           label + "\n";
}

class ScriptProgram : public ProgramTest {
protected:
    // Builds the package source, runs it headless; returns the exit code
    // and keeps what the game wrote to its output file in `out`.
    int Run(const std::string& source)
    {
        WriteGame(source);
        return RunHeadless();
    }
};

TEST_F(ScriptProgram, BuiltinArgumentTypeErrorIsReportedAsFatalAndEndsTheGame)
{
    std::string source = "header project=ArgError version=15 major=2 order=rm_a\n"
                         "code RoomCode\n"
                         "    push.s \"30\"\n    conv.s.v\n    call.i dsin 1\n" + std::string(kShow) +
                         Print("after the error") +
                         "    exit.i\nend\n"
                         "room rm_a code=RoomCode\n";
    EXPECT_EQ(Run(source), 1);
    EXPECT_NE(out.find("FATAL ERROR in"), std::string::npos) << out;
    EXPECT_NE(out.find("dsin argument 1 incorrect type"), std::string::npos) << out;
    EXPECT_EQ(out.find("after the error"), std::string::npos) << out;
}

// popz.v with nothing pushed reads the run's base frame, whose kind word
// reads as unset: its ReferenceError finds no handler and ends the game
// with the error's own text, in a game outside JavaScript mode too.
TEST_F(ScriptProgram, PopOfAnEmptyStackEndsTheGameWithItsReferenceError)
{
    for (const char* js : {"0", "1"}) {
        std::string source = std::string("header project=EmptyPop version=15 major=2 order=rm_a js=") + js +
                             "\ncode RoomCode\n    popz.v\n" + Print("after the error") +
                             "    exit.i\nend\nroom rm_a code=RoomCode\n";
        EXPECT_EQ(Run(source), 1) << js;
        EXPECT_NE(out.find("Unable to find a handler for exception ReferenceError: DoPopNull : Could not find variable\n"),
                  std::string::npos) << out;
        EXPECT_EQ(out.find("after the error"), std::string::npos) << out;
    }
}

// A call that passes fewer arguments than a built-in reads: the missing ones
// read as undefined and the built-in's type error ends the game, instead of
// the built-in reading whatever lies past the passed values (here numbers
// left on the stack by an earlier call).
TEST_F(ScriptProgram, MissingBuiltinArgumentsReadAsUndefined)
{
    struct Case {
        const char* call;  // pushes and the call with too few arguments
        const char* message;
    } cases[] = {
        {"    call.i splash_set_fullscreen 0\n", "splash_set_fullscreen argument 1 incorrect type"},
        {"    push.d 1\n    conv.d.v\n    call.i highscore_set_colors 1\n",
         "highscore_set_colors argument 2 incorrect type"},
        {"    push.d 4\n    conv.d.v\n    call.i ds_grid_create 1\n", "ds_grid_create argument 2 incorrect type"},
    };
    // Leaves numbers in the stack slots above the call's arguments.
    const std::string stale = "    push.d 7\n    conv.d.v\n    push.d 8\n    conv.d.v\n    push.d 9\n    conv.d.v\n"
                              "    call.i max 3\n    popz.v\n";
    for (const Case& c : cases) {
        std::string source = "header project=ShortCall version=15 major=2 order=rm_a\n"
                             "code RoomCode\n" +
                             stale + c.call + "    popz.v\n" + Print("after the call") + "    exit.i\nend\n"
                             "room rm_a code=RoomCode\n";
        EXPECT_EQ(Run(source), 1) << c.call;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(out.find("after the call"), std::string::npos) << out;
    }
}

TEST_F(ScriptProgram, FatalReportStopsTheGameBeforeAnotherFrame)
{
    // The create event recurses through a user event until the nesting
    // limit reports a fatal error; no step of any kind may run after it.
    // Without the stop the step event ends the game after three frames.
    std::string source = "header project=NestError version=15 major=2 order=rm_a\n"
                         "code Create\n    push.i 0\n    conv.i.v\n    call.i event_user 1\n    popz.v\n"
                         "    push.i 0\n    pop.v.i self.steps\n    exit.i\nend\n"
                         "code User0\n    push.i 0\n    conv.i.v\n    call.i event_user 1\n    popz.v\n    exit.i\nend\n"
                         "code BeginStep\n" + Print("begin step") + "    exit.i\nend\n"
                         "code Step\n" + Print("step") +
                         "    push.v self.steps\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v self.steps\n"
                         "    push.v self.steps\n    push.i 3\n    conv.i.v\n    set.v.v lt\n    bt more\n"
                         "    call.i game_end 0\n    popz.v\nmore:\n    exit.i\nend\n"
                         "object obj_a\n"
                         "event obj_a create 0 Create\n"
                         "event obj_a other 10 User0\n"
                         "event obj_a step 1 BeginStep\n"
                         "event obj_a step 0 Step\n"
                         "room rm_a speed=1000\n"
                         "instance rm_a obj_a 0 0\n";
    EXPECT_EQ(Run(source), 1);
    EXPECT_EQ(Count(out, "PerformEvent recursion depth failure"), 1u) << out;
    EXPECT_EQ(out.find("step"), std::string::npos) << out;
}

// A fatal error raised on the way out, by a room-end or game-end event after
// game_end, is reported once in the output file and once on standard error
// (a second one in the next event is ignored), and the process ends with
// the error's own code: show_error(TEXT, true) is no success either.
TEST_F(ScriptProgram, FatalErrorOnTheWayOutIsReportedOnceWithItsExitCode)
{
    struct Case {
        const char* name;
        const char* options;  // game option flags
        std::string bad;      // lines of the failing event
        const char* events;   // "other" sub-types that run it: 5 room end, 3 game end
        int exitCode;
        const char* reported;
    } cases[] = {
        {"show_error", "0", "    push.i 1\n    conv.i.v\n    push.s \"boom\"\n    conv.s.v\n"
                            "    call.i show_error 2\n    popz.v\n", "3", 1, "of Other Event: Game End"},
        {"show_error_twice", "0", "    push.i 1\n    conv.i.v\n    push.s \"boom\"\n    conv.s.v\n"
                                  "    call.i show_error 2\n    popz.v\n", "5 3", 1, "of Other Event: Room End"},
        {"unset_read", "0x400000", "    push.v self.never_set\n    popz.v\n", "5 3", 255,
         "Variable obj_a.never_set("},
        {"argument_type", "0", "    push.s \"30\"\n    conv.s.v\n    call.i dsin 1\n    popz.v\n", "3", 1,
         "dsin argument 1 incorrect type"},
    };
    for (const Case& c : cases) {
        std::string source = "header project=WayOut version=15 major=2 order=rm_a\n"
                             "option flags=" + std::string(c.options) + "\n" + kEndStep +
                             "code Bad\n" + c.bad + "    exit.i\nend\n"
                             "object obj_a\n"
                             "event obj_a step 0 EndStep\n";
        std::istringstream events(c.events);
        for (std::string sub; events >> sub;)
            source += "event obj_a other " + sub + " Bad\n";
        source += "room rm_a\ninstance rm_a obj_a 0 0\n";
        WriteGame(source);
        EXPECT_EQ(RunHeadless(), c.exitCode) << c.name;
        std::string err = ReadWholeFile(dir + "/stderr.txt");
        EXPECT_EQ(Count(out, "ERROR!!! :: "), 1u) << c.name << "\n" << out;
        EXPECT_EQ(Count(out, "FATAL ERROR in"), 1u) << c.name << "\n" << out;
        EXPECT_EQ(Count(err, "FATAL ERROR in"), 1u) << c.name << "\n" << err;
        EXPECT_NE(out.find(c.reported), std::string::npos) << c.name << "\n" << out;
    }
}

// The value stack's own limit (16 MiB here, for speed) stops a recursion
// without end; a deep one that ends returns through every level.
const std::string kTestStackLimit = "KINET_TEST_VALUE_STACK_LIMIT=16777216";

TEST_F(ScriptProgram, RunawayRecursionReportsAShortCallChain)
{
    // A script that calls itself until the value stack overflows: the
    // report names the innermost and outermost frames and counts the rest.
    std::string source = "header project=Recurse version=15 major=2 order=rm_a\n"
                         "code cvl_Script_scr_rec\n    call.i scr_rec 0\n    popz.v\n    exit.i\nend\n"
                         "code RoomCode\n    call.i scr_rec 0\n    popz.v\n    exit.i\nend\n"
                         "script scr_rec cvl_Script_scr_rec\n"
                         "room rm_a code=RoomCode\n";
    WriteGame(source);
    EXPECT_NE(RunHeadless(kTestStackLimit), 0);
    std::string err = ReadWholeFile(dir + "/stderr.txt");
    EXPECT_NE(err.find("Value stack overflow"), std::string::npos) << err.substr(0, 2000);
    EXPECT_LT(err.size(), 64u * 1024u);
    EXPECT_NE(err.find(" frames not shown ...\ncvl_Script_scr_rec\n"), std::string::npos) << err.substr(0, 2000);
    EXPECT_NE(err.find("cvl_Script_scr_rec\nRoomCode\n"), std::string::npos) << err.substr(0, 2000);
    EXPECT_EQ(Count(err, "cvl_Script_scr_rec\n"), 100u);
}

TEST_F(ScriptProgram, DeepRecursionWithArgumentsReturnsThroughEveryLevel)
{
    // scr_down(n, s): s when n <= 0, else scr_down(n - 1, s + 1) + 1, from
    // 500,000 deep (tens of MB of stack, far below its limit); the same
    // recursion under a 16 MiB limit ends with the overflow report.
    std::string source = "header project=Deep version=15 major=2 order=rm_a\n"
                         "code cvl_Script_scr_down\n"
                         "    push.v builtin.argument0\n    push.i 0\n    conv.i.v\n    set.v.v le\n    bf deeper\n"
                         "    push.v builtin.argument1\n    ret.v\n"
                         "deeper:\n"
                         "    push.v builtin.argument1\n    push.i 1\n    conv.i.v\n    add.v.v\n"
                         "    push.v builtin.argument0\n    push.i 1\n    conv.i.v\n    sub.v.v\n"
                         "    call.i scr_down 2\n    push.i 1\n    conv.i.v\n    add.v.v\n    ret.v\nend\n"
                         "code RoomCode\n    push.i 0\n    conv.i.v\n    push.i 500000\n    conv.i.v\n"
                         "    call.i scr_down 2\n" + std::string(kShow) + Print("returned") +
                         "    exit.i\nend\n"
                         "script scr_down cvl_Script_scr_down\n"
                         "room rm_a code=RoomCode\n";
    WriteGame(source);
    EXPECT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt").substr(0, 2000);
    EXPECT_EQ(out, "1000000\nreturned\n") << out.substr(0, 2000);
    EXPECT_NE(RunHeadless(kTestStackLimit), 0);
    EXPECT_NE(out.find("Value stack overflow"), std::string::npos) << out.substr(0, 2000);
    EXPECT_EQ(out.find("returned"), std::string::npos) << out.substr(0, 2000);
}

TEST_F(ScriptProgram, NumberTimesStringItemRepeatsTheText)
{
    // A number item times a string item leaves a string item with the text
    // repeated (the count truncated, none at 0 or below), in place of the
    // two: the value pushed before them is still there after.
    struct Case {
        const char* lines;  // pushes the two items and multiplies
        const char* shown;
    } cases[] = {
        {"    push.i 3\n    push.s \"ab\"\n    mul.s.i\n", "ababab"},
        {"    push.d 2.9\n    push.s \"xy\"\n    mul.s.d\n", "xyxy"},
        {"    push.i -2\n    push.s \"ab\"\n    mul.s.i\n", ""},
    };
    for (const Case& c : cases) {
        std::string source = "header project=Repeat version=15 major=2 order=rm_a\n"
                             "code RoomCode\n    push.s \"below\"\n    conv.s.v\n" + std::string(c.lines) +
                             "    push.s \"<\"\n    add.s.s\n    conv.s.v\n" + kShow + kShow + "    exit.i\nend\n"
                             "room rm_a code=RoomCode\n";
        EXPECT_EQ(Run(source), 0) << c.lines << out;
        EXPECT_EQ(out, std::string(c.shown) + "<\nbelow\n") << c.lines;
    }
    // A string times a number is the operation's error, which ends the game.
    std::string source = "header project=Repeat version=15 major=2 order=rm_a\n"
                         "code RoomCode\n    push.s \"ab\"\n    push.i 3\n    mul.i.s\n    conv.s.v\n" + std::string(kShow) +
                         "    exit.i\nend\nroom rm_a code=RoomCode\n";
    EXPECT_EQ(Run(source), 255);
    EXPECT_NE(out.find("DoMul :: Execution Error"), std::string::npos) << out;
}

TEST_F(ScriptProgram, StringAndArrayBuildingGiveExactValues)
{
    // s grows by one character 1000 times while t keeps the text s had after
    // the first append; a[i] = i for 1000 elements, then their sum.
    std::string source = R"(header project=Build version=15 major=2 order=rm_a
code RoomCode locals=5
    push.s ""
    pop.v.s local.s
    push.i 0
    pop.v.i local.i
top:
    push.l.v local.s
    push.s "x"
    add.s.v
    pop.v.v local.s
    push.l.v local.i
    push.i 0
    conv.i.v
    set.v.v eq
    bf shared
    push.l.v local.s
    pop.v.v local.t
shared:
    push.l.v local.i
    push.l.v local.i
    conv.v.i
    pop.v.v local.a[]
)" + CountTo("top", 1000) + R"(    push.l.v local.s
    call.i string_length 1
)" + std::string(kShow) + R"(    push.l.v local.t
)" + std::string(kShow) + R"(    push.i 0
    pop.v.i local.sum
    push.i 0
    pop.v.i local.i
sum:
    push.l.v local.sum
    push.l.v local.i
    conv.v.i
    push.v local.a[]
    add.v.v
    pop.v.v local.sum
)" + CountTo("sum", 1000) + R"(    push.l.v local.sum
)" + std::string(kShow) + R"(    exit.i
end
room rm_a code=RoomCode
)";
    EXPECT_EQ(Run(source), 0);
    EXPECT_EQ(out, "1000\nx\n499500\n");
}

TEST_F(ScriptProgram, EventLocalsAreEachRunsOwnThroughNestedEventsAndScripts)
{
    // No code declares locals. The step writes n = 5 and performs user
    // event 1, which writes its own n = 7 and calls a script that performs
    // user event 2 (n = 9); a script's exit returns to its caller. Each run
    // reads back its own n; an event that reads a local before writing one
    // fails as when its locals were made at its start.
    const std::string events = R"(code Step
    push.i 5
    pop.v.i local.n
    push.i 1
    conv.i.v
    call.i event_user 1
    popz.v
    call.i scr_exit 0
    popz.v
    push.l.v local.n
)" + std::string(kShow) + R"(    call.i game_end 0
    popz.v
    exit.i
end
code User1
    push.i 7
    pop.v.i local.n
    call.i scr_user 0
    popz.v
    push.l.v local.n
)" + std::string(kShow) + R"(    exit.i
end
code User2
    push.i 9
    pop.v.i local.n
    push.l.v local.n
)" + std::string(kShow) + R"(    exit.i
end
code User3
    push.l.v local.n
)" + std::string(kShow) + R"(    exit.i
end
code User4
    push.i 0
    push.v local.q[]
)" + std::string(kShow) + R"(    exit.i
end
code cvl_scr_exit
)" + Print("script before exit") + R"(    exit.i
)" + Print("script after exit") + R"(    exit.i
end
code cvl_scr_user
    push.i 2
    conv.i.v
    call.i event_user 1
    popz.v
    exit.i
end
script scr_exit cvl_scr_exit
script scr_user cvl_scr_user
object obj_a
event obj_a other 11 User1
event obj_a other 12 User2
event obj_a other 13 User3
event obj_a other 14 User4
room rm_a speed=1000
instance rm_a obj_a 0 0
)";
    EXPECT_EQ(Run("header project=Locals version=15 major=2 order=rm_a\n" + events + "event obj_a step 0 Step\n"), 0);
    EXPECT_EQ(out, "9\n7\nscript before exit\n5\n");

    // user events 3 and 4 as the step: their n and q were never written
    struct Case {
        const char* step;
        const char* message;
    } cases[] = {{"User3", "local variable n(100000, -2147483648) not set before reading it."},
                 {"User4", "trying to index a variable which is not an array"}};
    for (const Case& c : cases) {
        EXPECT_NE(Run("header project=Unset version=15 major=2 order=rm_a\n" + events + "event obj_a step 0 " + c.step + "\n"), 0);
        EXPECT_NE(out.find(c.message), std::string::npos) << c.step << "\n" << out;
        EXPECT_NE(out.find(std::string("at ") + c.step), std::string::npos) << out;
    }
}

TEST_F(ScriptProgram, EventRunsKeepTheirOwnEventStateAndArgumentsThroughNestedRuns)
{
    // Each of two instances' step calls a script with two arguments; the
    // script performs user event 0, whose handler leaves by exit and ends
    // with a string left as its result. Afterwards the script still sees its
    // own arguments and the step its own event type, for both instances of
    // the row.
    const std::string show = kShow;
    const std::string source = R"(header project=EventState version=15 major=2 order=rm_a
code Step
    push.v builtin.event_type
)" + show + R"(    push.i 20
    conv.i.v
    push.i 10
    conv.i.v
    call.i scr_args 2
    popz.v
    push.v builtin.event_type
)" + show + R"(    push.v builtin.argument_count
)" + show + R"(    exit.i
end
code User0
    push.v builtin.event_type
)" + show + R"(    push.v builtin.event_number
)" + show + R"(    push.v builtin.argument_count
)" + show + R"(    push.s "left"
    conv.s.v
    exit.i
end
)" + kEndStep + R"(code cvl_scr_args
    push.i 0
    conv.i.v
    call.i event_user 1
    popz.v
    push.v builtin.argument_count
)" + show + R"(    push.v builtin.argument0
    push.v builtin.argument1
    add.v.v
)" + show + R"(    exit.i
end
script scr_args cvl_scr_args
object obj_a
event obj_a step 0 Step
event obj_a other 10 User0
object obj_end
event obj_end step 2 EndStep
room rm_a speed=1000
instance rm_a obj_a 0 0
instance rm_a obj_a 10 0
instance rm_a obj_end 0 0
)";
    EXPECT_EQ(Run(source), 0);
    const std::string once = "3\n7\n10\n0\n2\n30\n3\n0\n";
    EXPECT_EQ(out, once + once);
}

TEST_F(ScriptProgram, StepRowFollowsParentChangesAndInstancesDestroyedInTheirStep)
{
    // Three obj_child instances inherit obj_base's step, which makes
    // obj_alt their parent: the next two run obj_alt's step. Each obj_d
    // runs a with block over obj_w, destroys itself (its destroy event runs
    // at once) and goes on to the end of its step.
    std::string source = R"(header project=Rows version=15 major=2 order=rm_a
code BaseStep
)" + Print("base") + R"(    push.i 1
    conv.i.v
    push.i 2
    conv.i.v
    call.i object_set_parent 2
    popz.v
    exit.i
end
code AltStep
)" + Print("alt") + R"(    exit.i
end
code DStep
    push.i 4
    pushenv wend
wtop:
)" + Print("with") + R"(wend:
    popenv wtop
    call.i instance_destroy 0
    popz.v
)" + Print("after destroy") + R"(    exit.i
end
code DDestroy
)" + Print("destroy") + R"(    exit.i
end
)" + kEndStep + R"(object obj_base
object obj_alt
object obj_child parent=obj_base
object obj_d
object obj_w
event obj_base step 0 BaseStep
event obj_alt step 0 AltStep
event obj_d step 0 DStep
event obj_d destroy 0 DDestroy
event obj_w step 2 EndStep
room rm_a speed=1000
instance rm_a obj_child 0 0
instance rm_a obj_child 0 0
instance rm_a obj_child 0 0
instance rm_a obj_d 0 0
instance rm_a obj_d 0 0
instance rm_a obj_w 0 0
)";
    EXPECT_EQ(Run(source), 0);
    EXPECT_EQ(out, "base\nalt\nalt\nwith\ndestroy\nafter destroy\nwith\ndestroy\nafter destroy\n");
}

// An error in a time-line moment names the time line and the step.
TEST_F(ScriptProgram, TimeLineErrorNamesTheTimeLineAndItsStep)
{
    std::string source = "header project=TlError version=15 major=2 order=rm_a\n"
                         "code Create\n    push.i 0\n    pop.v.i builtin.timeline_index\n"
                         "    push.i 1\n    pop.v.i builtin.timeline_running\n    exit.i\nend\n"
                         "code Boom\n    push.s \"x\"\n    conv.s.v\n    call.i dsin 1\n    popz.v\n    exit.i\nend\n"
                         "timeline tl_boom\nmoment tl_boom 2 Boom\n"
                         "object obj_a\nevent obj_a create 0 Create\n"
                         "room rm_a speed=1000\ninstance rm_a obj_a 0 0\n";
    EXPECT_EQ(Run(source), 1);
    EXPECT_NE(out.find("FATAL ERROR in\naction number 1\nat time step2\nof time line tl_boom:\n"), std::string::npos) << out;
}

// An error in room creation code names the room; one in a create event
// that the room creation code performs still names that event and object.
TEST_F(ScriptProgram, RoomCreationCodeErrorNamesTheRoom)
{
    std::string source = "header project=RoomError version=15 major=2 order=rm_first\n"
                         "code Create\n    push.i 7\n    conv.i.v\n    call.i file_bin_close 1\n    popz.v\n    exit.i\nend\n"
                         "code RoomCode\n    push.i 0\n    conv.i.v\n    push.i 0\n    conv.i.v\n    push.i 0\n    conv.i.v\n"
                         "    call.i instance_create 3\n    popz.v\n"
                         "    push.i 5\n    conv.i.v\n    call.i file_bin_close 1\n    popz.v\n    exit.i\nend\n"
                         "object obj_a\nevent obj_a create 0 Create\n"
                         "room rm_first code=RoomCode\n";
    EXPECT_EQ(Run(source), 0);
    EXPECT_NE(out.find("ERROR in\naction number 1\nof Create Event\nfor object obj_a:\n"), std::string::npos) << out;
    EXPECT_NE(out.find("ERROR in\naction number 1\nof Room Creation Code\nfor room rm_first:\n"), std::string::npos) << out;
    EXPECT_EQ(Count(out, "for object"), 1u) << out;
}

// An error that code raises outside any built-in call names no built-in, as
// in an event the game runs, also when a built-in ran that code (an event
// performed by event_user, the create event run by instance_create): the
// built-in that started it is not at fault.
TEST_F(ScriptProgram, ErrorInCodeABuiltinRunsNamesNoBuiltin)
{
    // health takes a number: the conversion refuses an array.
    const std::string assign = "    push.i 1\n    conv.i.v\n    push.i 0\n    pop.v.v self.arr[]\n"
                               "    push.v self.arr\n    pop.v.v builtin.health\n";
    struct Case {
        const char* name;
        std::string create;  // obj_a's create event
    } cases[] = {
        {"in the event itself", assign},
        {"in the event event_user performs", "    push.i 0\n    conv.i.v\n    call.i event_user 1\n    popz.v\n"},
        {"in the create event instance_create runs",
         "    push.i 1\n    conv.i.v\n    push.i 0\n    conv.i.v\n    push.i 0\n    conv.i.v\n"
         "    call.i instance_create 3\n    popz.v\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string source = "header project=NestedError version=15 major=2 order=rm_a\n"
                             "code Create\n" + c.create + "    exit.i\nend\n"
                             "code Assign\n" + assign + "    exit.i\nend\n"
                             "object obj_a\nevent obj_a create 0 Create\nevent obj_a other 10 Assign\n"
                             "object obj_b\nevent obj_b create 0 Assign\n"
                             "room rm_a\ninstance rm_a obj_a 0 0\n";
        EXPECT_EQ(Run(source), 1);
        EXPECT_NE(out.find("\n argument incorrect type\n"), std::string::npos) << out;
    }
}

// A shown error clears the input state: what was typed before it is gone.
TEST_F(ScriptProgram, ShownErrorClearsTheInputState)
{
    std::string source = "header project=ErrInput version=15 major=2 order=rm_a\n"
                         "code RoomCode\n    push.s \"typed\"\n    conv.s.v\n    pop.v.v builtin.keyboard_string\n"
                         "    push.v builtin.keyboard_string\n" + std::string(kShow) +
                         "    push.i 5\n    conv.i.v\n    call.i file_bin_close 1\n    popz.v\n"
                         "    push.v builtin.keyboard_string\n    push.s \"after:\"\n    conv.s.v\n    add.v.v\n" + kShow +
                         "    exit.i\nend\nroom rm_a code=RoomCode\n";
    EXPECT_EQ(Run(source), 0);
    EXPECT_EQ(WithoutErrorReports(out), "typed\nafter:\n") << out;
}

}  // namespace

namespace {

// error_occurred takes 0.5 and above as set (where other flags round 0.5
// down); below 0.5 it reads 0.
TEST_F(ScriptProgram, ErrorOccurredIsSetFromHalfUp)
{
    std::string body;
    for (const char* value : {"0.5", "0.49", "2", "-1"})
        body += std::string("    push.d ") + value + "\n    conv.d.v\n    pop.v.v builtin.error_occurred\n"
                "    push.v builtin.error_occurred\n" + kShow;
    EXPECT_EQ(Run("header project=ErrFlag version=15 major=2 order=rm_a\ncode RoomCode\n" + body +
                  "    exit.i\nend\nroom rm_a code=RoomCode\n"), 0) << out;
    EXPECT_EQ(out, "1\n0\n1\n0\n");
}

// A store to an object with no live instance reports that, not fatal, and
// returns to the pop, whose own "Variable set failed" error then ends the
// game.
TEST_F(ScriptProgram, StoreWithoutALiveTargetReportsItThenTheFailedSet)
{
    const std::string header = "ERROR in\naction number 1\nof Room Creation Code\nfor room rm_a:\n\n\n";
    std::string source = "header project=NoTarget version=15 major=2 order=rm_a\n"
                         "code RoomCode\n    push.i 0\n    conv.i.v\n    call.i instance_deactivate_object 1\n"
                         "    popz.v\n    push.i 1\n    conv.i.v\n    pop.v.v 0.tag\n" + Print("after the store") +
                         "    exit.i\nend\nobject obj\nroom rm_a code=RoomCode\ninstance rm_a obj 0 0\n";
    EXPECT_EQ(Run(source), 255) << out;
    size_t unable = out.find("\n" + header + "Unable to find any instance for object index '0' name 'obj'\n");
    size_t failed = out.find("FATAL " + header +
                             "Pop :: Execution Error - Variable set failed <unknown variable> - read only variable?\n");
    ASSERT_NE(unable, std::string::npos) << out;
    ASSERT_NE(failed, std::string::npos) << out;
    EXPECT_LT(unable, failed) << out;
    EXPECT_EQ(out.find("after the store"), std::string::npos) << out;
}

}  // namespace
