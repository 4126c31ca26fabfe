// The profiler's call-path tree, totals and sample stream on a stub clock.
#include <gtest/gtest.h>

#include "base/profiler.h"

namespace {

int64_t s_profilerTestNow = 1000;
int64_t ProfilerTestClock() { return s_profilerTestNow; }

class ProfilerCore : public ::testing::Test {
protected:
    void SetUp() override
    {
        p.clock = ProfilerTestClock;
        s_profilerTestNow = 1000;
    }
    void TearDown() override { g_ProfilerActive = false; }
    // A marker of `kind`/`id` lasting `us` microseconds.
    void Timed(int32_t kind, int32_t id, int64_t us)
    {
        p.Push(kind, id);
        s_profilerTestNow += us;
        p.Pop();
    }
    Profiler p;
};

TEST_F(ProfilerCore, SameBuiltinOnTwoPathsMakesTwoNodesAndOneRow)
{
    p.Init("/tmp/unused_report.txt", 0);
    p.BeginFrame();
    ASSERT_TRUE(g_ProfilerActive);
    p.Push(PROFILE_CODE, 3);
    Timed(PROFILE_BUILTIN, 7, 10);
    Timed(PROFILE_BUILTIN, 7, 10);
    p.Pop();
    p.Push(PROFILE_CODE, 4);
    Timed(PROFILE_BUILTIN, 7, 30);
    p.Pop();
    p.EndFrame();
    EXPECT_FALSE(g_ProfilerActive);
    // root, code 3, its builtin 7, code 4, its builtin 7
    ASSERT_EQ(p.entries.size(), 5u);
    EXPECT_EQ(p.entries[2].calls, 2u);
    EXPECT_EQ(p.entries[2].total, 20u);
    EXPECT_EQ(p.entries[0].firstChild, 1);
    EXPECT_EQ(p.entries[1].nextSibling, 3);
    std::vector<ProfileRow> rows = p.FoldedRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].key, 7u);
    EXPECT_EQ(rows[0].calls, 3u);
    EXPECT_EQ(rows[0].total, 50u);
    EXPECT_EQ(p.frameCount, 1);
    EXPECT_EQ(p.reportPath, "/tmp/unused_report.txt");
}

TEST_F(ProfilerCore, PopWithNoOpenMarkerDoesNothing)
{
    p.Init(nullptr, 0);
    p.SetEnabled(true);
    p.BeginFrame();
    p.Push(PROFILE_CODE, 1);
    p.SetEnabled(false);  // switched off mid-frame
    EXPECT_FALSE(g_ProfilerActive);
    p.SetEnabled(true);
    p.BeginFrame();  // the open marker is discarded
    p.Pop();
    p.Pop();
    EXPECT_EQ(p.Depth(), 0u);
    EXPECT_EQ(p.currentEntry, 0);
    EXPECT_EQ(p.entries[1].calls, 0u);
}

TEST_F(ProfilerCore, SamplesRecordEachFrameAndStopAtTheCap)
{
    p.Init(nullptr, 0);
    p.SetEnabled(true);
    p.BeginFrame();
    s_profilerTestNow += 100;
    p.EndFrame();
    // only the root: the record has no entries
    ASSERT_EQ(p.samples.size(), 3u);
    EXPECT_EQ(p.samples[0], 100);
    EXPECT_EQ(p.samples[2], 1);
    p.BeginFrame();
    Timed(PROFILE_PHASE, PROFILE_HANDLE_STEP, 40);
    p.EndFrame();
    ASSERT_EQ(p.samples.size(), 3u + 3u + 6u);
    EXPECT_EQ(p.samples[6 + 3], 600004);  // kind 6 x 100000 + id
    EXPECT_EQ(p.samples[6 + 4], 40);
    EXPECT_EQ(p.samples[6 + 2], (-1 << 16) | 1);  // root: no sibling, first child 1
    // Without anyone draining them, frames stop adding records at the cap.
    for (int i = 0; i < 500000; ++i) {
        p.BeginFrame();
        Timed(PROFILE_PHASE, PROFILE_HANDLE_STEP, 1);
        p.EndFrame();
    }
    EXPECT_LE(p.samples.size(), Profiler::kMaxSampleWords);
    EXPECT_GT(p.samples.size(), Profiler::kMaxSampleWords - 9);
}

TEST_F(ProfilerCore, HeldOrDisabledFramesStayInactive)
{
    p.Init(nullptr, 0);  // debugger mode starts switched off
    p.BeginFrame();
    EXPECT_FALSE(g_ProfilerActive);
    p.SetEnabled(true);
    p.SetHold(true);
    p.BeginFrame();
    EXPECT_FALSE(g_ProfilerActive);
    p.EndFrame();
    EXPECT_EQ(p.frameCount, 0);
}

}  // namespace
