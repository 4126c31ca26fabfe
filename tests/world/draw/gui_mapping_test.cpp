// Window points in GUI coordinates: the letterbox offset comes off first,
// then the rest of the back buffer is scaled to the GUI size; a GUI that
// follows the back buffer (-1) is not scaled.
#include <gtest/gtest.h>

#include "graphics/display.h"
#include "graphics/surfaces.h"
#include "world/draw/gui_mapping.h"
#include "world/draw/room_draw.h"

namespace {

TEST(GuiMapping, LetterboxOffsetThenScale)
{
    DisplayState& d = GR_Display();
    AppSurfaceState& app = GR_AppSurface();
    const DisplayState savedDisplay = d;
    const AppSurfaceState savedApp = app;
    RoomDraw_Reset();
    d.backWidth = 800;
    d.backHeight = 480;
    d.keepAspect = true;
    app.width = 640;
    app.height = 480;
    app.usedThisFrame = true;  // 640 x 480 centred in 800 x 480: 80 pixels each side
    struct Case {
        float guiW, guiH;
        int x, y, gx, gy;
    } cases[] = {
        {-1, -1, 400, 100, 320, 100},
        {320, 240, 400, 100, 160, 50},
        {320, 240, 80, 0, 0, 0},
        {320, 240, 79, 1, -1, 0},  // left of the picture: floored, not truncated
        {1280, 960, 720, 479, 1280, 958},
    };
    for (const Case& c : cases) {
        Room_Gui().width = c.guiW;
        Room_Gui().height = c.guiH;
        int32_t gx = 0, gy = 0;
        Gui_WindowToGui(c.x, c.y, &gx, &gy);
        EXPECT_EQ(gx, c.gx) << c.x << "," << c.y << " gui " << c.guiW;
        EXPECT_EQ(gy, c.gy) << c.x << "," << c.y << " gui " << c.guiH;
    }
    RoomDraw_Reset();
    d = savedDisplay;
    app = savedApp;
}

}  // namespace
