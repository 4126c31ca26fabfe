// Without an installed device the front end talks to the null device: calls
// go through, nothing is drawn, created or read, and the answers are the
// "no graphics" ones.
#include <gtest/gtest.h>

#include "graphics/batch.h"
#include "graphics/render_device.h"
#include "graphics/render_targets.h"
#include "graphics/surfaces.h"
#include "graphics/transforms.h"
#include "graphics/white_texture.h"

namespace {

class NullDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { GR_SetDevice(nullptr); }
};

TEST_F(NullDeviceTest, StandsInWhenNoDeviceIsInstalled)
{
    EXPECT_EQ(GR_GetDevice(), nullptr);
    IRenderDevice& device = Render_Device();
    EXPECT_EQ(&device, &Render_Device());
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

}  // namespace
