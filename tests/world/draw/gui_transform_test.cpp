// The GUI space: its scale from the GUI size to the drawn application
// surface, its origin at that surface's top-left corner (so letterbox bars
// lie outside it), and the visible region it gives.
#include <gtest/gtest.h>

#include "graphics/display.h"
#include "graphics/surfaces.h"
#include "world/draw/room_draw.h"

namespace {

class GuiTransform : public ::testing::Test {
protected:
    void SetUp() override
    {
        RoomDraw_Reset();
        GR_Display() = DisplayState();
        GR_AppSurface() = AppSurfaceState();
    }
    void TearDown() override { RoomDraw_Reset(); }
    void Window(int w, int h, int appW, int appH, bool keepAspect)
    {
        DisplayState& d = GR_Display();
        d.backWidth = d.clientWidth = w;
        d.backHeight = d.clientHeight = h;
        d.keepAspect = keepAspect;
        AppSurfaceState& a = GR_AppSurface();
        a.width = appW;
        a.height = appH;
        a.usedThisFrame = true;
    }
    // Window pixel of a GUI point (the view matrix, then the window centre).
    void ToWindow(float gx, float gy, float* wx, float* wy)
    {
        const Matrix& m = Room_Gui().view;
        *wx = gx * m.m[0][0] + m.m[3][0] + GR_Display().backWidth * 0.5f;
        *wy = gy * m.m[1][1] + m.m[3][1] + GR_Display().backHeight * 0.5f;
    }
};

TEST_F(GuiTransform, GuiSizeScalesToTheWindow)
{
    Window(2048, 1536, 2048, 1536, false);
    Room_Gui().width = 1024;
    Room_Gui().height = 768;
    View_ComputeGuiTransform();
    EXPECT_EQ(Room_Gui().view.m[0][0], 2.0f);
    EXPECT_EQ(Room_Gui().view.m[1][1], 2.0f);
    float x, y;
    ToWindow(1024, 768, &x, &y);
    EXPECT_EQ(x, 2048);
    EXPECT_EQ(y, 1536);
    // The inverse maps back.
    const Matrix& inv = Room_Gui().inverse;
    EXPECT_FLOAT_EQ(-1024.0f * inv.m[0][0] + inv.m[3][0], 0.0f);
}

TEST_F(GuiTransform, LetterboxedSurfaceMovesTheGuiOrigin)
{
    Window(1280, 720, 640, 480, true);  // drawn at 160..1120
    View_ComputeGuiTransform();
    float x, y;
    ToWindow(0, 0, &x, &y);
    EXPECT_EQ(x, 160);
    EXPECT_EQ(y, 0);
    View_UpdateVisibleRegion();
    const ViewRect& r = GR_GetViewRect();
    EXPECT_EQ(r.left, -160);
    EXPECT_EQ(r.right, 1120);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, 720);
}

TEST_F(GuiTransform, DegenerateSizesKeepAUsableSpace)
{
    Window(0, 0, 640, 480, true);
    Room_Gui().width = 100;
    Room_Gui().height = 100;
    View_UpdateVisibleRegion();
    EXPECT_EQ(Room_Gui().view.m[0][0], 1.0f);
    Room_Gui().maximise = true;
    Room_Gui().scaleX = 0;
    View_ComputeGuiTransform();
    EXPECT_EQ(Room_Gui().view.m[0][0], 1.0f);
}

}  // namespace
