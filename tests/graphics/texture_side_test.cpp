// The largest texture side is the device's own limit, 8192 when it reports
// none. A texture of any size is made: a side past the largest is cut to it
// in the device texture, which holds the image's top-left part, while the
// entry keeps the size asked for and steps by the cut texture's texels. A
// render target is made at its exact size or, past the largest side,
// without a device texture.
#include <gtest/gtest.h>

#include "graphics/texture_table.h"
#include "graphics_fixture.h"

namespace {

class TextureSide : public RecordingFixture {};

TEST_F(TextureSide, TheDevicesLimitDecidesAndNoneReportedMeans8192)
{
    struct Case {
        int deviceSide;
        int width, height;
        bool fits;
    };
    const Case cases[] = {
        {0, 8192, 8192, true},       {0, 8193, 1, false},      {0, 1, 9000, false},
        {16384, 9000, 10, true},     {16384, 16384, 16384, true}, {16384, 16385, 1, false},
        {16384, 0, 10, false},       {16384, 10, -1, false},
    };
    for (const Case& c : cases) {
        device.maxSide = c.deviceSide;
        const int most = c.deviceSide > 0 ? c.deviceSide : 8192;
        EXPECT_EQ(TextureTable_MaxSide(), most) << c.deviceSide;
        EXPECT_EQ(TextureTable_SidesFit(c.width, c.height), c.fits) << c.deviceSide << " " << c.width << "x" << c.height;
        EXPECT_EQ(TextureTable_FitSide(100000), most);
        EXPECT_EQ(TextureTable_FitSide(9000), 9000 <= most ? 9000 : most);
    }
}

TEST_F(TextureSide, PastTheLargestSideTexturesAreCutAndTargetsHaveNone)
{
    struct Case {
        int deviceSide;
        int width, height;
        int texWidth, texHeight;  // 0: no entry
    };
    const Case cases[] = {
        {16384, 9000, 10, 9000, 10},      {16384, 16385, 2, 16384, 2}, {16384, 20000, 30000, 16384, 16384},
        {0, 8193, 3, 8192, 3},            {0, 2, 9000, 2, 8192},       {16384, 0, 10, 0, 0},
        {16384, 10, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.deviceSide) + ": " + std::to_string(c.width) + "x" + std::to_string(c.height));
        device.maxSide = c.deviceSide;
        for (bool target : {false, true}) {
            device.made.clear();
            int id = target ? TextureTable_Create(c.width, c.height)
                            : TextureTable_CreateFromPixels(c.width, c.height, nullptr);
            ASSERT_EQ(id >= 0, c.texWidth > 0);
            if (id < 0)
                continue;
            int w = 0, h = 0, tw = 0, th = 0;
            float u = 0, v = 0;
            EXPECT_TRUE(TextureTable_Size(id, &w, &h));
            EXPECT_EQ(w, c.width);
            EXPECT_EQ(h, c.height);
            EXPECT_TRUE(TextureTable_TextureSize(id, &tw, &th));
            EXPECT_TRUE(TextureTable_TexelSize(id, &u, &v));
            if (target) {
                // Exactly the size asked, or nothing for the device to make.
                EXPECT_EQ(tw, c.width);
                EXPECT_EQ(th, c.height);
                bool fits = c.texWidth == c.width && c.texHeight == c.height;
                ASSERT_EQ(device.made.size(), fits ? 1u : 0u);
            } else {
                EXPECT_EQ(tw, c.texWidth);
                EXPECT_EQ(th, c.texHeight);
                ASSERT_EQ(device.made.size(), 1u);
                EXPECT_EQ(device.made[0].width, c.texWidth);
                EXPECT_EQ(device.made[0].height, c.texHeight);
            }
            EXPECT_FLOAT_EQ(u, 1.0f / static_cast<float>(tw));
            EXPECT_FLOAT_EQ(v, 1.0f / static_cast<float>(th));
            TextureTable_Free(id);
        }
    }
}

// The cut texture holds the image's top-left part, row by row.
TEST_F(TextureSide, ACutTextureHoldsTheTopLeftOfTheImage)
{
    device.maxSide = 16384;
    const int width = 16390, height = 3;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = static_cast<uint32_t>(y << 24 | x);
    int id = TextureTable_CreateFromPixels(width, height, pixels.data());
    ASSERT_GE(id, 0);
    ASSERT_EQ(device.made.size(), 1u);
    const auto& made = device.made[0];
    ASSERT_EQ(made.pixels.size(), 16384u * 3);
    for (int y = 0; y < height; ++y)
        for (int x : {0, 1, 16383}) {
            SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
            EXPECT_EQ(made.pixels[static_cast<size_t>(y) * 16384 + x], static_cast<uint32_t>(y << 24 | x));
        }
    TextureTable_Free(id);
}

}  // namespace
