// The frame wait's margin ("-sleepmargin", options.ini "SleepMargin") reaches
// the frame pacing: the margin is spun, the rest slept. A margin longer than
// the frame spins the whole wait, which shows as CPU time.
#include <gtest/gtest.h>

#include <fstream>
#include <sys/resource.h>

#include "program_test_util.h"

namespace {

class SleepMargin : public ProgramTest {
protected:
    // Runs the game headless; returns the CPU seconds it used.
    double CpuSeconds(const std::string& args)
    {
        rusage before{}, after{};
        getrusage(RUSAGE_CHILDREN, &before);
        EXPECT_EQ(RunHeadless("", args), 0) << ReadWholeFile(dir + "/stderr.txt");
        getrusage(RUSAGE_CHILDREN, &after);
        auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
        return seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_stime);
    }
};

// 20 frames at 10 a second: two seconds of frame waits.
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
    double slept = CpuSeconds("-sleepmargin 0");
    double spun = CpuSeconds("-sleepmargin 1000");
    // Most of two seconds of waiting spun against almost none; a loaded
    // machine still gives the spinning run a fair share of a core.
    EXPECT_GT(spun - slept, 0.4) << "slept " << slept << " s, spun " << spun << " s";

    std::ofstream(dir + "/options.ini") << "[Windows]\nSleepMargin=1000\n";
    double fromIni = CpuSeconds("");
    EXPECT_GT(fromIni - slept, 0.4) << "slept " << slept << " s, options.ini " << fromIni << " s";
    // The command line wins over the file.
    double commandLine = CpuSeconds("-sleepmargin 0");
    EXPECT_LT(commandLine - slept, 0.4) << "slept " << slept << " s, -sleepmargin 0 with the file " << commandLine << " s";
}

}  // namespace
