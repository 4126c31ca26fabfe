// "-profiledump" on a game with known script and built-in calls: the report
// is read back by tests/debug/profile_report.py and its call counts checked.
#include <gtest/gtest.h>

#include "run/program_test_util.h"

namespace {

// Five frames; each step calls scr_work twice and abs once, scr_work calls
// abs twice: abs is reached along two call paths.
const char* const kProfiledGame = R"(header project=Profiled version=15 major=2 order=rm_a
code ScrWork
    push.i 1
    conv.i.v
    call.i abs 1
    popz.v
    push.i 2
    conv.i.v
    call.i abs 1
    popz.v
    exit.i
end
script scr_work ScrWork
code PStep
    push.v self.frames
    push.i 1
    conv.i.v
    add.v.v
    pop.v.v self.frames
    call.i scr_work 0
    popz.v
    call.i scr_work 0
    popz.v
    push.i 3
    conv.i.v
    call.i abs 1
    popz.v
    push.v self.frames
    push.i 5
    conv.i.v
    set.v.v eq
    bf later
    call.i game_end 0
    popz.v
later:
    exit.i
end
code PCreate
    push.i 0
    conv.i.v
    pop.v.v self.frames
    exit.i
end
object obj_p
event obj_p create 0 PCreate
event obj_p step 0 PStep
room rm_a
instance rm_a obj_p 0 0
)";

class ProfilerProgram : public ProgramTest {
protected:
    std::string Parse(const std::string& report)
    {
        std::string cmd = "/usr/bin/python3 '" + TestSourceDir() + "/tests/debug/profile_report.py' '" + report + "' >'" +
                          dir + "/parsed.txt' 2>&1";
        std::system(cmd.c_str());
        return ReadWholeFile(dir + "/parsed.txt");
    }
};

TEST_F(ProfilerProgram, ReportFoldsCallPathsAndCountsEveryCall)
{
    WriteGame(kProfiledGame);
    struct Case {
        const char* name;
        std::string arg;     // the report path given
        std::string lands;   // where the report is looked for
    };
    const Case cases[] = {
        {"bare name", "prof.txt", ""},
        {"path with a folder", dir + "/prof_here.txt", dir + "/prof_here.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(RunHeadless("", "-profiledump '" + c.arg + "' 0"), 0) << ReadWholeFile(dir + "/stderr.txt");
        std::string where = c.lands;
        if (where.empty()) {
            std::system(("find '" + dir + "' -name prof.txt >'" + dir + "/found.txt'").c_str());
            where = ReadWholeFile(dir + "/found.txt");
            ASSERT_FALSE(where.empty()) << ReadWholeFile(dir + "/stdout.txt") << ReadWholeFile(dir + "/out.txt");
            EXPECT_NE(where.find(dir + "/save/"), std::string::npos) << where;
            where.pop_back();
        }
        std::string parsed = Parse(where);
        EXPECT_EQ(parsed.find("error"), std::string::npos) << parsed;
        EXPECT_NE(parsed.find("header Win32\nframes 5\n"), std::string::npos) << parsed;
        // abs: 2 per script call x 10 + 5 direct, folded into one row.
        for (const char* row : {"row abs 25\n", "row ScrWork 10\n", "row PStep 5\n", "row game_end 1\n",
                                "row [DoAStep] 5\n"})
            EXPECT_NE(parsed.find(row), std::string::npos) << row << parsed;
        // The engine phases: game_end in the fifth step's step event stops
        // that step after it, so the phases after it (and the room's
        // drawing) run four times, the step events 4 x 3 + 2 times.
        for (const char* row : {"row [HandleStep] 14\n", "row [HandleAlarm] 5\n", "row [HandleMouse] 5\n",
                                "row [HandleInstanceMovement] 4\n", "row [HandleOther] 4\n", "row [HandleCollision] 4\n",
                                "row [ParticleSystem_UpdateAll] 4\n", "row [DrawRoom] 4\n", "row [DrawTheRoom] 4\n",
                                "row [SoundTick] 5\n", "row [RoomSpeedSync] 5\n", "row [Start_Frame] 5\n",
                                "row [End_Frame] 5\n"})
            EXPECT_NE(parsed.find(row), std::string::npos) << row << parsed;
        EXPECT_NE(parsed.find("row [UpdateActiveLists] "), std::string::npos) << parsed;
        std::remove(where.c_str());
    }
}

// A headless run ends after the room's creation code, before any frame: its
// report gives 0 for every per-frame figure, never a NaN or an infinity.
TEST_F(ProfilerProgram, ARunWithoutFramesReportsZeroPerFrame)
{
    WriteGame("header project=NoFrames version=15 major=2 order=rm_a\n"
              "code RoomCode\n    push.i 1\n    conv.i.v\n    call.i abs 1\n    popz.v\n    exit.i\nend\n"
              "room rm_a code=RoomCode\n");
    const std::string report = dir + "/noframes.txt";
    ASSERT_EQ(RunHeadless("", "-profiledump '" + report + "' 0"), 0) << ReadWholeFile(dir + "/stderr.txt");
    const std::string text = ReadWholeFile(report);
    for (const char* line : {"Frame Count:                   0\n", "Average frame time(ms):        0.00\n",
                             "Average step time(ms):         0.00\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
    std::string parsed = Parse(report);
    EXPECT_EQ(parsed.find("error"), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("frames 0\n"), std::string::npos) << parsed;
}

}  // namespace
