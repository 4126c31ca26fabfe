// The frame wait's margin ("-sleepmargin", options.ini "SleepMargin") reaches
// the frame pacing: the margin is spun and only the rest slept, so a margin
// longer than the frame leaves no long sleep. A preloaded counter sees the
// program's sleeps. Alternate sync keeps that wait; the renderer choices
// made at start reach the display built-ins.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "program_test_util.h"

namespace {

class SleepMargin : public ProgramTest {
protected:
    // Runs the game headless; returns how many sleeps of 40 ms or more it made.
    int LongSleeps(const std::string& args)
    {
        const std::string count = dir + "/sleeps.txt";
        std::remove(count.c_str());
        const std::string env = "LD_PRELOAD='" + TestBinaryDir() + "/tests/sleep_counter.so' KINET_SLEEP_COUNT_FILE='" + count +
                                "' ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\"";
        EXPECT_EQ(RunHeadless(env, args), 0) << ReadWholeFile(dir + "/stderr.txt");
        // One line from each process the run started.
        std::ifstream lines(count);
        int total = 0, n = 0, processes = 0;
        while (lines >> n) {
            total += n;
            ++processes;
        }
        EXPECT_GT(processes, 0) << "no count written";
        return total;
    }
};

// 20 frames at 10 a second: each frame waits about 100 ms.
const char kGame[] =
    "header project=Margin version=15 speed=10 order=rm_a\n"
    "code Ctl_Create\n    push.i 0\n    conv.i.v\n    pop.v.v global.frame\n    exit.i\nend\n"
    "code Ctl_Step\n    push.v global.frame\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v global.frame\n"
    "    push.v global.frame\n    push.i 20\n    conv.i.v\n    set.v.v eq\n    bf keep\n    call.i game_end 0\n"
    "    popz.v\nkeep:\n    exit.i\nend\n"
    "object obj_ctl\nevent obj_ctl create 0 Ctl_Create\nevent obj_ctl step 0 Ctl_Step\n"
    "room rm_a speed=10\ninstance rm_a obj_ctl 0 0\n";

TEST_F(SleepMargin, AMarginFromTheCommandLineOrTheIniFileIsSpun)
{
    WriteGame(kGame);
    // A margin of 0 sleeps in nearly every frame.
    EXPECT_GE(LongSleeps("-sleepmargin 0"), 15);
    // A margin past the frame's wait spins all of it.
    EXPECT_LE(LongSleeps("-sleepmargin 1000"), 2);

    std::ofstream(dir + "/options.ini") << "[Windows]\nSleepMargin=1000\n";
    EXPECT_LE(LongSleeps(""), 2);
    // The command line wins over the file.
    EXPECT_GE(LongSleeps("-sleepmargin 0"), 15);
}

// Alternate sync presents on the vertical blank but leaves the game's speed
// to the frame wait: the frames still sleep.
TEST_F(SleepMargin, AlternateSyncKeepsTheFrameWait)
{
    WriteGame(kGame);
    EXPECT_GE(LongSleeps("-manualvsync -sleepmargin 0"), 15);
}

// The renderer choices made at start ("-manualvsync", "-multivb", "-novb",
// options.ini) are what the display built-ins report.
TEST_F(SleepMargin, StartUpRendererChoicesReachTheDisplayBuiltIns)
{
    WriteGame("header project=Choices version=15 order=rm_a\ncode RoomCode\n"
              "    call.i display_get_windows_alternate_sync 0\n    call.i show_debug_message 1\n    popz.v\n"
              "    call.i display_get_windows_vertex_buffer_method 0\n    call.i show_debug_message 1\n    popz.v\n"
              "    exit.i\nend\nroom rm_a code=RoomCode\n");
    struct Case {
        const char* args;
        const char* ini;  // options.ini text, none when null
        const char* shown;
    };
    const Case cases[] = {
        {"", nullptr, "0\n0\n"},
        {"-manualvsync -multivb", nullptr, "1\n1\n"},
        {"-novb", nullptr, "0\n2\n"},
        {"-multivb -novb", nullptr, "0\n2\n"},
        {"", "[Windows]\nAlternateSyncMethod=1\nVertexBufferMethod=1\n", "1\n1\n"},
        {"", "[Windows]\nVertexBufferMethod=5\n", "0\n0\n"},
        // The command line's method wins over the file's.
        {"-novb", "[Windows]\nVertexBufferMethod=1\n", "0\n2\n"},
    };
    for (const Case& c : cases) {
        std::remove((dir + "/options.ini").c_str());
        if (c.ini != nullptr)
            std::ofstream(dir + "/options.ini") << c.ini;
        EXPECT_EQ(RunHeadless("", c.args), 0) << c.args << ReadWholeFile(dir + "/stderr.txt");
        EXPECT_EQ(out, c.shown) << c.args << " / " << (c.ini != nullptr ? c.ini : "no options.ini");
    }
}

}  // namespace
