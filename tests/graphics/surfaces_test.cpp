// Surfaces on the OpenGL device: ids, targets and the view state a reset
// restores (also when set-targets nest or a set is refused), freeing a
// target, device resets, and a surface drawn turned and half transparent
// against a numpy reference.
#include <cstdlib>
#include <string>

#include "gl_fixture.h"
#include "graphics/python_image.h"
#include "graphics/render_targets.h"
#include "graphics/surfaces.h"
#include "graphics/texture_pages.h"
#include "graphics/texture_table.h"

namespace {

class Surfaces : public GLFixture {
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        if (s_device == nullptr)
            return;
        TextureTable_Install();
        GR_Surface_Reset();
    }
    void TearDown() override
    {
        if (s_device != nullptr) {
            while (GR_Surface_StackTop() > 0)
                GR_Surface_ResetTarget();
            GR_Surface_Reset();
            TextureTable_FreeAll();
        }
        GLFixture::TearDown();
    }

    static void View(int* vp, float* proj)
    {
        GR_GetViewport(&vp[0], &vp[1], &vp[2], &vp[3]);
        GR_GetViewProjection(&proj[0], &proj[1], &proj[2], &proj[3], &proj[4]);
    }
};

TEST_F(Surfaces, IdsCountUpAndFreedIdsAreNotHandedOutAgain)
{
    EXPECT_EQ(GR_Surface_Create(8, 8, -1), 0);
    EXPECT_EQ(GR_Surface_Create(8, 8, -1), 1);
    GR_Surface_Free(0, false);
    EXPECT_FALSE(GR_Surface_Exists(0));
    EXPECT_EQ(GR_Surface_Create(8, 8, -1), 2);
    EXPECT_EQ(GR_Surface_GetWidth(0), -1);
    // A size the texture table refuses makes no surface.
    EXPECT_EQ(GR_Surface_Create(0, 8, -1), -1);
    EXPECT_EQ(GR_Surface_Create(8, 8, -1), 4);
    // The application surface answers its cached size even without a record.
    GR_AppSurface().id = 77;
    GR_AppSurface().width = 320;
    EXPECT_EQ(GR_Surface_GetWidth(77), 320);
    GR_Surface_Free(77, false);
}

TEST_F(Surfaces, ResetRestoresTheViewOfEachNestedSet)
{
    int a = GR_Surface_Create(32, 16, -1), b = GR_Surface_Create(8, 4, -1);
    GR_SetViewport(1, 2, 50, 40);
    GR_SetViewProjection(10.7f, 20.2f, 300.9f, 200.5f, 15);
    ASSERT_TRUE(GR_Surface_SetTarget(0, a));
    int vp[4];
    float proj[5];
    View(vp, proj);
    EXPECT_EQ(vp[2], 32);
    EXPECT_EQ(proj[3], 16);
    ASSERT_TRUE(GR_Surface_SetTarget(0, b));
    EXPECT_EQ(GR_Surface_StackTop(), 28);
    EXPECT_EQ(GR_Surface_TargetSlot(0), b);
    ASSERT_TRUE(GR_Surface_ResetTarget());
    View(vp, proj);
    EXPECT_EQ(vp[2], 32);
    EXPECT_EQ(GR_Surface_TargetSlot(0), a);
    ASSERT_TRUE(GR_Surface_ResetTarget());
    View(vp, proj);
    EXPECT_EQ(vp[0], 1);
    EXPECT_EQ(vp[3], 40);
    // The saved projection comes back truncated to whole numbers.
    EXPECT_EQ(proj[0], 10);
    EXPECT_EQ(proj[1], 20);
    EXPECT_EQ(proj[2], 300);
    EXPECT_EQ(proj[3], 200);
    EXPECT_EQ(proj[4], 15);
    EXPECT_EQ(GR_Surface_TargetSlot(0), -1);
    // Nothing open: a reset answers false and changes nothing.
    EXPECT_FALSE(GR_Surface_ResetTarget());
    EXPECT_EQ(GR_Surface_StackTop(), 0);
}

TEST_F(Surfaces, RefusedSetTargetLeavesBothStacksAsTheyWere)
{
    int s = GR_Surface_Create(8, 8, -1);
    EXPECT_FALSE(GR_Surface_SetTarget(0, 99));
    EXPECT_FALSE(GR_Surface_SetTarget(4, s));
    // A full device stack: the set is refused and pushes nothing, so the
    // resets of the game's own sets stay paired.
    for (int i = 0; i < RENDER_TARGET_STACK_LEVELS; ++i)
        ASSERT_TRUE(Render_PushRenderTarget());
    EXPECT_FALSE(GR_Surface_SetTarget(0, s));
    EXPECT_EQ(GR_Surface_StackTop(), 0);
    EXPECT_EQ(Render_RenderTargetDepth(), RENDER_TARGET_STACK_LEVELS);
    Render_ResetRenderTargets();
}

TEST_F(Surfaces, FreeingTheTargetResetsItFirst)
{
    int s = GR_Surface_Create(16, 16, -1);
    GR_SetViewport(3, 4, 60, 50);
    ASSERT_TRUE(GR_Surface_SetTarget(0, s));
    GR_Surface_Free(s, false);
    int vp[4];
    float proj[5];
    View(vp, proj);
    EXPECT_EQ(vp[0], 3);
    EXPECT_EQ(vp[2], 60);
    EXPECT_EQ(GR_Surface_StackTop(), 0);
    EXPECT_EQ(Render_GetRenderTarget(), nullptr);
}

TEST_F(Surfaces, ADeviceResetFreesEverySurface)
{
    int s = GR_Surface_Create(16, 16, -1);
    GR_AppSurface().id = GR_Surface_Create(16, 16, -1);
    ASSERT_TRUE(GR_ResetDevice());
    EXPECT_FALSE(GR_Surface_Exists(s));
    EXPECT_EQ(GR_AppSurface().id, APP_SURFACE_NONE);
}

TEST_F(Surfaces, DrawnIntoThenReadBackAndCopied)
{
    int s = GR_Surface_Create(16, 8, -1), t = GR_Surface_Create(16, 8, -1);
    ASSERT_TRUE(GR_Surface_SetTarget(0, s));
    GR_Clear(0xFF0000FFu);  // opaque red
    GR_SetColour(0xFF0000);  // blue
    GR_Draw_Rectangle(8, 0, 16, 8, false);
    ASSERT_TRUE(GR_Surface_ResetTarget());
    uint32_t* p = GR_Surface_ReadPixels(s, 2, 2, 1, 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*p, 0xFFFF0000u);
    std::free(p);
    p = GR_Surface_ReadPixels(s, 12, 4, 1, 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*p, 0xFF0000FFu);
    std::free(p);
    // The back buffer was not drawn on.
    EXPECT_EQ(Pixels()[0], 0xFF000000u);
    Render_CopyTexture(GR_Texture_GetDevice(GR_Surface_GetTexture(t)), 0, 0, GR_Texture_GetDevice(GR_Surface_GetTexture(s)), 8, 0, 8, 8);
    p = GR_Surface_ReadPixels(t, 3, 3, 1, 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*p, 0xFF0000FFu);
    std::free(p);
}

// A 16 x 8 surface (left half opaque red, right half green at alpha 128,
// one white texel) drawn at (40, 40) scaled 2, turned 90 degrees and with
// alpha 0.5 over blue; the reference maps every pixel centre back to its
// texel and blends it.
TEST_F(Surfaces, TurnedAndHalfTransparentMatchesTheReference)
{
    int s = GR_Surface_Create(16, 8, -1);
    uint32_t texels[16 * 8];
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            texels[y * 16 + x] = x < 8 ? 0xFFFF0000u : 0x8000FF00u;
    texels[1 * 16 + 2] = 0xFFFFFFFFu;
    Render_WriteTexture(texels, GR_Texture_GetDevice(GR_Surface_GetTexture(s)), 0, 0, 16, 8);
    GR_Clear(0xFFFF0000u);  // blue
    GR_Surface_DrawExt(s, 40, 40, 2, 2, 90, 0xFFFFFF, 0.5f);
    std::vector<uint32_t> got = Pixels();

    std::string script =
        "import numpy as np\n"
        "W, H = 96, 64\n"
        "tex = np.zeros((8, 16, 4))\n"
        "tex[:, :8] = [1, 0, 0, 1]\n"
        "tex[:, 8:] = [0, 1, 0, 128 / 255]\n"
        "tex[1, 2] = [1, 1, 1, 1]\n"
        "img = np.zeros((H, W, 3)); img[:, :] = [0, 0, 1]\n"
        "for Y in range(H):\n"
        "    for X in range(W):\n"
        "        v = (X + 0.5 - 40) / 2; u = (40 - (Y + 0.5)) / 2\n"
        "        if 0 <= u < 16 and 0 <= v < 8:\n"
        "            t = tex[int(v), int(u)]; a = t[3] * 0.5\n"
        "            img[Y, X] = t[:3] * a + img[Y, X] * (1 - a)\n";
    ExpectMatchesImage(got, script, kWidth, kHeight);
}


// Slots 1 to 3 take further surfaces beside slot 0's: the slot's id is kept,
// clears reach every surface set while drawing writes slot 0 only, and the
// reset of the slot-0 level puts the further slots back as that set found
// them. A surface cannot be two targets at once; freeing one empties its slot.
TEST_F(Surfaces, FurtherTargetSlotsTakeClearsAndAreRestoredByTheReset)
{
    if (Render_RenderTargetSlots() < 2)
        GTEST_SKIP() << "the device has one render-target slot";
    auto pixel = [](int id) {
        uint32_t* p = GR_Surface_ReadPixels(id, 2, 2, 1, 1);
        uint32_t v = p != nullptr ? *p : 0;
        std::free(p);
        return v;
    };
    int a = GR_Surface_Create(8, 8, -1), b = GR_Surface_Create(8, 8, -1);
    ASSERT_TRUE(GR_Surface_SetTarget(0, b));
    GR_Clear(0xFF0000FFu);  // b: opaque red
    ASSERT_TRUE(GR_Surface_ResetTarget());

    ASSERT_TRUE(GR_Surface_SetTarget(0, a));
    ASSERT_TRUE(GR_Surface_SetTarget(1, b));
    EXPECT_EQ(GR_Surface_TargetSlot(1), b);
    EXPECT_EQ(GR_Surface_StackTop(), 14);  // slot 1 opens no level
    GR_SetColour(0x00FF00);
    GR_Draw_Rectangle(0, 0, 8, 8, false);
    EXPECT_EQ(pixel(a), 0xFF00FF00u);
    EXPECT_EQ(pixel(b), 0xFFFF0000u);  // drawing leaves slot 1 alone
    GR_Clear(0xFFFF0000u);  // blue
    EXPECT_EQ(pixel(a), 0xFF0000FFu);
    EXPECT_EQ(pixel(b), 0xFF0000FFu);  // the clear reaches both
    // The same surface in a second slot is refused, but the id is kept.
    EXPECT_FALSE(GR_Surface_SetTarget(2, a));
    EXPECT_EQ(GR_Surface_TargetSlot(2), a);
    ASSERT_TRUE(GR_Surface_ResetTarget());
    EXPECT_EQ(GR_Surface_TargetSlot(1), -1);
    EXPECT_EQ(GR_Surface_TargetSlot(2), -1);
    EXPECT_EQ(Render_GetRenderTarget(1), nullptr);
    GR_Clear(0xFF000000u);  // the back buffer alone
    EXPECT_EQ(pixel(b), 0xFF0000FFu);

    // A slot set outside any level stays until its surface is freed.
    ASSERT_TRUE(GR_Surface_SetTarget(3, b));
    EXPECT_FALSE(GR_Surface_SetTarget(1, 99));
    GR_Surface_Free(b, false);
    EXPECT_EQ(GR_Surface_TargetSlot(3), -1);
    EXPECT_EQ(Render_GetRenderTarget(3), nullptr);
    GR_Clear(0xFF000000u);
}

}  // namespace
