// Per-device mouse queries: buttons read the device asked for, devices
// outside 0..9 read as nothing, and the pointer maps into the room and the
// GUI layer through the mappings room drawing installs in input (the GUI
// unscaled while it follows the back buffer).
#include <gtest/gtest.h>

#include "core/hook_table.h"
#include "graphics/display.h"
#include "graphics/surfaces.h"
#include "graphics/window_scaling.h"
#include "input/input_state.h"
#include "input/mouse_mapping.h"
#include "script/builtins_test_util.h"
#include "input/builtins/device_input_builtins.h"
#include "world/draw/room_draw.h"
#include "world/draw/room_draw_module.h"

using namespace builtin_test;

namespace {

class DeviceInputBuiltinTest : public BuiltinTest {
protected:
    void SetUp() override
    {
        BuiltinTest::SetUp();
        DeviceInput_RegisterFunctions();
        IO_ResetState();
        RoomDraw_Reset();
        Hooks_Install(IO_MouseMapping(), RoomDraw_MouseMapping(), "room drawing");
        savedDisplay = GR_Display();
        savedApp = GR_AppSurface();
        Hooks_Set(GR_Window_RoomHooks(), &WindowRoomHooks::devicePosition, IO_DeviceWindowPosition, "room drawing");
    }
    void TearDown() override
    {
        GR_Window_ResetViewRegions();
        Hooks_Reset(GR_Window_RoomHooks());
        GR_Display() = savedDisplay;
        GR_AppSurface() = savedApp;
        Hooks_Reset(IO_MouseMapping());
        IO_ResetState();
        RoomDraw_Reset();
        BuiltinTest::TearDown();
    }
    /// A 1000 x 1000 room seen through view 0: room 200,100 320 x 240 on
    /// the 640 x 480 port.
    static void ShowRoomThroughView0()
    {
        WindowRoomHooks room;
        room.roomSize = [](int* w, int* h) {
            *w = *h = 1000;
            return true;
        };
        room.viewOnAppSurface = [](int i) { return i == 0; };
        room.devicePosition = IO_DeviceWindowPosition;
        Hooks_Install(GR_Window_RoomHooks(), room, "room drawing");
        GR_Window_SetViewRegion(0, 0, 0, 640, 480, 200, 100, 320, 240, 0);
    }
    DisplayState savedDisplay;
    AppSurfaceState savedApp;
};

TEST_F(DeviceInputBuiltinTest, ButtonsAreReadPerDevice)
{
    IO_Frame().mouse[2].down[1] = 1;      // right held on device 2
    IO_Frame().mouse[0].pressed[0] = 1;  // left pressed on device 0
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
    d.backWidth = 640;
    d.backHeight = 480;
    d.keepAspect = false;
    EXPECT_EQ(CallReal("device_mouse_raw_x", {Num(0)}), 100);
    EXPECT_EQ(CallReal("device_mouse_raw_y", {Num(0)}), 60);
    EXPECT_EQ(CallReal("device_mouse_raw_x", {Num(3)}), 0);
    EXPECT_EQ(CallReal("device_mouse_x_to_gui", {Num(0)}), 100);
    Room_Gui().width = 320;
    Room_Gui().height = 960;
    EXPECT_EQ(CallReal("device_mouse_x_to_gui", {Num(0)}), 50);
    EXPECT_EQ(CallReal("device_mouse_y_to_gui", {Num(0)}), 120);
    EXPECT_EQ(CallReal("device_mouse_y_to_gui", {Num(11)}), 0);
    EXPECT_EQ(CallReal("device_get_tilt_x", {}), 0);
}

// Through view 0 on the whole 640 x 480 window the window point (100, 60)
// is the room point (250, 130); without a room the window point is given
// back.
TEST_F(DeviceInputBuiltinTest, RoomPositionGoesThroughTheViews)
{
    DisplayState& d = GR_Display();
    AppSurfaceState& app = GR_AppSurface();
    d.backWidth = d.clientWidth = 640;
    d.backHeight = d.clientHeight = 480;
    d.keepAspect = false;
    app.width = 640;
    app.height = 480;
    IO_Frame().mouseX = 100;
    IO_Frame().mouseY = 60;
    EXPECT_EQ(CallReal("device_mouse_x", {Num(0)}), 100);
    ShowRoomThroughView0();
    EXPECT_EQ(CallReal("device_mouse_x", {Num(0)}), 250);
    EXPECT_EQ(CallReal("Quova_MouseY", {Num(0)}), 130);
    EXPECT_EQ(CallReal("device_mouse_x", {Num(12)}), 0);
}

// Window, room and GUI positions of device 0 for one mouse point, the room
// seen through view 0 and the GUI 320 x 240. "letterbox": an 800 x 480 window keeping the
// 640 x 480 surface's aspect, 80 pixels of bars on each side; "scaled": the
// 640 x 480 back buffer shown in a 1280 x 960 window.
TEST_F(DeviceInputBuiltinTest, WindowRoomAndGuiPositionsTable)
{
    DisplayState& d = GR_Display();
    AppSurfaceState& app = GR_AppSurface();
    ShowRoomThroughView0();
    Room_Gui().width = 320;
    Room_Gui().height = 240;
    struct Case {
        const char* name;
        int backW, backH, clientW, clientH;
        bool keepAspect;
        int mouseX, mouseY;
        double rawX, rawY, roomX, roomY, guiX, guiY;
    } cases[] = {
        {"plain", 640, 480, 640, 480, false, 100, 60, 100, 60, 250, 130, 50, 30},
        {"letterbox", 800, 480, 800, 480, true, 400, 100, 400, 100, 360, 150, 160, 50},
        {"scaled", 640, 480, 1280, 960, false, 400, 300, 400, 300, 300, 175, 200, 150},
    };
    for (const Case& c : cases) {
        d.backWidth = c.backW;
        d.backHeight = c.backH;
        d.clientWidth = c.clientW;
        d.clientHeight = c.clientH;
        d.keepAspect = c.keepAspect;
        app.width = 640;
        app.height = 480;
        app.usedThisFrame = true;
        IO_Frame().mouseX = c.mouseX;
        IO_Frame().mouseY = c.mouseY;
        EXPECT_EQ(CallReal("device_mouse_raw_x", {Num(0)}), c.rawX) << c.name;
        EXPECT_EQ(CallReal("device_mouse_raw_y", {Num(0)}), c.rawY) << c.name;
        EXPECT_EQ(CallReal("device_mouse_x", {Num(0)}), c.roomX) << c.name;
        EXPECT_EQ(CallReal("device_mouse_y", {Num(0)}), c.roomY) << c.name;
        int mx = 0, my = 0;
        IO_MouseRoomPosition(&mx, &my);
        EXPECT_EQ(mx, c.roomX) << c.name << ": mouse_x";
        EXPECT_EQ(my, c.roomY) << c.name << ": mouse_y";
        EXPECT_EQ(CallReal("device_mouse_x_to_gui", {Num(0)}), c.guiX) << c.name;
        EXPECT_EQ(CallReal("device_mouse_y_to_gui", {Num(0)}), c.guiY) << c.name;
    }
}

}  // namespace
