// Timelines: sorted moments, searches, deletion that keeps later indices,
// and the timeline phase running moments in order, backwards and looping.
#include <gtest/gtest.h>

#include "motion_test_support.h"
#include "world/event.h"
#include "world/timeline.h"

namespace {

using motiontest::MotionWorld;

// Tests timelines on three levels: the sorted moments of a single timeline, the global table of
// timelines, and the phase that runs moments for instances. The phase fixture gives one timeline
// moments at 0, 10 and 20 whose shared handler records the current event number, so a run is
// compared as a list of moment times. Run clears that list first but leaves the instance's
// position alone, so successive calls continue where the last one stopped.
std::vector<int32_t> Times(const CTimeLine& t)
{
    std::vector<int32_t> v;
    for (int32_t i = 0; i < t.GetCount(); ++i)
        v.push_back(t.GetTime(i));
    return v;
}

TEST(TimeLine, MomentsStayInOrder)
{
    CTimeLine t;
    t.InsertMoment(10, 1);
    t.InsertMoment(20, 2);
    t.InsertMoment(15, 3);
    EXPECT_EQ(Times(t), (std::vector<int32_t>{10, 15, 20}));
    // A script is stored as its number shifted up one with the low bit set: script 3 gives 7.
    EXPECT_EQ(t.GetEvent(1), (3 << 1) | 1);
    t.InsertMoment(20, 9);  // an existing time is left alone by insertion
    EXPECT_EQ(t.GetEvent(2), (2 << 1) | 1);
    t.AddScript(20, 9);  // ... and replaced by adding a script
    EXPECT_EQ(t.GetEvent(2), (9 << 1) | 1);
    t.InsertMoment(5, 4);
    EXPECT_EQ(t.GetTime(0), 5);
    t.ClearMomentAt(7);
    EXPECT_EQ(t.GetCount(), 4);
    t.ClearMomentAt(15);
    EXPECT_EQ(Times(t), (std::vector<int32_t>{5, 10, 20}));
    // A search without a match returns the count going forwards and -1 going backwards.
    EXPECT_EQ(t.FindFirstAtOrAfter(20.5), 3);
    EXPECT_EQ(t.FindFirstAtOrAfter(10), 1);
    EXPECT_EQ(t.FindLastAtOrBefore(4), -1);
    EXPECT_EQ(t.FindLastAtOrBefore(19.5), 1);
    // Indices out of range read as 0 on either side.
    EXPECT_EQ(t.GetEvent(9), 0);
    EXPECT_EQ(t.GetTime(-1), 0);
}

TEST(TimeLine, DeleteMovesLaterTimelinesDownOneIndex)
{
    TimeLine_Init();
    EXPECT_EQ(TimeLine_Add(), 0);
    EXPECT_EQ(TimeLine_Add(), 1);
    EXPECT_EQ(TimeLine_Add(), 2);
    TimeLine_Get(2)->InsertMoment(7, 1);
    EXPECT_TRUE(TimeLine_Delete(1));
    // The timeline that was at 2 is now at 1, with its name; the number of
    // slots stays and the last one is empty.
    ASSERT_TRUE(TimeLine_Exists(1));
    EXPECT_EQ(TimeLine_Get(1)->GetTime(0), 7);
    EXPECT_STREQ(TimeLine_GetName(1), "__newtimeline2");
    EXPECT_FALSE(TimeLine_Exists(2));
    EXPECT_STREQ(TimeLine_GetName(2), "<undefined>");
    EXPECT_EQ(TimeLine_Count(), 3);
    EXPECT_FALSE(TimeLine_Delete(2));
    EXPECT_FALSE(TimeLine_Delete(-1));
    EXPECT_TRUE(TimeLine_Exists(0));
    // Adding appends after the three slots and does not reuse the empty one at 2.
    EXPECT_EQ(TimeLine_Add(), 3);
    TimeLine_Free();
}

class TimeLinePhase : public MotionWorld {
protected:
    void SetUp() override
    {
        MotionWorld::SetUp();
        TimeLine_Init();
        TimeLine_InstallHooks();
        int32_t index = TimeLine_Add();
        for (int32_t time : {0, 10, 20}) {
            auto* e = new CEvent();
            e->SetCode(worldtest::HandlerCode());
            TimeLine_Get(index)->AppendEvent(time, e);
        }
        worldtest::HandlerBody() = [this](CInstance*, CInstance*) { ran.push_back(g_CurrentEvent.number); };
        inst = Spawn(0, 0, 0);
        inst->timelineIndex = index;
        inst->timelineRunning = true;
    }
    void TearDown() override
    {
        // The timelines go before the base teardown.
        TimeLine_Free();
        MotionWorld::TearDown();
    }
    std::vector<int32_t> Run(int frames)
    {
        ran.clear();
        for (int f = 0; f < frames; ++f)
            HandleTimelines(room);
        return ran;
    }
    std::vector<int32_t> ran;
    CInstance* inst = nullptr;
};

TEST_F(TimeLinePhase, MomentsRunOnceInOrderAtTheirSteps)
{
    inst->timelineSpeed = 4;
    // Steps of 4 end at 4, 8, 12, 16, 20 and 24. Position 20 ends the fifth step and begins the
    // sixth, yet its moment must run once.
    EXPECT_EQ(Run(6), (std::vector<int32_t>{0, 10, 20}));
    EXPECT_EQ(inst->timelinePosition, 24);
    EXPECT_TRUE(Run(3).empty());
}

TEST_F(TimeLinePhase, NegativeSpeedRunsMomentsBackwards)
{
    inst->timelinePosition = 25;
    inst->timelineSpeed = -10;
    // The first step goes from 25 to 15 and passes 20; the next goes from 15 to 5 and passes 10.
    EXPECT_EQ(Run(1), (std::vector<int32_t>{20}));
    EXPECT_EQ(Run(1), (std::vector<int32_t>{10}));
}

TEST_F(TimeLinePhase, LoopingStartsAgainAfterTheLastMoment)
{
    inst->timelineSpeed = 7;
    inst->timelineLoop = true;
    // 0 -> 7 (0), 14 (10), 21 (20) -> past the last moment: 0, then 0 again ...
    EXPECT_EQ(Run(5), (std::vector<int32_t>{0, 10, 20, 0, 10}));
}

TEST_F(TimeLinePhase, DeactivatedOrStoppedInstancesAndDeletedTimelinesRunNothing)
{
    inst->timelineSpeed = 5;
    inst->timelineRunning = false;
    EXPECT_TRUE(Run(2).empty());
    inst->timelineRunning = true;
    inst->deactivated = true;
    EXPECT_TRUE(Run(2).empty());
    inst->deactivated = false;
    // The instance keeps its index, which now names no timeline, and is still marked as running.
    TimeLine_Delete(inst->timelineIndex);
    EXPECT_TRUE(Run(2).empty());
}

}  // namespace
