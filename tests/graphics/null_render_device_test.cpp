// Without an installed device the front end talks to the null device: calls
// go through, nothing is drawn, created or read, and the answers are the
// "no graphics" ones.
#include <gtest/gtest.h>

#include <cstdlib>

#include "graphics/batch.h"
#include "graphics/draw_state.h"
#include "graphics/mode3d.h"
#include "graphics/render_device.h"
#include "graphics/render_targets.h"
#include "graphics/surfaces.h"
#include "graphics/text/debug_font.h"
#include "graphics/texture_table.h"
#include "graphics/transforms.h"
#include "graphics/vertex/vertex_buffer.h"
#include "graphics/white_texture.h"
#include "recording_device.h"

namespace {

class NullDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { GR_SetDevice(nullptr); }
};

TEST_F(NullDeviceTest, StandsInWhenNoDeviceIsInstalled)
{
    EXPECT_TRUE(Render_IsNullDevice());
    IRenderDevice& device = Render_Device();
    EXPECT_EQ(&device, &Render_Device());
    // Starting at -1 shows that the zeros were really written.
    int w = -1, h = -1;
    device.GetBackBufferSize(&w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(device.CreateTexture(4, 4, nullptr), nullptr);
    EXPECT_FALSE(device.SupportsPrograms());
}

TEST_F(NullDeviceTest, FrontEndAnswersAsWithoutGraphics)
{
    EXPECT_EQ(Render_GetFogSupport(), 0);
    EXPECT_EQ(Render_RenderTargetSlots(), 1);
    EXPECT_FALSE(Render_SetRenderTarget(0, nullptr));
    EXPECT_EQ(GR_GetWhiteTexture(), nullptr);
    int w = 8, h = 8;
    EXPECT_EQ(Render_ReadScreen(8, 8, 0, 0, &w, &h), nullptr);
    EXPECT_FALSE(GR_Surface_SetTarget(0, 12345));
    EXPECT_FALSE(GR_Surface_ResetTarget());
    EXPECT_EQ(GR_Surface_ReadPixels(0, 0, 0, 4, 4), nullptr);
    // Lights and ambient colour reach nothing and do not fail.
    Render_SetAmbient(0xFF00FF00u);
    Render_EnableLight(0, true);
    FlushBatch();
    GR_FreeWhiteTexture();
}

TEST_F(NullDeviceTest, InstallingNoDevicePutsTheStandInBack)
{
    RecordingDevice recorder;
    GR_SetDevice(&recorder);
    EXPECT_FALSE(Render_IsNullDevice());
    EXPECT_EQ(&Render_Device(), &recorder);
    // The recorder is a local, so it has to be uninstalled before the test ends or the front end
    // would keep a dangling pointer.
    GR_SetDevice(nullptr);
    EXPECT_TRUE(Render_IsNullDevice());
    EXPECT_NE(&Render_Device(), &recorder);
}

// Drawing, texture, matrix and read-back code call the device without
// asking first: against the null device they run through and answer empty.
TEST_F(NullDeviceTest, DrawingCodeRunsThroughItAndReadsNothing)
{
    Matrix m;
    Matrix_Identity(&m);
    m.m[3][0] = 5.0f;
    Render_SetMatrix(MATRIX_WORLD, m);
    Matrix back;
    // The translation of 5 comes back although the device stores nothing, so the front end answers
    // from its own copy.
    Render_GetMatrix(MATRIX_WORLD, &back);
    EXPECT_EQ(back.m[3][0], 5.0f);
    // Puts the identity back, so that the moved world matrix does not reach the drawing below.
    Matrix_Identity(&m);
    Render_SetMatrix(MATRIX_WORLD, m);
    GR_SetViewport(0, 0, 32, 16);
    int x, y, w, h;
    GR_GetViewport(&x, &y, &w, &h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 16);

    GR_Draw_Rectangle(0, 0, 10, 10, false);
    GR_Draw_Circle(5, 5, 4, true);
    DebugFont_PrintOutlined(0.0f, 0.0f, 0xFF000000u, 0xFFFFFFFFu, "%s", "null");
    // The table still hands out a valid id; only the device texture behind it is null, and the id
    // is freed as usual.
    const int id = TextureTable_CreateFromPixels(4, 4, nullptr);
    ASSERT_GE(id, 0);
    EXPECT_EQ(TextureTable_Device(id), nullptr);
    TextureTable_Free(id);
    FlushBatch();

    EXPECT_EQ(Render_ReadTexture(nullptr, 0, 0, 4, 4), nullptr);
    GR_SetViewRect(0, 0, 8, 8, 0);
    int gw = 4, gh = 2;
    // Unlike Render_ReadTexture above, a screen grab gives a buffer even here: 4 x 2 words, all
    // zero, which the caller releases with std::free.
    uint32_t* grab = GR_ScreenGrab(0, 0, &gw, &gh);
    ASSERT_NE(grab, nullptr);
    EXPECT_EQ(gw, 4);
    EXPECT_EQ(gh, 2);
    for (int i = 0; i < gw * gh; ++i)
        EXPECT_EQ(grab[i], 0u) << i;
    std::free(grab);
    EXPECT_EQ(GR_GetPixel(1, 1), 0u);
    ResetBatchesForFrame();
    // Replaces the small 8 x 8 view set above with a 640 x 480 one before the test ends.
    GR_RememberViewport(0, 0, 640, 480);
    GR_SetViewRect(0, 0, 640, 480, 0);
}

}  // namespace
