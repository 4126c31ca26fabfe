// Per-device mouse queries: buttons read the device asked for, devices
// outside 0..9 read as nothing, and the pointer maps into the GUI layer
// through the GUI size (unscaled while the GUI follows the back buffer).
#include <gtest/gtest.h>

#include "graphics/display.h"
#include "graphics/surfaces.h"
#include "graphics/window_scaling.h"
#include "input/input_state.h"
#include "script/builtins_test_util.h"
#include "services/builtins/device_input_builtins.h"
#include "world/draw/room_draw.h"

using namespace builtin_test;

namespace {

// Fills in input state by hand, calls the device mouse built-ins by name and compares the numbers
// they return. The tests write buttons and pointer position straight into IO_Frame(), and set the
// display, GUI and view state that the position queries scale by. This state outlives a single
// test, so the fixture resets input and room drawing before and after each one, and the tests that
// change the display or the application surface put back a saved copy at the end.
class DeviceInputBuiltinTest : public BuiltinTest {
protected:
    void SetUp() override
    {
        BuiltinTest::SetUp();
        DeviceInput_RegisterFunctions();
        IO_ResetState();
        RoomDraw_Reset();
    }
    void TearDown() override
    {
        IO_ResetState();
        RoomDraw_Reset();
        BuiltinTest::TearDown();
    }
};

TEST_F(DeviceInputBuiltinTest, ButtonsAreReadPerDevice)
{
    // Script buttons count from 1 and the arrays from 0, so button 2 reads down[1]. Button -1 asks
    // for any button and 0 for none, so 0 gives 1 on device 0, where nothing is held, and 0 on
    // device 2.
    IO_Frame().mouse[2].down[1] = 1;      // right held on device 2
    IO_Frame().mouse[0].pressed[0] = 1;  // left pressed on device 0
    // Device 2.4 is read as device 2. Device 10 gives 0 even for button 0, so an invalid device
    // does not count as one with nothing held.
    struct Case {
        const char* name;
        double device, button, expected;
    } cases[] = {
        {"device_mouse_check_button", 2, 2, 1},          {"device_mouse_check_button", 2.4, -1, 1},
        {"device_mouse_check_button", 2, 0, 0},          {"device_mouse_check_button", 0, 2, 0},
        {"device_mouse_check_button", 0, 0, 1},          {"device_mouse_check_button", 10, 0, 0},
        {"device_mouse_check_button", -1, -1, 0},        {"device_mouse_check_button_pressed", 0, 1, 1},
        {"device_mouse_check_button_pressed", 2, 2, 0},  {"Quova_MouseCheckButtonReleased", 0, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CallReal(c.name, {Num(c.device), Num(c.button)}), c.expected)
            << c.name << "(" << c.device << ", " << c.button << ")";
}

TEST_F(DeviceInputBuiltinTest, RawAndGuiPositions)
{
    IO_Frame().mouseX = 100;
    IO_Frame().mouseY = 60;
    DisplayState& d = GR_Display();
    const DisplayState saved = d;
    d.backWidth = 640;
    d.backHeight = 480;
    d.keepAspect = false;
    EXPECT_EQ(CallReal("device_mouse_raw_x", {Num(0)}), 100);
    EXPECT_EQ(CallReal("device_mouse_raw_y", {Num(0)}), 60);
    EXPECT_EQ(CallReal("device_mouse_raw_x", {Num(3)}), 0);
    EXPECT_EQ(CallReal("device_mouse_x_to_gui", {Num(0)}), 100);
    // The GUI is now half as wide and twice as high as the back buffer: 100 * 320 / 640 = 50 and
    // 60 * 960 / 480 = 120.
    Room_Gui().width = 320;
    Room_Gui().height = 960;
    EXPECT_EQ(CallReal("device_mouse_x_to_gui", {Num(0)}), 50);
    EXPECT_EQ(CallReal("device_mouse_y_to_gui", {Num(0)}), 120);
    EXPECT_EQ(CallReal("device_mouse_y_to_gui", {Num(11)}), 0);
    EXPECT_EQ(CallReal("device_get_tilt_x", {}), 0);
    d = saved;
}

// A 1000 x 1000 room seen through view 0 (room 200,100 320x240 on the
// whole 640 x 480 window): the window point (100, 60) is the room point
// (250, 130); without a room the window point is given back.
TEST_F(DeviceInputBuiltinTest, RoomPositionGoesThroughTheViews)
{
    DisplayState& d = GR_Display();
    const DisplayState savedDisplay = d;
    AppSurfaceState& app = GR_AppSurface();
    const AppSurfaceState savedApp = app;
    // Window, back buffer and application surface have the same size, so the view is the only
    // thing that scales the point.
    d.backWidth = d.clientWidth = 640;
    d.backHeight = d.clientHeight = 480;
    d.keepAspect = false;
    app.width = 640;
    app.height = 480;
    GR_Window_SetDevicePositionSource([](int device, int* x, int* y) {
        *x = device == 0 ? IO_Frame().mouseX : 0;
        *y = device == 0 ? IO_Frame().mouseY : 0;
    });
    IO_Frame().mouseX = 100;
    IO_Frame().mouseY = 60;
    EXPECT_EQ(CallReal("device_mouse_x", {Num(0)}), 100);
    WindowRoomHooks room;
    room.roomSize = [](int* w, int* h) {
        *w = *h = 1000;
        return true;
    };
    room.viewOnAppSurface = [](int i) { return i == 0; };
    GR_Window_SetRoomHooks(room);
    // The view shows 320 x 240 room units on 640 x 480 pixels, half a unit to a pixel: 200 + 100 /
    // 2 = 250 and 100 + 60 / 2 = 130.
    GR_Window_SetViewRegion(0, 0, 0, 640, 480, 200, 100, 320, 240, 0);
    EXPECT_EQ(CallReal("device_mouse_x", {Num(0)}), 250);
    EXPECT_EQ(CallReal("Quova_MouseY", {Num(0)}), 130);
    EXPECT_EQ(CallReal("device_mouse_x", {Num(12)}), 0);
    // View regions, hooks and position source are not part of the fixture's resets, so they are
    // undone here.
    GR_Window_ResetViewRegions();
    GR_Window_SetRoomHooks(WindowRoomHooks());
    GR_Window_SetDevicePositionSource(nullptr);
    d = savedDisplay;
    app = savedApp;
}

}  // namespace
