// screen_save and screen_save_part while a surface smaller than the window is
// the target: the rectangle is clipped to the target as well as to the
// window, and the file holds what was read at the size read.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/images/image_decode.h"
#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

const char* const kProject = "ScreenSaveTarget";

class ScreenSaveTarget : public ProgramTest {
protected:
    // The saved image (pixels as 0xAARRGGBB words);
    // false when the file is missing or unreadable.
    bool Saved(const std::string& file, DecodedImage* image)
    {
        const std::string bytes = ReadWholeFile(dir + "/save/" + kProject + "/" + file);
        return !bytes.empty() && Image_DecodePNG(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image);
    }
    // A game in a `width` x `height` window whose draw event runs `draw`
    // (then ends the game) after the create event ran `create`.
    void RunGame(int width, int height, const std::string& create, const std::string& draw)
    {
        std::string game = DrawEventGame(kProject, 1, create, draw + Do("game_end"), "", width, height);
        WriteGame(game);
        ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt") << out;
    }
};

// A 100 x 100 surface (red, its bottom right quarter green) as the target in
// a 320 x 240 window: the whole screen is the whole surface, a part reaching
// past its corner is the part inside it, and a part wholly outside it (but
// inside the window) writes nothing.
TEST_F(ScreenSaveTarget, ReadIsClippedToTheTargetSurface)
{
    const std::string draw = Do("surface_set_target", {"self.surf"}) + Do("draw_clear", {"255"}) +
                             Do("draw_set_colour", {"65280"}) + Do("draw_rectangle", {"50", "50", "100", "100", "0"}) +
                             Do("screen_save", {"\"whole.png\""}) +
                             Do("screen_save_part", {"\"part.png\"", "50", "50", "100", "100"}) +
                             Do("screen_save_part", {"\"outside.png\"", "150", "120", "40", "40"}) +
                             Do("surface_reset_target");
    RunGame(320, 240, Store("self.surf", "surface_create", {"100", "100"}), draw);
    struct Case {
        const char* file;
        int width, height;
        uint32_t topLeft, bottomRight;
    } cases[] = {{"whole.png", 100, 100, 0xFFFF0000u, 0xFF00FF00u}, {"part.png", 50, 50, 0xFF00FF00u, 0xFF00FF00u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        DecodedImage image;
        ASSERT_TRUE(Saved(c.file, &image));
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        ASSERT_EQ(image.pixels.size(), static_cast<size_t>(c.width) * c.height);
        EXPECT_EQ(image.pixels.front(), c.topLeft);
        EXPECT_EQ(image.pixels.back(), c.bottomRight);
    }
    DecodedImage none;
    EXPECT_FALSE(Saved("outside.png", &none));
}

// The application surface resized to 320 x 240 in a 640 x 480 window is what
// the draw event draws into: screen_save there writes 320 x 240.
TEST_F(ScreenSaveTarget, ApplicationSurfaceSmallerThanTheWindow)
{
    const std::string create = "    push.d 240\n    conv.d.v\n    push.d 320\n    conv.d.v\n"
                               "    push.v builtin.application_surface\n    call.i surface_resize 3\n    popz.v\n";
    const std::string draw = Do("draw_set_colour", {"65280"}) + Do("draw_rectangle", {"0", "0", "10", "10", "0"}) +
                             Do("screen_save", {"\"app.png\""});
    RunGame(640, 480, create, draw);
    DecodedImage image;
    ASSERT_TRUE(Saved("app.png", &image));
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(image.height, 240);
    ASSERT_EQ(image.pixels.size(), 320u * 240u);
    EXPECT_EQ(image.pixels.front(), 0xFF00FF00u);
    EXPECT_EQ(image.pixels.back(), 0xFF000000u);
}

}  // namespace
