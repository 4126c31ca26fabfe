// The source view of the debug overlay in a whole game: a row shows the
// buffer its source plays from now, so a play queue's row has its current
// buffer and the red mark of the play position in its first box.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "../program_test_util.h"
#include "../script_lines.h"
#include "graphics/images/image_decode.h"

using namespace script_lines;

namespace {

class SourceView : public ProgramTest {};

// The x of a column of the first box of the row at `top` that is red over
// the box's whole height (the play-position mark), -1 when none.
int MarkColumn(const DecodedImage& image, int top)
{
    auto at = [&](int x, int y) { return image.pixels[static_cast<size_t>(y) * image.width + x]; };
    auto boxPixel = [&](int x, int y) { return at(x, y) == 0xFFFFFFFFu || at(x, y) == 0xFFFF0000u; };
    // The box is the first run of 100 white (or red) pixels: no text is that wide.
    int left = -1;
    for (int x = 0; x + 100 <= image.width && left < 0; ++x) {
        int run = 0;
        while (run < 100 && boxPixel(x + run, top + 1))
            ++run;
        if (run == 100)
            left = x;
    }
    if (left < 0)
        return -1;
    int height = 0;
    while (top + height < image.height && at(left + 99, top + height) == 0xFFFFFFFFu)
        ++height;
    for (int x = left; x < left + 100; ++x) {
        int red = 0;
        while (red < height && at(x, top + red) == 0xFFFF0000u)
            ++red;
        if (height > 0 && red == height)
            return x;
    }
    return -1;
}

TEST_F(SourceView, PlayQueueRowShowsItsCurrentBufferAndPlayPosition)
{
    // Three 20,000-byte pieces of one silent buffer, 16-bit mono at 44,100 Hz.
    std::string create = "    push.i 0\n    pop.v.i self.frames\n" + Store("self.b", "buffer_create", {"20000", "0", "1"}) +
                         Store("self.q", "audio_create_play_queue", {"4", "44100", "0"});
    for (int i = 0; i < 3; ++i)
        create += Do("audio_queue_sound", {"self.q", "self.b", "0", "20000"});
    create += Do("audio_play_sound", {"self.q", "1", "0"}) + Do("audio_debug", {"1"});
    std::string step = OnCall(3, Do("screen_save", {"\"view.png\""}) + Do("game_end"));
    WriteGame("header project=SourceView window=640x200 version=15 major=2 order=rm_a\noption flags=4\ncode Create\n" +
              create + "    exit.i\nend\ncode Step\n" + step +
              "    exit.i\nend\nobject obj_v\nevent obj_v create 0 Create\nevent obj_v step 0 Step\n"
              "room rm_a width=640 height=200 speed=60 colour=0\ninstance rm_a obj_v 0 0\n");
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    std::string png = ReadWholeFile(dir + "/save/SourceView/view.png");
    DecodedImage image;
    ASSERT_TRUE(Image_DecodePNG(reinterpret_cast<const uint8_t*>(png.data()), png.size(), &image)) << "no screen saved";
    // Rows start at y 100; three frames into the first 10,000 samples the
    // mark stands a little way into the box.
    EXPECT_GE(MarkColumn(image, 100), 0) << "no play-position mark: the row shows no buffer";
}

}  // namespace
