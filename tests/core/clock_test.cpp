// The microsecond clock, the frame-pacing sleep and CTimingSource.
#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/hook_table.h"

namespace {

// The pump hook in SetUp is a lambda without captures, so its counter has to live at namespace
// scope; each test starts from zero.
int s_pumps = 0;

struct ClockTest : ::testing::Test {
    void SetUp() override
    {
        // The clock restarts before each test, which is what lets a first reading be expected
        // under one second.
        Timing_Init();
        s_pumps = 0;
        Hooks_Set(g_MessagePumpHooks, &MessagePumpHooks::pump, [] { ++s_pumps; }, "window");
    }
    void TearDown() override
    {
        Hooks_Reset(g_MessagePumpHooks);
        // The margin is global and some tests change it, so it is put back to 10 for whichever
        // test runs next.
        Timing_SetSleepMargin(10);
    }
};

TEST_F(ClockTest, SleepPlanSplitsCoarseWaitAndSpin)
{
    // Request and wait are in microseconds, margin and coarseMs in milliseconds. For 25000 with
    // margin 10, 25 ms less 10 gives a 15 ms coarse wait and leaves the last 10 ms to the spin.
    // The cap comes first: 5000000 becomes 3000000, and 3000 - 10 = 2990.
    struct PlanCase {
        const char* name;
        int64_t request;
        int32_t margin;
        int64_t wait;
        int64_t coarseMs;
    };
    const PlanCase cases[] = {
        {"within the margin: spin only", 8000, 10, 8000, 0},
        {"beyond the margin", 25000, 10, 25000, 15},
        {"capped at three seconds", 5000000, 10, 3000000, 2990},
        {"no margin", 25000, 0, 25000, 25},
        {"partial millisecond truncates", 10999, 10, 10999, 0},
        {"zero", 0, 10, 0, 0},
        {"negative", -5, 10, 0, 0},
    };
    for (const PlanCase& c : cases) {
        // No case expects -1, so a plan that leaves the wait unwritten fails.
        int64_t wait = -1;
        EXPECT_EQ(Timing_SleepPlan(c.request, c.margin, &wait), c.coarseMs) << c.name;
        EXPECT_EQ(wait, c.wait) << c.name;
    }
}

TEST_F(ClockTest, ClockIsMonotonicMicroseconds)
{
    int64_t a = Timing_Time();
    EXPECT_GE(a, 0);
    EXPECT_LT(a, 1000000);  // just started
    int64_t b = Timing_Time();
    EXPECT_GE(b, a);
    EXPECT_NE(Timing_StartValue(), 0);
}

TEST_F(ClockTest, SleepWaitsAtLeastTheTimeAndPumps)
{
    struct SleepCase {
        int64_t request;
        int32_t margin;
    };
    const SleepCase cases[] = {{8000, 10}, {25000, 10}, {12000, 0}};
    for (const SleepCase& c : cases) {
        Timing_SetSleepMargin(c.margin);
        s_pumps = 0;
        int64_t start = Timing_Time();
        int64_t returned = Timing_Sleep(c.request);
        int64_t end = Timing_Time();
        // Timing_Sleep returns a clock reading on the scale of Timing_Time, not a duration.
        EXPECT_GE(returned - start, c.request);
        EXPECT_LE(returned, end);
        EXPECT_LT(end - start, c.request + 200000) << "far too late";
        EXPECT_GE(s_pumps, 1);
    }
    // With nothing to wait for, the result is 0 instead of a clock reading.
    EXPECT_EQ(Timing_Sleep(0), 0);
    EXPECT_EQ(Timing_Sleep(-100), 0);
}

TEST_F(ClockTest, SleepMarginClampsAtZero)
{
    Timing_SetSleepMargin(-4);
    EXPECT_EQ(Timing_GetSleepMargin(), 0);
    Timing_SetSleepMargin(3);
    EXPECT_EQ(Timing_GetSleepMargin(), 3);
}

TEST_F(ClockTest, FixedStepSourceIgnoresRealTime)
{
    CTimingSource source;
    source.SetTargetFps(60);
    int64_t first = source.GetLast();
    for (int i = 1; i <= 5; ++i) {
        source.Update();
        // 1000000 / 60 is 16666.67 and the fraction is dropped, so five steps add up to 83330. The
        // rate still reads exactly 60.
        EXPECT_EQ(source.GetDelta(), 16666);
        EXPECT_EQ(source.GetLast(), first + 16666 * i);
        EXPECT_EQ(source.GetFps(), 60.0);
    }
    EXPECT_EQ(source.GetAccumulated(), 5 * 16666);
    source.SetPaused(true);
    source.Update();
    // A paused source adds nothing to the total; Reset then clears both the pause and the total.
    EXPECT_EQ(source.GetAccumulated(), 5 * 16666);
    source.Reset();
    EXPECT_FALSE(source.IsPaused());
    EXPECT_EQ(source.GetAccumulated(), 0);
}

TEST_F(ClockTest, RealTimeSourceMeasuresFromClockStart)
{
    CTimingSource source;
    EXPECT_EQ(source.GetFps(), 30.0);
    source.Reset();
    // A last time of 0 makes the first delta the whole time since the clock started, so it must
    // lie between the two readings taken around Update.
    EXPECT_EQ(source.GetLast(), 0);
    EXPECT_EQ(source.GetFps(), 30.0);
    int64_t before = Timing_Time();
    source.Update();
    int64_t after = Timing_Time();
    EXPECT_GE(source.GetDelta(), before);
    EXPECT_LE(source.GetDelta(), after);
    Timing_Sleep(2000);
    source.Update();
    EXPECT_GE(source.GetDelta(), 2000);
    EXPECT_NEAR(source.GetFps(), 1000000.0 / source.GetDelta(), 1e-9);

    source.SetTargetFps(-1);  // back to real time
    EXPECT_EQ(source.GetLast(), 0);
}

}  // namespace
