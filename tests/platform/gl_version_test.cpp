// Driver versions read from the drawing context's version text.
#include <gtest/gtest.h>

#include "platform/opengl/gl_device.h"

namespace {

TEST(GLVersionText, DriverVersionHalves)
{
    struct Case {
        const char* text;
        // The first number goes in the upper 16 bits of high, the second in its lower 16, and the
        // third in the upper half of low: 4.5.14 gives 4 and 5, then 14. Numbers too large become
        // 0xFFFF.
        uint32_t high, low;
    };
    const Case cases[] = {
        {"4.6.0 NVIDIA 535.54.03", 4u << 16 | 6u, 0},
        {"3.3 (Core Profile) Mesa 23.2.1", 3u << 16 | 3u, 0},
        {"4.5.14 Compatibility", 4u << 16 | 5u, 14u << 16},
        {"OpenGL ES 3.2 Mesa", 3u << 16 | 2u, 0},
        {"99999999.1.2", 0xFFFFu << 16 | 1u, 2u << 16},
        {"", 0, 0},
        {nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting from 7 shows that both outputs are written, even for null text.
        uint32_t high = 7, low = 7;
        GLDevice_ParseVersion(c.text, &high, &low);
        EXPECT_EQ(high, c.high) << (c.text ? c.text : "null");
        EXPECT_EQ(low, c.low) << (c.text ? c.text : "null");
    }
}

}  // namespace
