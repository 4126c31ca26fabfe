// The largest texture side is the device's own limit, 8192 when it reports
// none; textures of any side up to it are made, larger ones refused.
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
        int id = TextureTable_CreateFromPixels(c.width, c.height, nullptr);
        EXPECT_EQ(id >= 0, c.fits) << c.deviceSide << " " << c.width << "x" << c.height;
        int w = 0, h = 0;
        if (id >= 0) {
            EXPECT_TRUE(TextureTable_Size(id, &w, &h));
            EXPECT_EQ(w * 100000 + h, c.width * 100000 + c.height);
            TextureTable_Free(id);
        }
        EXPECT_EQ(TextureTable_FitSide(100000), most);
        EXPECT_EQ(TextureTable_FitSide(9000), 9000 <= most ? 9000 : most);
    }
}

}  // namespace
