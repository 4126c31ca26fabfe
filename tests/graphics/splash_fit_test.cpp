// Where the start-up picture lies in the window: fitted whole, aspect kept,
// centred; a zero height fills the window.
#include <gtest/gtest.h>

#include "graphics/splash.h"

namespace {

TEST(SplashFit, PictureKeepsItsShapeAndIsCentred)
{
    struct Case {
        const char* name;
        float windowW, windowH, w, h;
        float left, top, right, bottom;
    } cases[] = {
        {"wide_window", 1600, 900, 800, 800, 350, 0, 1250, 900},
        {"tall_window", 400, 800, 200, 100, 0, 300, 400, 500},
        {"same_shape", 640, 480, 320, 240, 0, 0, 640, 480},
        {"no_picture_height", 640, 480, 320, 0, 0, 0, 640, 480},
        {"no_window_height", 640, 0, 320, 240, 0, 0, 640, 0},
    };
    for (const Case& c : cases) {
        float l, t, r, b;
        Splash_Fit(c.windowW, c.windowH, c.w, c.h, &l, &t, &r, &b);
        EXPECT_FLOAT_EQ(l, c.left) << c.name;
        EXPECT_FLOAT_EQ(t, c.top) << c.name;
        EXPECT_FLOAT_EQ(r, c.right) << c.name;
        EXPECT_FLOAT_EQ(b, c.bottom) << c.name;
    }
}

}  // namespace
