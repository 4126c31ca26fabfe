// GIF files a running game loads with sprite_add: one whose logical screen
// its data could never fill (235 bytes naming 16384 x 16384) is refused at
// once, while a small image on a larger screen of a size its data can fill
// still loads at the screen's size.
#include <gtest/gtest.h>

#include <fstream>

#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

// A GIF of a 1 x 1 image on a `width` x `height` screen, padded with a
// comment block of `comment` bytes.
std::string Gif(int width, int height, int comment)
{
    std::string g = "GIF89a";
    g += {static_cast<char>(width & 255), static_cast<char>(width >> 8), static_cast<char>(height & 255),
          static_cast<char>(height >> 8), '\x80', 0, 0};
    g += std::string("\x00\x00\x00\xff\xff\xff", 6);
    g += std::string("\x21\xfe", 2) + static_cast<char>(comment) + std::string(static_cast<size_t>(comment), 'c') + '\0';
    g += std::string("\x2c\0\0\0\0\x01\0\x01\0\0", 10);
    g += std::string("\x02\x02\x44\x01\x00\x3b", 6);
    return g;
}

class GifProgram : public ProgramTest {};

TEST_F(GifProgram, ScreensTheDataCannotFillAreRefused)
{
    const std::string huge = Gif(16384, 16384, 196);
    ASSERT_EQ(huge.size(), 235u);
    std::ofstream(dir + "/huge.gif", std::ios::binary) << huge;
    std::ofstream(dir + "/small.gif", std::ios::binary) << Gif(40, 30, 0);
    const std::vector<std::string> flags = {"1", "0", "0", "0", "0"};
    auto add = [&](const char* file) {
        std::vector<std::string> args = {std::string("\"") + file + "\""};
        args.insert(args.end(), flags.begin(), flags.end());
        return Call("sprite_add", args);
    };
    WriteGame("header project=GifGame version=15 major=2 order=rm_a\ncode R_Create\n" + add("huge.gif") + Show() +
              add("small.gif") + "    pop.v.v global.s\n" + ShowCall("sprite_get_width", {"global.s"}) +
              ShowCall("sprite_get_height", {"global.s"}) + "    exit.i\nend\nroom rm_a code=R_Create\n");
    ASSERT_EQ(RunHeadless(), 0) << out;
    EXPECT_EQ(out, "-1\n40\n30\n");
}

}  // namespace
