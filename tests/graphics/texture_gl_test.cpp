// Texture upload, read-back, partial writes and copies on the OpenGL device.
#include "gl_fixture.h"

namespace {

using TextureGLTest = GLFixture;

TEST_F(TextureGLTest, UploadWriteCopyAndReadBack)
{
    std::vector<uint32_t> pixels(8 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x010203);
    DeviceTexture* a = s_device->CreateTexture(8, 4, pixels.data());
    DeviceTexture* b = s_device->CreateTexture(8, 4, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);

    uint32_t* read = Render_ReadTexture(a, 0, 0, 8, 4);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(read, read + 32), pixels);
    std::free(read);

    const uint32_t patch[4] = {0xFF112233u, 0xFF445566u, 0xFF778899u, 0xFFAABBCCu};
    Render_WriteTexture(patch, a, 6, 3, 2, 2);  // only the first row fits
    Render_CopyTexture(b, -1, 0, a, 5, 2, 4, 2);
    read = Render_ReadTexture(b, 0, 0, 8, 4);
    ASSERT_NE(read, nullptr);
    // b(0..2, 0..1) = a(6..8, 2..3): the clipped copy starts one column later.
    EXPECT_EQ(read[0], pixels[2 * 8 + 6]);
    EXPECT_EQ(read[1], pixels[2 * 8 + 7]);
    EXPECT_EQ(read[8 + 0], 0xFF112233u);
    EXPECT_EQ(read[8 + 1], 0xFF445566u);
    EXPECT_EQ(read[3], 0u);
    std::free(read);
    s_device->FreeTexture(a);
    s_device->FreeTexture(b);
}

TEST_F(TextureGLTest, TexturedPrimitiveModulatesByVertexColour)
{
    const uint32_t texel[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};  // 2 x 2
    DeviceTexture* t = s_device->CreateTexture(2, 2, texel);
    ASSERT_NE(t, nullptr);
    auto* v = static_cast<VertexPosColourUV*>(AllocBatchVertices(PRIM_TRIANGLESTRIP, t, VF_POS_COLOUR_UV, 4));
    v[0] = {0, 0, 0, 0xFFFFFFFFu, 0, 0};
    v[1] = {20, 0, 0, 0xFFFFFFFFu, 1, 0};
    v[2] = {0, 20, 0, 0xFF808080u, 0, 1};
    v[3] = {20, 20, 0, 0xFF808080u, 1, 1};
    std::vector<uint32_t> px = Pixels();
    // Point sampling (interpolation off): the top texels red and green, times
    // the vertex grey at row 2: 255 * (1 - t) + 128 * t with t = 2.5 / 20.
    uint32_t red = px[2 * kWidth + 2], green = px[2 * kWidth + 17];
    EXPECT_NEAR(static_cast<int>((red >> 16) & 0xFF), 239, 2);
    EXPECT_EQ(red & 0xFFFF, 0u);
    EXPECT_NEAR(static_cast<int>((green >> 8) & 0xFF), 239, 2);
    EXPECT_EQ(green & 0xFF00FF, 0u);
    // Bottom-right texel white times the vertex grey interpolated at the
    // pixel centre: 255 * (1 - t) + 128 * t with t = 18.5 / 20.
    uint32_t c = px[18 * kWidth + 18];
    EXPECT_NEAR(static_cast<int>((c >> 16) & 0xFF), 137, 2);
    EXPECT_EQ((c >> 16) & 0xFF, c & 0xFF);
    FlushBatch();
    s_device->FreeTexture(t);
}

}  // namespace
