// Transforms: the 2D view set-up, the half-pixel shift, view rectangles and
// bounds, matrix inversion, 3D mode and the world-transform stack.
#include <cmath>

#include "graphics_fixture.h"

namespace {

using TransformsTest = RecordingFixture;

// Row vector (x, y, z, 1) times m, divided by w.
void Project(const Matrix& m, float x, float y, float z, float* ox, float* oy, float* oz)
{
    // With an input w of 1 the last row of m is added unchanged, so translations sit in
    // m[3][0..2]. The point must not give a w of 0, since the division is unchecked.
    float v[4];
    for (int j = 0; j < 4; ++j)
        v[j] = x * m.m[0][j] + y * m.m[1][j] + z * m.m[2][j] + m.m[3][j];
    *ox = v[0] / v[3];
    *oy = v[1] / v[3];
    *oz = v[2] / v[3];
}

TEST_F(TransformsTest, TwoDimensionalViewMapsTopLeftToTop)
{
    // The shift moves clip positions by about 1/640 and 1/480, far more than the 1e-5 allowed
    // below, so it has to be off for the corners to land on -1 and 1.
    GR_SetHalfPixelOffset(false);
    GR_SetViewProjection(0, 0, 640, 480, 0);
    const ViewRect& r = GR_GetViewRect();
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 640);
    EXPECT_EQ(r.bottom, 480);
    Matrix wvp;
    Render_GetMatrix(MATRIX_WVP, &wvp);
    float x, y, z;
    Project(wvp, 0, 0, 0, &x, &y, &z);
    EXPECT_NEAR(x, -1.0f, 1e-5);
    EXPECT_NEAR(y, 1.0f, 1e-5);  // clip y +1 is the top row
    EXPECT_GT(z, 0.0f);
    EXPECT_LT(z, 1.0f);
    Project(wvp, 640, 480, 0, &x, &y, &z);
    EXPECT_NEAR(x, 1.0f, 1e-5);
    EXPECT_NEAR(y, -1.0f, 1e-5);
}

TEST_F(TransformsTest, HalfPixelShiftOfProjection)
{
    Matrix identity;
    Matrix_Identity(&identity);
    // With an identity projection the shift stands alone in the last row. Clip space is 2 wide
    // over 640 pixels, so half a pixel is 1/640, to the left in x and, as clip y points up,
    // upwards by 1/480.
    Render_SetMatrix(MATRIX_PROJECTION, identity);
    Matrix p;
    Render_GetMatrix(MATRIX_PROJECTION, &p);
    EXPECT_FLOAT_EQ(p.m[3][0], float(-1.0 / 640));
    EXPECT_FLOAT_EQ(p.m[3][1], float(1.0 / 480));
    // The device gets the shifted matrix, the same one that is read back.
    EXPECT_EQ(device.transforms[MATRIX_PROJECTION].m[3][0], p.m[3][0]);
}

TEST_F(TransformsTest, RotatedViewRectangle)
{
    // A quarter turn about the centre (50, 25) swaps the sides of the bounding box: about 25 to 75
    // across and -25 to 75 down. The tolerance of 1 leaves room for rounding.
    GR_SetViewRect(0, 0, 100, 50, 90);
    const ViewRect& r = GR_GetViewRect();
    EXPECT_NEAR(r.right - r.left, 50, 1);
    EXPECT_NEAR(r.bottom - r.top, 100, 1);
    EXPECT_NEAR((r.left + r.right) / 2.0, 50, 1);
    EXPECT_NEAR((r.top + r.bottom) / 2.0, 25, 1);
}

TEST_F(TransformsTest, ViewBoundsThroughInverseWorld)
{
    GR_SetViewRect(0, 0, 100, 100, 0);
    // The world matrix moves points by (10, 20), so what shows at 0..100 lies at -10..90 and
    // -20..80 before the move.
    GR_3D_TransformSetTranslation(10, 20, 0);
    const ViewRect& b = GR_GetViewBounds();
    EXPECT_EQ(b.left, -10);
    EXPECT_EQ(b.top, -20);
    EXPECT_EQ(b.right, 90);
    EXPECT_EQ(b.bottom, 80);
    // The inversion fails, so the zero matrix itself is applied and every corner falls on 0.
    GR_3D_TransformSetScaling(0, 0, 0);  // singular: used as it is
    const ViewRect& s = GR_GetViewBounds();
    EXPECT_EQ(s.left, 0);
    EXPECT_EQ(s.right, 0);
    GR_3D_TransformSetIdentity();
}

TEST(MatrixInvert, InverseTimesMatrixIsIdentity)
{
    Matrix m, inv, product;
    // Doubling one element makes the matrix more than a rotation and a move, so merely transposing
    // its 3 x 3 part would not invert it.
    Matrix_RotationZ(&m, 30);
    m.m[3][0] = 5;
    m.m[3][1] = -7;
    m.m[0][0] *= 2;
    // Matrix_Invert works in place, so m is kept for the product.
    inv = m;
    ASSERT_TRUE(Matrix_Invert(&inv));
    Matrix_Multiply(&product, &m, &inv);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(product.m[i][j], i == j ? 1.0f : 0.0f, 1e-5);
    // A determinant of 0 must be reported by the return value, and the element checked stays 0
    // instead of turning into a NaN or infinity.
    Matrix zero = {};
    Matrix copy = zero;
    EXPECT_FALSE(Matrix_Invert(&copy));
    EXPECT_EQ(copy.m[0][0], 0.0f);
}

TEST_F(TransformsTest, DepthClampsOnlyIn3DMode)
{
    // Outside 3D mode the new depth is ignored and 0 is still read back.
    GR_3D_SetDepth(500);
    EXPECT_EQ(GR_3D_GetDepth(), 0.0f);
    GR_3D_SetEnabled(true);
    struct Case {
        float in, out;
    } cases[] = {{20000, 16000}, {-20000, -16000}, {123.5f, 123.5f}};
    for (const Case& c : cases) {
        GR_3D_SetDepth(c.in);
        EXPECT_EQ(GR_3D_GetDepth(), c.out);
    }
}

TEST_F(TransformsTest, SwitchingToTheSameModeDoesNotFlush)
{
    // The point waits in the batch. Setting the mode already in force leaves it there, while a
    // real change must first draw what was batched under the old mode.
    GR_Draw_Point(0, 0);
    GR_3D_SetEnabled(false);
    EXPECT_TRUE(device.draws.empty());
    GR_3D_SetEnabled(true);
    EXPECT_EQ(device.draws.size(), 1u);
}

TEST_F(TransformsTest, TransformStackHoldsFiftyOne)
{
    // On an empty stack pop, top and discard all return false.
    GR_3D_TransformStackClear();
    EXPECT_FALSE(GR_3D_TransformStackPop());
    EXPECT_FALSE(GR_3D_TransformStackTop());
    EXPECT_FALSE(GR_3D_TransformStackDiscard());
    // Entry i carries the translation i, so m[3][0] tells which entry came back.
    for (int i = 0; i < 51; ++i) {
        GR_3D_TransformSetTranslation(float(i), 0, 0);
        EXPECT_TRUE(GR_3D_TransformStackPush()) << i;
    }
    // The 52nd push is refused and leaves the stack as it was: the pop below still yields entry
    // 50, the last one accepted.
    EXPECT_FALSE(GR_3D_TransformStackPush());
    GR_3D_TransformSetIdentity();
    EXPECT_TRUE(GR_3D_TransformStackPop());
    Matrix w;
    Render_GetMatrix(MATRIX_WORLD, &w);
    EXPECT_EQ(w.m[3][0], 50.0f);
    // The pop removed entry 50, so the top is now 49.
    EXPECT_TRUE(GR_3D_TransformStackTop());
    Render_GetMatrix(MATRIX_WORLD, &w);
    EXPECT_EQ(w.m[3][0], 49.0f);
    EXPECT_FALSE(GR_3D_TransformStackEmpty());
    GR_3D_TransformStackClear();
    EXPECT_TRUE(GR_3D_TransformStackEmpty());
    GR_3D_TransformSetIdentity();
}

TEST_F(TransformsTest, WorldTransformsCompose)
{
    // An added transform acts after the existing one: (1 + 10) * 2 = 22, where the opposite order
    // would give 1 * 2 + 10 = 12. The axis (0, 0, 5) turns like the unit z axis, so its length has
    // no effect.
    struct Case {
        const char* name;
        void (*build)();
        float in[3], out[3];
    } cases[] = {
        {"translate then scale", [] { GR_3D_TransformSetTranslation(10, 20, 30); GR_3D_TransformAddScaling(2, 2, 2); },
         {1, 1, 1}, {22, 42, 62}},
        {"rotate z 90", [] { GR_3D_TransformSetRotationZ(90); }, {1, 0, 0}, {0, -1, 0}},
        {"rotate x 90", [] { GR_3D_TransformSetRotationX(90); }, {0, 1, 0}, {0, 0, -1}},
        {"axis z 90", [] { GR_3D_TransformSetRotationAxis(0, 0, 5, 90); }, {1, 0, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        // Each build begins with a Set call that replaces the world matrix, so nothing carries
        // over from the case before.
        c.build();
        float x = c.in[0], y = c.in[1], z = c.in[2];
        GR_3D_TransformVertex(&x, &y, &z);
        EXPECT_NEAR(x, c.out[0], 1e-5) << c.name;
        EXPECT_NEAR(y, c.out[1], 1e-5) << c.name;
        EXPECT_NEAR(z, c.out[2], 1e-5) << c.name;
    }
    GR_3D_TransformSetIdentity();
}

TEST_F(TransformsTest, ScriptProjections)
{
    GR_SetHalfPixelOffset(false);
    // The orthographic projection puts (0, 0) at the top left, clip (-1, 1); the perspective one
    // below puts it at the bottom left, (-1, -1).
    GR_3D_SetProjectionOrtho(0, 0, 640, 480, 0);
    EXPECT_TRUE(GR_3D_GetScriptOrtho());
    EXPECT_TRUE(GR_GetProjectionState().orthographic);
    Matrix wvp;
    float x, y, z;
    Render_GetMatrix(MATRIX_WVP, &wvp);
    Project(wvp, 0, 0, 0, &x, &y, &z);
    EXPECT_NEAR(x, -1, 1e-5);
    EXPECT_NEAR(y, 1, 1e-5);
    GR_3D_SetProjectionPerspective(0, 0, 640, 480, 0);
    EXPECT_FALSE(GR_3D_GetScriptOrtho());
    EXPECT_FALSE(GR_GetProjectionState().orthographic);
    Render_GetMatrix(MATRIX_WVP, &wvp);
    Project(wvp, 0, 0, 0, &x, &y, &z);
    EXPECT_NEAR(x, -1, 1e-4);
    EXPECT_NEAR(y, -1, 1e-4);  // y grows upward here
    Project(wvp, 640, 480, 0, &x, &y, &z);
    EXPECT_NEAR(x, 1, 1e-4);
    EXPECT_NEAR(y, 1, 1e-4);
    // The last two arguments are the near and far planes.
    GR_3D_SetProjectionExt(0, 0, -10, 0, 0, 0, 0, 1, 0, 90, 1, 2, 500);
    EXPECT_EQ(GR_GetProjectionState().nearPlane, 2.0f);
    EXPECT_EQ(GR_GetProjectionState().farPlane, 500.0f);
}

TEST_F(TransformsTest, ReadScreenClipsToTheBackBuffer)
{
    // From (600, 450) only 40 x 30 of the 640 x 480 screen remain. The clipped size comes back
    // through w and h, and the caller frees the pixels.
    int w = 100, h = 100;
    uint32_t* p = Render_ReadScreen(640, 480, 600, 450, &w, &h);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    std::free(p);
    // GR_GetPixel is bounded by the draw size: x = 700 is past 640 and reads as 0.
    GR_Display().drawWidth = 640;
    GR_Display().drawHeight = 480;
    EXPECT_EQ(GR_GetPixel(700, 10), 0u);
    EXPECT_EQ(GR_GetPixel(10, 10), 0x5A5A5A5Au);
}

TEST(PixelHelpers, SwapAndOpaque)
{
    uint32_t px[2] = {0x11223344u, 0x00FF0000u};
    // Only the lowest and third bytes trade places; alpha 0x11 and green 0x33 stay. The call takes
    // width and height, and 2 x 1 and 1 x 2 both cover the two pixels.
    GR_SwapRedBlue(px, 2, 1);
    EXPECT_EQ(px[0], 0x11443322u);
    EXPECT_EQ(px[1], 0x000000FFu);
    GR_SetOpaque(px, 1, 2);
    EXPECT_EQ(px[1], 0xFF0000FFu);
}

}  // namespace

namespace {

DeviceTexture* FakeTexture(int w, int h)
{
    // There is no texture behind this pointer: it is the size itself, width above the low 16 bits
    // and height in them, so 32 x 32 is 0x200020. It must not be dereferenced, and the height must
    // stay below 65536.
    return reinterpret_cast<DeviceTexture*>(static_cast<uintptr_t>(w) << 16 | static_cast<uintptr_t>(h));
}

using TextureCopyTest = RecordingFixture;

TEST_F(TextureCopyTest, ReadOutsideTheTextureIsZero)
{
    // Only 16 x 16 texels lie inside, and that is all the device is asked for. The result keeps
    // the requested width of 32 as its row length, so p[16] starts the missing right half and p[16
    // * 32] the missing rows.
    uint32_t* p = Render_ReadTexture(FakeTexture(32, 32), 16, 16, 32, 32);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(device.textureOps.size(), 1u);
    EXPECT_EQ(device.textureOps[0], (std::vector<int>{0, 16, 16, 16, 16}));
    EXPECT_EQ(p[0], 0xFFFFFFFFu);
    EXPECT_EQ(p[15], 0xFFFFFFFFu);
    EXPECT_EQ(p[16], 0u);            // right half
    EXPECT_EQ(p[16 * 32 + 3], 0u);   // bottom half
    std::free(p);
    // A start past the right edge or a zero width leaves nothing to read, and the result is null.
    EXPECT_EQ(Render_ReadTexture(FakeTexture(32, 32), 40, 0, 8, 8), nullptr);
    EXPECT_EQ(Render_ReadTexture(FakeTexture(32, 32), 0, 0, 0, 8), nullptr);
}

TEST_F(TextureCopyTest, CopyAndWriteAreClipped)
{
    // An expected record is the operation (2 for a copy), destination x and y, width and height,
    // then source x and y.
    struct Case {
        const char* name;
        int dx, dy, sx, sy, w, h;
        std::vector<int> expect;  // empty: nothing copied
    } cases[] = {
        {"inside", 1, 2, 3, 4, 5, 6, {2, 1, 2, 5, 6, 3, 4}},
        {"negative source x", 0, 0, -5, 0, 10, 10, {2, 5, 0, 5, 10, 0, 0}},
        {"negative destination y", 0, -3, 0, 0, 10, 10, {2, 0, 0, 10, 7, 0, 3}},
        {"past the destination", 60, 0, 0, 0, 10, 10, {2, 60, 0, 4, 10, 0, 0}},
        {"past the source", 0, 0, 30, 30, 10, 10, {2, 0, 0, 2, 2, 30, 30}},
        {"nothing left", 0, 0, -20, 0, 10, 10, {}},
    };
    for (const Case& c : cases) {
        device.textureOps.clear();
        // Cutting one side shifts the other by the same amount: source x -5 with width 10 loses
        // five columns, so the copy starts at destination 5 and source 0 with width 5. At
        // destination x 60 only 64 - 60 = 4 columns fit.
        Render_CopyTexture(FakeTexture(64, 64), c.dx, c.dy, FakeTexture(32, 32), c.sx, c.sy, c.w, c.h);
        if (c.expect.empty())
            EXPECT_TRUE(device.textureOps.empty()) << c.name;
        else
            EXPECT_EQ(device.textureOps.at(0), c.expect) << c.name;
    }
    device.textureOps.clear();
    std::vector<uint32_t> pixels(20 * 20, 1);
    // The write is recorded as operation 1. Its width is cut to 32 - 20 = 12, but unlike in the
    // copy a negative y becomes 0 with the height kept at 20.
    Render_WriteTexture(pixels.data(), FakeTexture(32, 32), 20, -4, 20, 20);
    ASSERT_EQ(device.textureOps.size(), 1u);
    EXPECT_EQ(device.textureOps[0], (std::vector<int>{1, 20, 0, 12, 20}));
}

}  // namespace
