// The debugger link end to end: a game built for debugging is run by the
// kinet program and driven by the standard-library Python client
// (debugger_client.py), which checks the handshake, the commands' replies
// and the game's behaviour around them.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "run/program_test_util.h"

namespace {

// A port the kernel has just handed out and let go again, so parallel test
// shards do not pick the same one.
int FreeLoopbackPort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    close(fd);
    return ntohs(a.sin_port);
}

// Runs `body` with self.i from 0 to limit - 1.
std::string CountedLoop(const std::string& label, int limit, const std::string& body)
{
    return "    push.i 0\n    conv.i.v\n    pop.v.v self.i\n" + label + ":\n" + body +
           "    push.v self.i\n    push.i 1\n    add.i.v\n    pop.v.v self.i\n    push.v self.i\n    push.i " +
           std::to_string(limit) + "\n    conv.i.v\n    set.v.v lt\n    bt " + label + "\n";
}

// The end of D_Step in both games: counts global.frame and ends the game at
// frame 1,800; then the object with D_Create and D_Step, and the room. The
// games' window and room are 64 x 64: their last frames run unpaced, and
// under the sanitizers drawing a 640 x 480 window was most of their cost.
const char* const kFrameCounterEnd = R"(    push.v global.frame
    push.i 1
    conv.i.v
    add.v.v
    pop.v.v global.frame
    push.v global.frame
    push.i 1800
    conv.i.v
    set.v.v eq
    bf running
    call.i game_end 0
    popz.v
running:
    exit.i
end

object obj_d
event obj_d create 0 D_Create
event obj_d step 0 D_Step
room rm_a speed=60 width=64 height=64
instance rm_a obj_d 32 48
)";

// The end of D_Create in the games below from the second on: global.frame
// starts at 0 and "entered" is printed; then the start of D_Step.
const char* const kCreateEndStepStart = R"(    push.i 0
    conv.i.v
    pop.v.v global.frame
    push.s "entered"
    conv.s.v
    call.i show_debug_message 1
    popz.v
    exit.i
end
code D_Step
)";

// One instance at (32, 48) whose create event makes a list of 0..119, grids
// of 30 x 10 and 30 x 20, a stack and a queue of 1, 2, 3, a map {7: 70} and a
// 3,000-byte buffer of (i % 251), an array of 25 rows whose row i holds i,
// a 4 x 2 surface cleared to red, then prints "entered" and "ready"; the game ends by itself after a while.
std::string DebugGame(int port)
{
    return "header project=DebugLink version=15 major=2 order=rm_a window=64x64 debug_off=0 port=" + std::to_string(port) + R"(

code D_Create
    push.s "entered"
    conv.s.v
    call.i show_debug_message 1
    popz.v
    push.i 0
    conv.i.v
    pop.v.v global.frame
    push.i 120
    conv.i.v
    pop.v.v self.count
    call.i ds_list_create 0
    pop.v.v global.list
)" + CountedLoop("fill", 120, "    push.v self.i\n    push.v global.list\n    call.i ds_list_add 2\n    popz.v\n") + R"(    push.i 10
    conv.i.v
    push.i 30
    conv.i.v
    call.i ds_grid_create 2
    pop.v.v global.g1
    push.i 3
    conv.i.v
    push.i 2
    conv.i.v
    push.i 3
    conv.i.v
    push.v global.g1
    call.i ds_grid_set 4
    popz.v
    push.i 20
    conv.i.v
    push.i 30
    conv.i.v
    call.i ds_grid_create 2
    popz.v
    push.i 1
    conv.i.v
    push.i 0
    conv.i.v
    push.i 3000
    conv.i.v
    call.i buffer_create 3
    pop.v.v global.buf
)" + CountedLoop("bytes", 3000, "    push.v self.i\n    push.i 251\n    mod.i.v\n    push.i 1\n    conv.i.v\n    push.v self.i\n    push.v global.buf\n    call.i buffer_poke 4\n    popz.v\n") + R"(    call.i ds_stack_create 0
    pop.v.v global.st
    push.i 1
    conv.i.v
    push.v global.st
    call.i ds_stack_push 2
    popz.v
    push.i 2
    conv.i.v
    push.v global.st
    call.i ds_stack_push 2
    popz.v
    push.i 3
    conv.i.v
    push.v global.st
    call.i ds_stack_push 2
    popz.v
    call.i ds_queue_create 0
    pop.v.v global.qu
    push.i 1
    conv.i.v
    push.v global.qu
    call.i ds_queue_enqueue 2
    popz.v
    push.i 2
    conv.i.v
    push.v global.qu
    call.i ds_queue_enqueue 2
    popz.v
    push.i 3
    conv.i.v
    push.v global.qu
    call.i ds_queue_enqueue 2
    popz.v
    call.i ds_map_create 0
    pop.v.v global.mp
    push.i 70
    conv.i.v
    push.i 7
    conv.i.v
    push.v global.mp
    call.i ds_map_add 3
    popz.v
)" + CountedLoop("rows", 25, "    push.v self.i\n    push.v self.i\n    push.i 32000\n    mul.i.v\n    conv.v.i\n    pop.v.v global.arr[]\n") + R"(    push.i 2
    conv.i.v
    push.i 4
    conv.i.v
    call.i surface_create 2
    pop.v.v global.surf
    push.v global.surf
    call.i surface_set_target 1
    popz.v
    push.i 255
    conv.i.v
    call.i draw_clear 1
    popz.v
    call.i surface_reset_target 0
    popz.v
    push.s "ready"
    conv.s.v
    pop.v.v global.msg
    push.s "ready"
    conv.s.v
    call.i show_debug_message 1
    popz.v
    exit.i
end
code D_Step
)" + kFrameCounterEnd;
}

// A step event that calls a script with the argument 5 (the script adds
// it to global.hits) and ends the game at frame 1,800; the W_ scripts are
// run only as watches.
std::string StepGame(int port)
{
    return "header project=DebugStep version=15 major=2 order=rm_a window=64x64 debug_off=0 port=" + std::to_string(port) + R"(

code S_Add
    push.v builtin.argument0
    push.v global.hits
    add.v.v
    pop.v.v global.hits
    exit.i
end
script scr_add S_Add
code W_Sum
    push.i 40
    push.i 2
    add.i.i
    conv.i.v
end
code W_SelfX
    push.v builtin.x
end
code W_Loop
again:
    b again
end
code W_Div
    push.i 1
    push.i 0
    div.i.i
end
script w_sum W_Sum
script w_self_x W_SelfX
script w_loop W_Loop
script w_div W_Div
code D_Create
    push.i 0
    conv.i.v
    pop.v.v global.hits
)" + std::string(kCreateEndStepStart) + R"(    push.i 5
    conv.i.v
    call.i scr_add 1
    popz.v
)" + kFrameCounterEnd;
}

// A JavaScript-mode game whose create event keeps {a: 1, b: "two", c: {inner:
// 5}} in global.obj and a list holding 0 in global.flag; the step event lets
// the object go once the debugger sets that element to 1.
std::string JsMembersGame(int port)
{
    return "header project=DebugJs version=15 major=1 order=rm_a js=1 window=64x64 debug_off=0 port=" + std::to_string(port) + R"(

code D_Create
    push.d 1
    conv.d.v
    push.s "a"
    conv.s.v
    push.s "two"
    conv.s.v
    push.s "b"
    conv.s.v
    push.d 5
    conv.d.v
    push.s "inner"
    conv.s.v
    call.i @@NewObject@@ 2
    push.s "c"
    conv.s.v
    call.i @@NewObject@@ 6
    pop.v.v global.obj
    call.i ds_list_create 0
    pop.v.v global.flag
    push.i 0
    conv.i.v
    push.v global.flag
    call.i ds_list_add 2
    popz.v
)" + std::string(kCreateEndStepStart) + R"(    push.i 0
    conv.i.v
    push.v global.flag
    call.i ds_list_find_value 2
    push.i 1
    conv.i.v
    set.v.v eq
    bf keep
    push.i 0
    conv.i.v
    pop.v.v global.obj
    push.s "dropped"
    conv.s.v
    call.i show_debug_message 1
    popz.v
keep:
)" + kFrameCounterEnd;
}

// A JavaScript-mode game whose step event prints "body" inside a try block
// whose catch prints "caught" (nothing in the body throws); W_Throw, which
// throws 1, is the user event of an object never made, run only as a watch.
std::string JsWatchThrowGame(int port)
{
    return "header project=DebugJsWatch version=15 major=1 order=rm_a js=1 window=64x64 debug_off=0 port=" + std::to_string(port) + R"(

code W_Throw
    push.d 1
    conv.d.v
    call.i @@throw@@ 1
end
code D_Create
)" + std::string(kCreateEndStepStart) + R"(    push.i -1
    conv.i.v
    push.i label:caught
    conv.i.v
    call.i @@try_hook@@ 2
    popz.v
    push.s "body"
    conv.s.v
    call.i show_debug_message 1
    popz.v
    call.i @@try_unhook@@ 0
    popz.v
    b after
caught:
    call.i @@try_unhook@@ 0
    popz.v
    call.i @@finish_catch@@ 0
    popz.v
    popz.v
    push.s "caught"
    conv.s.v
    call.i show_debug_message 1
    popz.v
after:
)" + kFrameCounterEnd + "object obj_w\nevent obj_w other 10 W_Throw\n";
}

// A game whose create event prints a line of "x" and 5,000 "\xC3\xA9"
// (10,001 bytes), then "next", then runs as the games above.
std::string CutLineGame(int port)
{
    std::string acutes;
    for (int i = 0; i < 5000; ++i)
        acutes += "\xC3\xA9";
    return "header project=DebugCutLine version=15 major=2 order=rm_a window=64x64 debug_off=0 port=" + std::to_string(port) +
           "\n\ncode D_Create\n    push.s \"x" + acutes + "\"\n    conv.s.v\n    call.i show_debug_message 1\n    popz.v\n"
           "    push.s \"next\"\n    conv.s.v\n    call.i show_debug_message 1\n    popz.v\n" +
           kCreateEndStepStart + kFrameCounterEnd;
}

// Two rooms: rm_a with creation code and three instances of which the first
// and the third have creation code; rm_b without creation code and two
// instances of which the second has some. Filler code entries come first so
// that no code index matches a slot or list position. The create event sets
// the locals alpha and beta.
std::string RoomCodeGame(int port)
{
    std::string s = "header project=DebugRoomCode version=15 major=2 order=rm_a,rm_b debug_off=0 port=" +
                    std::to_string(port) + "\n";
    for (const char* name : {"F_0", "F_1", "F_2", "F_3", "D_Create", "I_Third", "R_Room", "I_Other", "I_First"})
        s += std::string("code ") + name +
             (std::string(name) == "D_Create" ? "\n    push.i 1\n    pop.v.i local.alpha\n    push.i 2\n    pop.v.i local.beta\n"
                                              : "\n") +
             "    exit.i\nend\n";
    return s + "object obj_d\nevent obj_d create 0 D_Create\nroom rm_a code=R_Room speed=60\nroom rm_b\n"
               "instance rm_a obj_d 0 0 code=I_First\ninstance rm_a obj_d 10 0\ninstance rm_a obj_d 20 0 code=I_Third\n"
               "instance rm_b obj_d 0 0\ninstance rm_b obj_d 10 0 code=I_Other\n";
}

// A 400 x 400 room in a 200 x 200 window with two instances whose sprite
// (a 20 x 20 square the client writes) is added at creation: at (10, 10) and
// at (300, 300).
std::string PickGame(int port)
{
    return "header project=DebugPick version=15 major=2 order=rm_a window=200x200 debug_off=0 port=" +
           std::to_string(port) +
           "\ncode D_Create\n"
           "    push.i 0\n    conv.i.v\n    push.i 0\n    conv.i.v\n    push.i 0\n    conv.i.v\n    push.i 0\n    conv.i.v\n"
           "    push.i 1\n    conv.i.v\n    push.s \"box.png\"\n    conv.s.v\n    call.i sprite_add 6\n"
           "    pop.v.v builtin.sprite_index\n"
           "    push.s \"entered\"\n    conv.s.v\n    call.i show_debug_message 1\n    popz.v\n    exit.i\nend\n"
           "object obj_d\nevent obj_d create 0 D_Create\nroom rm_a speed=60 width=400 height=400\n"
           "instance rm_a obj_d 10 10\ninstance rm_a obj_d 300 300\n";
}

class DebuggerLinkTest : public ProgramTest {
protected:
    // Runs one scenario of the client; its last line tells what failed.
    void RunScenario(const std::string& scenario, std::string (*game)(int port) = DebugGame, const std::string& runner = "")
    {
        int port = FreeLoopbackPort();
        ASSERT_GT(port, 0);
        WriteGame(game(port));
        std::string cmd = "cd '" + dir + "' && timeout 120 " + runner + "python3 '" + TestSourceDir() + "/tests/debug/debugger_client.py' " +
                          scenario + " '" + KinetProgramPath() + "' '" + dir + "' " + std::to_string(port) + " > client.txt 2>&1";
        int status = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << ReadWholeFile(dir + "/client.txt") << "\n--- game output:\n" << ReadWholeFile(dir + "/out.txt").substr(0, 4000);
    }
};

TEST_F(DebuggerLinkTest, SessionOverTheLink) { RunScenario("session"); }

// Steps into, out of and over a script call, and from a game paused
// between frames; a waiting or stopped game sleeps; watches run for the
// stopped code, and looping or failing ones answer "Unable to evaluate".
TEST_F(DebuggerLinkTest, SteppingThroughAScriptCall) { RunScenario("stepping", StepGame); }

// Object handles of a JavaScript-mode game: members by name, nested objects
// by their own handles, the table keeping a let-go object alive for the
// debugger, and a handle finding nothing once the debugger reconnected.
TEST_F(DebuggerLinkTest, ObjectMembersOfAJavaScriptGame) { RunScenario("js_members", JsMembersGame); }

// A watch that throws while the game is stopped inside a try block fails
// ("Unable to evaluate"), and the game goes on in the try body: the watch's
// exception does not reach the game's catch.
TEST_F(DebuggerLinkTest, ThrowingWatchLeavesTheGamesTryAlone) { RunScenario("js_watch_throw", JsWatchThrowGame); }

// A line longer than the log takes reaches the debugger cut at a character
// start with its line break, so the next line stays whole.
TEST_F(DebuggerLinkTest, CutLineKeepsItsLineBreak) { RunScenario("cut_line", CutLineGame); }

// The game structure names each room's creation code and lists instance
// creation code only for the instances that have some, by its code index:
// a debugger shows and breaks in that code and no other.
TEST_F(DebuggerLinkTest, GameStructureNamesRoomAndInstanceCreationCode) { RunScenario("room_code", RoomCodeGame); }

// In a window on Xvfb, a press while paused picks the instance under the pointer.
TEST_F(DebuggerLinkTest, PressWhilePausedPicksTheInstanceUnderThePointer)
{
    if (std::system("command -v xvfb-run >/dev/null && command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is missing";
    RunScenario("pick", PickGame, "xvfb-run -a ");
}

TEST_F(DebuggerLinkTest, NothingListensWithoutDebug) { RunScenario("no_debug"); }

TEST_F(DebuggerLinkTest, TokenFileWhenTheToolGivesNone) { RunScenario("token_file"); }

}  // namespace
