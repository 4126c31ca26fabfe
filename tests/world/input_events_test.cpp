// The mouse phase over instances: button, press, release and no-button rows
// reach only the instances under the mouse (both of two overlapping ones),
// the global rows reach every instance, and enter / leave fire once on the
// frame the pointer moves onto or off an instance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hook_table.h"
#include "input/input_state.h"
#include "input/mouse_mapping.h"
#include "motion_test_support.h"
#include "world/event.h"
#include "world/event_dispatch.h"
#include "world/input_events.h"
#include "world/object_event_lists.h"

namespace {

using motiontest::MotionWorld;

class MousePhase : public MotionWorld {
protected:
    void SetUp() override
    {
        MotionWorld::SetUp();
        Hooks_Reset(IO_MouseMapping());
        IO_ResetState();
        DefineSprite(1, 16, 16);
        CObject* o = MakeObject(0);
        for (int32_t row : {0, 3, 4, 7, 10, 11, 50})
            AddHandler(o, EVENT_MOUSE, row);
        MakeObject(1);  // no mouse handlers
        ObjectLists_Build(false);
        worldtest::HandlerBody() = [this](CInstance* self, CInstance*) {
            seen += std::to_string(g_CurrentEvent.number) + ":" + std::to_string(self->id - 100000) + " ";
        };
    }
    void TearDown() override
    {
        IO_ResetState();
        MotionWorld::TearDown();
    }
    // One mouse phase with the pointer at (x, y) and the left button's marks.
    std::string Frame(int x, int y, bool down, bool pressed, bool released)
    {
        InputState& f = IO_Frame();
        f.mouseX = x;
        f.mouseY = y;
        f.mouse[0].down[0] = down ? 1 : 0;
        f.mouse[0].pressed[0] = pressed ? 1 : 0;
        f.mouse[0].released[0] = released ? 1 : 0;
        seen.clear();
        HandleMouse();
        return seen;
    }
    std::string seen;
};

TEST_F(MousePhase, InstanceRowsFollowThePointer)
{
    Spawn(0, 0, 0, 1);      // 0: covers 0..15
    Spawn(0, 8, 0, 1);      // 1: covers 8..23, overlaps 0
    Spawn(0, 100, 100, 1);  // 2
    Spawn(1, 0, 0, 1);      // 3: under the mouse, no handlers
    struct Step {
        int x, y;
        bool down, pressed, released;
        const char* events;
    } steps[] = {
        {200, 200, false, false, false, ""},                          // over nothing
        {10, 5, false, false, false, "3:0 3:1 10:0 10:1 "},           // onto the pair
        {10, 5, false, false, false, "3:0 3:1 "},                     // stays: no second enter
        {10, 5, true, true, false, "0:0 0:1 50:0 50:1 50:2 4:0 4:1 "}, // left press
        {105, 105, true, false, false, "0:2 50:0 50:1 50:2 10:2 11:0 11:1 "},  // dragged over
        {105, 105, false, false, true, "3:2 7:2 "},                   // released there
        {20, 5, false, false, false, "3:1 10:1 11:2 "},               // only instance 1 now
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.x) + "," + std::to_string(s.y));
        EXPECT_EQ(Frame(s.x, s.y, s.down, s.pressed, s.released), s.events);
    }
}

TEST_F(MousePhase, InstanceWithoutShapeIsNeverUnderTheMouse)
{
    Spawn(0, 10, 10);
    EXPECT_EQ(Frame(10, 10, true, true, false), "50:0 ");
    EXPECT_EQ(Frame(10, 10, false, false, true), "");
}

}  // namespace
