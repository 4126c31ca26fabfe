// The overlay's pointer: the cursor scaled from the back buffer (320 x 240)
// to the current room, or to its first view's port when that view shows.
#include <gtest/gtest.h>

#include "graphics/recording_device.h"
#include "graphics/render_device.h"
#include "input/input_state.h"
#include "run/overlay_pointer.h"
#include "world/room.h"
#include "world/room_state.h"

namespace {

// Checks OverlayPointer_Read against a recording device and a room that the fixture owns. SetUp
// installs the device and sizes both, the test feeds the cursor and the current room through
// shared global state, and TearDown resets that state for the next test.
class OverlayPointerTest : public ::testing::Test {
protected:
    RecordingDevice device;
    CRoom room;
    void SetUp() override
    {
        device.width = 320;
        device.height = 240;
        GR_SetDevice(&device);
        room.width = 640;
        room.height = 480;
    }
    void TearDown() override
    {
        // The current room and the device point at fixture members, so both are unset before those
        // members are destroyed.
        Run_SetCurrentRoom(nullptr, -1);
        GR_SetDevice(nullptr);
        IO_Frame().mouseX = IO_Frame().mouseY = 0;
        IO_Frame().mouse[0].released[0] = 0;
    }
};

TEST_F(OverlayPointerTest, CursorIsScaledToTheRoomOrItsFirstView)
{
    IO_Frame().mouseX = 100;
    IO_Frame().mouseY = 60;
    // The room gives 100 * 640 / 320 = 200 and 60 * 480 / 240 = 120; the 160 x 120 port gives 50
    // and 30.
    const struct {
        const char* what;
        bool inRoom, views, visible;
        int x, y;
    } cases[] = {
        {"no room: back-buffer pixels", false, false, false, 100, 60},
        {"room without views: room size", true, false, true, 200, 120},
        {"first view shown: its port", true, true, true, 50, 30},
        {"first view hidden: room size", true, true, false, 200, 120},
    };
    for (const auto& c : cases) {
        room.viewsEnabled = c.views;
        room.views[0].visible = c.visible;
        room.views[0].wport = 160;
        room.views[0].hport = 120;
        Run_SetCurrentRoom(c.inRoom ? &room : nullptr, c.inRoom ? 0 : -1);
        // No case expects -1, so a read that leaves an output unwritten fails.
        int x = -1, y = -1;
        EXPECT_FALSE(OverlayPointer_Read(&x, &y)) << c.what;
        EXPECT_EQ(x, c.x) << c.what;
        EXPECT_EQ(y, c.y) << c.what;
    }
    // A release of the left button is the click.
    IO_Frame().mouse[0].released[0] = 1;
    int x = 0, y = 0;
    EXPECT_TRUE(OverlayPointer_Read(&x, &y));
}

}  // namespace
