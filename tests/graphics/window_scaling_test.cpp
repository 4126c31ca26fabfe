// Where the application surface lands in the window and how window mouse
// positions map to the room through the letterbox, the port scale and the
// view regions (plain, overlapping, rotated and unusable views).
#include <gtest/gtest.h>

#include "core/hook_table.h"
#include "graphics/display.h"
#include "graphics/surfaces.h"
#include "graphics/window_scaling.h"

namespace {

int s_roomW = 0, s_roomH = 0;
bool s_haveRoom = false;
bool s_viewOnApp[8] = {};

class WindowScaling : public ::testing::Test {
protected:
    void SetUp() override
    {
        GR_Display() = DisplayState();
        GR_AppSurface() = AppSurfaceState();
        GR_PortScale() = PortScale();
        GR_Window_ResetViewRegions();
        s_haveRoom = false;
        for (bool& v : s_viewOnApp)
            v = true;
        WindowRoomHooks hooks;
        hooks.roomSize = [](int* w, int* h) {
            *w = s_roomW;
            *h = s_roomH;
            return s_haveRoom;
        };
        hooks.viewOnAppSurface = [](int i) { return s_viewOnApp[i]; };
        Hooks_Install(GR_Window_RoomHooks(), hooks, "room drawing");
    }
    void TearDown() override { Hooks_Reset(GR_Window_RoomHooks()); }

    // Window, back buffer and application surface sizes.
    void Sizes(int window, int windowH, int app, int appH, bool keepAspect)
    {
        DisplayState& d = GR_Display();
        d.backWidth = d.clientWidth = window;
        d.backHeight = d.clientHeight = windowH;
        d.keepAspect = keepAspect;
        AppSurfaceState& a = GR_AppSurface();
        a.width = app;
        a.height = appH;
        a.usedThisFrame = true;
    }
    void Room(int w, int h)
    {
        s_haveRoom = true;
        s_roomW = w;
        s_roomH = h;
    }
};

TEST_F(WindowScaling, LetterboxKeepsTheSurfaceAspect)
{
    struct Case {
        int window, windowH, app, appH;
        bool keep;
        AppSurfaceRect expected;
    } cases[] = {
        {1280, 720, 640, 480, true, {160, 0, 1120, 720}},
        {640, 960, 640, 480, true, {0, 240, 640, 720}},
        {800, 600, 640, 480, true, {0, 0, 800, 600}},
        {1280, 720, 640, 480, false, {0, 0, 1280, 720}},
    };
    for (const Case& c : cases) {
        Sizes(c.window, c.windowH, c.app, c.appH, c.keep);
        AppSurfaceRect r = GR_GetAppSurfaceRect();
        EXPECT_EQ(r.left, c.expected.left) << c.window << "x" << c.windowH;
        EXPECT_EQ(r.top, c.expected.top) << c.window << "x" << c.windowH;
        EXPECT_EQ(r.right, c.expected.right) << c.window << "x" << c.windowH;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.window << "x" << c.windowH;
    }
    // Without the application surface the whole window is used.
    Sizes(1280, 720, 640, 480, true);
    GR_AppSurface().usedThisFrame = false;
    EXPECT_EQ(GR_GetAppSurfaceRect().left, 0);
}

TEST_F(WindowScaling, WindowToRoomWithoutViews)
{
    Sizes(800, 600, 800, 600, false);
    Room(400, 300);
    int x = -1, y = -1;
    GR_Window_ToRoom(100, 50, &x, &y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 25);
    // Letterboxed: the bars are taken off first.
    Sizes(1280, 720, 640, 480, true);
    Room(640, 480);
    GR_Window_ToRoom(160 + 480, 360, &x, &y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240);
    // Without a room the window position stands.
    Sizes(800, 600, 800, 600, false);
    s_haveRoom = false;
    GR_Window_ToRoom(33, 44, &x, &y);
    EXPECT_EQ(x, 33);
    EXPECT_EQ(y, 44);
}

TEST_F(WindowScaling, ViewsMapThroughPortsAndTheHighestViewThatHoldsThePoint)
{
    Sizes(640, 480, 640, 480, false);
    Room(2000, 2000);
    // View 0 fills the window; view 1 a quarter of it, showing another place;
    // view 2 is rotated a quarter turn; view 3 nearly unrotated.
    GR_Window_SetViewRegion(0, 0, 0, 640, 480, 100, 200, 320, 240, 0);
    GR_Window_SetViewRegion(1, 320, 240, 320, 240, 1000, 1000, 320, 240, 0);
    struct Case {
        int wx, wy, rx, ry;
    } cases[] = {
        {0, 0, 100, 200},        // view 0 only
        {100, 100, 150, 250},    // half scale through view 0
        {400, 300, 1080, 1060},  // inside view 1 as well: view 1 wins
        {639, 479, 1319, 1239},
    };
    for (const Case& c : cases) {
        int x = 0, y = 0;
        GR_Window_ToRoom(c.wx, c.wy, &x, &y);
        EXPECT_EQ(x, c.rx) << c.wx << "," << c.wy;
        EXPECT_EQ(y, c.ry) << c.wx << "," << c.wy;
    }
    // A view drawn to its own surface is no candidate.
    s_viewOnApp[1] = false;
    int x = 0, y = 0;
    GR_Window_ToRoom(400, 300, &x, &y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 350);
}

TEST_F(WindowScaling, RotatedViewsTurnAboutTheirCentre)
{
    Sizes(200, 200, 200, 200, false);
    Room(1000, 1000);
    GR_Window_SetViewRegion(0, 0, 0, 200, 200, 0, 0, 200, 200, 90);
    // A quarter turn: the window's left edge shows the room's top edge, and
    // the room-to-port mapping (used by draw_getpixel) leads back.
    struct Case {
        int wx, wy, rx, ry;
    } cases[] = {{0, 0, 200, 0}, {0, 100, 100, 0}, {100, 100, 100, 100}, {200, 0, 200, 200}, {50, 0, 200, 50}};
    int x = 0, y = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(GR_Window_ViewMouse(0, c.wx, c.wy, &x, &y));
        EXPECT_EQ(x, c.rx) << c.wx << "," << c.wy;
        EXPECT_EQ(y, c.ry) << c.wx << "," << c.wy;
        int px = 0, py = 0;
        GR_Window_MapRoomToPort(0, static_cast<float>(x), static_cast<float>(y), &px, &py);
        EXPECT_EQ(px, c.wx);
        EXPECT_EQ(py, c.wy);
    }
    // An angle below 0.01 counts as none.
    GR_Window_SetViewRegion(0, 0, 0, 200, 200, 0, 0, 200, 200, 0.005f);
    ASSERT_TRUE(GR_Window_ViewMouse(0, 10, 20, &x, &y));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
}

TEST_F(WindowScaling, UnusableRegionsGiveDefinedValues)
{
    Sizes(640, 480, 640, 480, false);
    Room(640, 480);
    GR_Window_SetViewRegion(3, 0, 0, 0, 0, 0, 0, 100, 100, 0);  // zero port
    int x = 7, y = 8;
    EXPECT_FALSE(GR_Window_ViewMouse(3, 10, 10, &x, &y));
    EXPECT_FALSE(GR_Window_ViewMouse(40, 10, 10, &x, &y));
    EXPECT_FALSE(GR_Window_ViewMouse(5, 10, 10, &x, &y));  // out of use
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    Hooks_Set(GR_Window_RoomHooks(), &WindowRoomHooks::devicePosition, [](int, int* px, int* py) { *px = *py = 10; },
              "room drawing");
    EXPECT_EQ(GR_Window_ViewMouseX(3), 0);
    EXPECT_EQ(GR_Window_ViewMouseY(40), 0);
    Hooks_ResetField(GR_Window_RoomHooks(), &WindowRoomHooks::devicePosition);
    // Every candidate unusable: the window point itself.
    GR_Window_ToRoom(12, 34, &x, &y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 34);
}

TEST_F(WindowScaling, RoomToPortRoundsAndTurns)
{
    int px = 0, py = 0;
    GR_Window_MapRoomToPort(0, 10.4f, 10.6f, &px, &py);  // region out of use
    EXPECT_EQ(px, 10);
    EXPECT_EQ(py, 11);
    GR_Window_SetViewRegion(0, 100, 50, 200, 100, 1000, 2000, 400, 200, 0);
    GR_Window_MapRoomToPort(0, 1200, 2100, &px, &py);
    EXPECT_EQ(px, 200);
    EXPECT_EQ(py, 100);
}

}  // namespace
