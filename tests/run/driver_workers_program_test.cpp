// Headless frames go to the software GL driver one pass after another, and
// nothing waits for them. The driver's worker threads signal each finished
// pass's fence while the drawing thread, which finds a pass done by looking
// without the fence's lock, may already free that fence: a worker put aside
// by a busy machine between the two then writes into freed memory (the heap
// corruption of games left running for minutes). A preloaded library stands
// in for the busy machine: it holds each broadcast of the driver's workers
// for 50 ms and says so when the memory was freed meanwhile.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "program_test_util.h"
#include "script_lines.h"

namespace {

using script_lines::Call;
using script_lines::Do;
using script_lines::OnCall;

class DriverWorkers : public ProgramTest {};

TEST_F(DriverWorkers, NoWorkerSignalsAFenceTheDrawingThreadFreed)
{
    const std::string preload = TestBinaryDir() + "/tests/late_driver_signal.so";
    if (access(preload.c_str(), R_OK) != 0)
        GTEST_SKIP() << "preload library not built";
    // A surface pass and the room's pass each frame, 90 frames.
    const std::string create = Call("surface_create", {"32", "32"}) + "    pop.v.v self.surf\n    push.i 0\n"
                               "    pop.v.i self.frames\n";
    const std::string draw = Do("surface_set_target", {"self.surf"}) + Do("draw_clear", {"255"}) +
                             Do("surface_reset_target") + Do("draw_surface", {"self.surf", "10", "10"}) +
                             Do("draw_rectangle", {"50", "50", "90", "90", "0"}) + OnCall(90, Do("game_end"));
    WriteGame(script_lines::DrawEventGame("DriverWorkers", 2, create, draw, "", 160, 120));
    const std::string env = "LD_PRELOAD='" + preload + "' KINET_LATE_SIGNAL_MS=50 ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\"";
    int code = RunHeadless(env, "", 120);
    const std::string errors = ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(errors.find("late_driver_signal"), std::string::npos) << errors;
    EXPECT_EQ(code, 0) << errors;
}

}  // namespace
