// The start-up picture in real runs: "splash.png" beside the package is
// shown fitted and centred over black before the game starts, so the first
// room's creation code still reads it from the back buffer; a headless run
// shows none.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "graphics/images/image_write.h"
#include "run/program_test_util.h"
#include "run/script_lines.h"

namespace {

class SplashGame : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped())
            return;
        // A 128 x 64 window: the square red picture spans x 32 .. 96.
        std::string body;
        for (const char* x : {"64", "40", "10", "120"})
            body += script_lines::ShowCall("draw_getpixel", {x, "32"});
        body += script_lines::Do("game_end");
        WriteGame("header project=Splash version=15 major=2 window=128x64 order=rm_a\ncode RoomCode\n" + body +
                  "    exit.i\nend\nroom rm_a code=RoomCode width=128 height=64\n");
        std::vector<uint8_t> red(32 * 32 * 4);
        for (size_t i = 0; i < red.size(); i += 4) {
            red[i] = 255;
            red[i + 3] = 255;
        }
        std::vector<uint8_t> png;
        ASSERT_TRUE(Image_EncodePNG(red.data(), 32, 32, &png));
        std::ofstream(dir + "/splash.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
};

TEST_F(SplashGame, ThePictureIsShownCentredInAWindow)
{
    ASSERT_EQ(RunWindowed(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "255\n255\n0\n0\n");
}

TEST_F(SplashGame, AHeadlessRunShowsNoPicture)
{
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "0\n0\n0\n0\n");
}

}  // namespace
