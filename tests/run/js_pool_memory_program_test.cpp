// A JavaScript-mode game that keeps {id: instance_create(...)} objects in an
// array shifted past 600 entries while it copies a 20,000-element array with
// slice(0) every frame: the collector frees each frame's copy into the
// object pool, and the objects the pool hands out next must not carry the
// copy's room with them. Its resident memory, read from /proc while it
// plays, stays level once the first 60 frames have warmed it up.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "js_program_util.h"
#include "program_test_util.h"

namespace {

const char* const kGame = R"(header project=JsPoolRoom version=15 major=2 speed=60 order=rm js=1
code C_Create
    num 0
    pop.v.v global.frames
    js @@NewArray@@ 0
    pop.v.v global.kept
    js @@NewArray@@ 0
    pop.v.v global.big
    num 0
    pop.v.v global.i
fill:
    push.v global.i
    method global.big push 1
    popz.v
    push.v global.i
    num 1
    add.v.v
    pop.v.v global.i
    push.v global.i
    num 20000
    set.v.v lt
    bt fill
    exit.i
end
code C_Step
    push.v global.frames
    num 1
    add.v.v
    pop.v.v global.frames
    num 0
    method global.big slice 1
    pop.v.v global.copy
    num 0
    pop.v.v global.i
make:
    num 1
    num 0
    num 0
    call.i instance_create 3
    str id
    js @@NewObject@@ 2
    method global.kept push 1
    popz.v
    push.v global.i
    num 1
    add.v.v
    pop.v.v global.i
    push.v global.i
    num 12
    set.v.v lt
    bt make
trim:
    push.v global.kept
    push.v member.length
    num 600
    set.v.v gt
    bf trimmed
    method global.kept shift 0
    popz.v
    b trim
trimmed:
    push.v global.frames
    num 60
    set.v.v eq
    bf not_first
    print "frame 60"
not_first:
    push.v global.frames
    num 210
    set.v.v eq
    bf not_second
    print "frame 210"
not_second:
    push.v global.frames
    num 230
    set.v.v eq
    bf running
    call.i game_end 0
    popz.v
running:
    exit.i
end
code B_Step
    push.v self.age
    num 1
    add.v.v
    pop.v.v self.age
    push.v self.age
    num 40
    set.v.v ge
    bf alive
    call.i instance_destroy 0
    popz.v
alive:
    exit.i
end
code B_Create
    num 0
    pop.v.v self.age
    exit.i
end
object obj_control
event obj_control create 0 C_Create
event obj_control step 0 C_Step
object obj_ball
event obj_ball create 0 B_Create
event obj_ball step 0 B_Step
room rm
instance rm obj_control 0 0
)";

class JsPoolMemory : public ProgramTest {};

TEST_F(JsPoolMemory, ObjectsFromThePoolDoNotCarryACollectedArraysRoom)
{
    WriteGame(jsprog::Expand(kGame));
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        SmallSanitizerQuarantine();
        ExecKinetIn(dir, {"-headless", "-game", "game.win", "-output", "out.txt"});
    }
    // The resident memory when each line shows up in the output.
    long atFirst = -1, atSecond = -1;
    int status = 0;
    for (int i = 0; i < 12000 && waitpid(pid, &status, WNOHANG) == 0; ++i) {
        const std::string out = ReadWholeFile(dir + "/out.txt");
        if (atFirst < 0 && out.find("frame 60\n") != std::string::npos)
            atFirst = ResidentKb(pid);
        if (atSecond < 0 && out.find("frame 210\n") != std::string::npos)
            atSecond = ResidentKb(pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "still playing after a minute\n" << ReadWholeFile(dir + "/out.txt");
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << ReadWholeFile(dir + "/stderr.txt");
    ASSERT_GT(atFirst, 0) << ReadWholeFile(dir + "/out.txt");
    ASSERT_GT(atSecond, 0) << ReadWholeFile(dir + "/out.txt");
    // 150 frames of copies, each of 20,000 elements (320 kB): a few MB of
    // the allocator's own slack at most, not a copy's room per frame.
    EXPECT_LT(atSecond - atFirst, 8 * 1024) << "resident " << atFirst << " kB at frame 60, " << atSecond << " kB at frame 210";
}

}  // namespace
