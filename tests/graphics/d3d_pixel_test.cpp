// 3D lighting read back from the OpenGL device against numpy: a block front
// face under one directional light and ambient, and under a point light with
// a range (per vertex: ambient + colour x sum of N.L x 1 / (1 + d / range)),
// linear fog, and a texture repeated across a floor and around a cylinder.
#include <cmath>

#include "gl_fixture.h"
#include "graphics/d3d/light_state.h"
#include "graphics/d3d/primitive3d.h"
#include "graphics/texture_table.h"
#include "python_numbers.h"

namespace {

class D3DPixelTest : public GLFixture {
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        if (IsSkipped())
            return;
        GR_Light_Reset();
        GR_3D_SetEnabled(true);
        GR_State_SetHiddenSurface(true);
        GR_3D_SetProjectionOrtho(0, 0, kWidth, kHeight, 0);
        GR_SetColour(0x3264C8);  // script 0xBBGGRR: red 200, green 100, blue 50
        GR_SetAlpha(1.0f);
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            for (int i = 0; i < 8; ++i)
                GR_Light_Enable(i, false);
            GR_Light_SetLighting(false);
            GR_3D_SetEnabled(false);
        }
        GLFixture::TearDown();
    }
    /// The colour of the face's middle as r, g, b bytes.
    std::vector<double> FaceColour()
    {
        std::vector<uint32_t> p = Pixels();
        const uint32_t c = p[static_cast<size_t>(kHeight / 2) * kWidth + kWidth / 2];
        return {static_cast<double>((c >> 16) & 255), static_cast<double>((c >> 8) & 255), static_cast<double>(c & 255)};
    }
};

// The block's front face (normal (0, 0, -1)) seen by the orthographic camera.
void DrawBlock() { GR_3D_DrawBlock(16, 16, -10, 80, 48, 10, -1, 1, 1); }

void ExpectColour(const std::vector<double>& got, const std::string& script)
{
    std::vector<double> want;
    std::string error;
    ASSERT_TRUE(PythonNumbers("import numpy as np\ncolour = np.array([200, 100, 50]) / 255.0\n" + script +
                                  "print(' '.join('%d' % v for v in np.round(np.clip(c, 0, 1) * 255)))\n",
                              &want, &error))
        << error;
    ASSERT_EQ(want.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], 1.0) << "channel " << i;
}

TEST_F(D3DPixelTest, DirectionalLightAndAmbient)
{
    GR_Light_DefineAmbient(0x102030);
    GR_Light_DefineDirection(0, 0.6f, 0, 0.8f, 0xFFFFFF);
    GR_Light_Enable(0, true);
    GR_Light_SetLighting(true);
    DrawBlock();
    ExpectColour(FaceColour(), "ambient = np.array([0x30, 0x20, 0x10]) / 255.0\n"
                               "n = np.array([0, 0, -1.0]); d = np.array([0.6, 0, 0.8]); l = -d / np.linalg.norm(d)\n"
                               "c = ambient + colour * max(n @ l, 0)\n");
}

TEST_F(D3DPixelTest, PointLightWithRange)
{
    GR_Light_DefineAmbient(0);
    GR_Light_DefinePoint(1, 48, 32, -100, 200, 0x80FFFF);
    GR_Light_Enable(1, true);
    GR_Light_SetLighting(true);
    DrawBlock();
    // Every corner lies at the same distance from the light, so the face is even.
    ExpectColour(FaceColour(), "light = np.array([1.0, 1.0, 0x80 / 255.0])\n"
                               "corner = np.array([16, 16, -10.0]); p = np.array([48, 32, -100.0])\n"
                               "d = np.linalg.norm(p - corner); l = (p - corner) / d\n"
                               "c = colour * light * max(np.array([0, 0, -1.0]) @ l, 0) / (1 + d / 200)\n");
}

TEST_F(D3DPixelTest, ZeroDirectionLightsNothingAndDrawsNoNaN)
{
    GR_Light_DefineAmbient(0x404040);
    GR_Light_DefineDirection(0, 0, 0, 0, 0xFFFFFF);
    GR_Light_Enable(0, true);
    GR_Light_SetLighting(true);
    DrawBlock();
    ExpectColour(FaceColour(), "c = np.array([0x40, 0x40, 0x40]) / 255.0\n");
}

TEST_F(D3DPixelTest, LinearFogByViewDistance)
{
    // The orthographic camera stands at z = -16000: the front face is 15990 away.
    GR_State_SetFog(true, 0x0000FF, 15000, 17000);
    DrawBlock();
    const std::vector<double> got = FaceColour();
    GR_State_SetFog(false, 0, 0, 0);
    ExpectColour(got, "fog = np.array([1.0, 0, 0]); f = np.clip((17000 - 15990) / (17000 - 15000), 0, 1)\n"
                      "c = fog * (1 - f) + colour * f\n");
}

/// A two-texel texture, red then blue, drawn in white with texture repeat off
/// beforehand (the shapes switch it on while they draw).
int RedBlueTexture()
{
    TextureTable_Install();
    const uint32_t texels[2] = {0xFFFF0000u, 0xFF0000FFu};
    GR_SetColour(0xFFFFFF);
    GR_State_SetRepeat(false);
    return TextureTable_CreateFromPixels(2, 1, texels);
}

/// Each (x, y) pixel shows the texel the Python script prints for it, in order
/// (0 red, 1 blue).
void ExpectTexels(const std::vector<uint32_t>& pixels, int width, const std::vector<std::pair<int, int>>& points,
                  const std::string& script)
{
    std::vector<double> want;
    std::string error;
    ASSERT_TRUE(PythonNumbers("import numpy as np\n" + script, &want, &error)) << error;
    ASSERT_EQ(want.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        // The draw colour's cleared low blue bit darkens blue by one step.
        const uint32_t c = pixels[static_cast<size_t>(points[i].second) * width + points[i].first];
        const int red = static_cast<int>((c >> 16) & 255), blue = static_cast<int>(c & 255);
        EXPECT_NEAR(red, want[i] == 0.0 ? 255 : 0, 1) << points[i].first << ", " << points[i].second;
        EXPECT_NEAR(blue, want[i] == 0.0 ? 0 : 255, 1) << points[i].first << ", " << points[i].second;
    }
}

TEST_F(D3DPixelTest, FloorTextureRepeatsTwiceAndRepeatIsRestored)
{
    const int texture = RedBlueTexture();
    ASSERT_GE(texture, 0);
    GR_3D_DrawFloor(16, 16, 0, 80, 48, 0, texture, 2, 1);
    EXPECT_FALSE(GR_State_GetRepeat());
    // Band of each sample: u = 2 (x - 16) / 64 at the pixel centre, texel floor(2 u) mod 2.
    ExpectTexels(Pixels(), kWidth, {{20, 32}, {36, 32}, {52, 32}, {68, 32}, {76, 32}},
                 "xs = np.array([20, 36, 52, 68, 76])\n"
                 "u = 2 * (xs + 0.5 - 16) / 64\nprint(' '.join('%d' % t for t in np.floor(u * 2).astype(int) % 2))\n");
    TextureTable_Free(texture);
}

TEST_F(D3DPixelTest, CylinderSideTextureRepeatsTwiceAroundAndRepeatIsRestored)
{
    const int texture = RedBlueTexture();
    ASSERT_GE(texture, 0);
    // Turned a quarter about y and moved to the middle: the axis runs along
    // the screen's x and the side faces the orthographic camera.
    GR_3D_TransformSetRotationY(90);
    GR_3D_TransformAddTranslation(48, 0, 0);
    GR_3D_DrawCylinder(-20, 8, -40, 20, 56, 40, texture, 2, 1, false, 64);
    GR_3D_TransformSetIdentity();
    EXPECT_FALSE(GR_State_GetRepeat());
    // For each row the two side points at that height are put through the
    // world matrix; the one nearer the camera (smaller z) is seen, and its
    // texel is floor(2 u) mod 2 with u = hrepeat x angle / 2 pi.
    ExpectTexels(Pixels(), kWidth, {{48, 12}, {48, 20}, {48, 28}, {48, 36}, {48, 44}, {48, 52}},
                 "c, s = np.cos(np.pi / 2), np.sin(np.pi / 2)\n"
                 "world = np.array([[c, 0, s, 0], [0, 1, 0, 0], [-s, 0, c, 0], [0, 0, 0, 1.0]])\n"
                 "world = world @ np.array([[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [48, 0, 0, 1.0]])\n"
                 "out = []\n"
                 "for row in [12, 20, 28, 36, 44, 52]:\n"
                 "    a0 = np.arcsin((row + 0.5 - 32) / 24)\n"
                 "    best = None\n"
                 "    for a in (a0 % (2 * np.pi), (np.pi - a0) % (2 * np.pi)):\n"
                 "        z = (np.array([20 * np.cos(a), 24 * np.sin(a) + 32, 0, 1]) @ world)[2]\n"
                 "        if best is None or z < best[0]: best = (z, a)\n"
                 "    u = 2 * best[1] / (2 * np.pi)\n"
                 "    out.append(int(np.floor(u * 2)) % 2)\n"
                 "print(' '.join('%d' % t for t in out))\n");
    TextureTable_Free(texture);
}

}  // namespace
