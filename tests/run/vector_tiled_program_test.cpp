// A vector sprite drawn tiled in a running game, read back from a surface:
// whole frames repeat over the room in step with the drawing position.
#include <gtest/gtest.h>

#include <cstdlib>

#include "run/program_test_util.h"
#include "run/script_lines.h"
#include "test_dirs.h"

using namespace script_lines;

namespace {

class VectorTiled : public ProgramTest {};

// The artwork is 40 x 20 with a 20 x 20 green square at its left
// (frame 0 of the "solid_v6" fixture). Tiled from x = 50 over a 120 x 40
// room, columns start at -30, 10, 50 and 90, so the squares cover x 10..29,
// 50..69 and 90..109 on every row.
TEST_F(VectorTiled, DrawSpriteTiledRepeatsWholeFramesOverTheRoom)
{
    std::string write = "/usr/bin/python3 '" + TestSourceDir() + "/tests/resources/vector/vector_block.py' solid_v6 '" +
                        dir + "/art.qvs'";
    ASSERT_EQ(std::system(write.c_str()), 0);
    std::string body = Call("sprite_add", {"\"art.qvs\"", "1", "0", "0", "0", "0"}) + "    pop.v.v self.spr\n" +
                       Call("surface_create", {"120", "40"}) + "    pop.v.v self.surf\n" +
                       Do("surface_set_target", {"self.surf"}) + Do("draw_clear", {"0"}) +
                       Do("draw_sprite_tiled", {"self.spr", "0", "50", "0"}) + Do("surface_reset_target") +
                       // The square's colour as draw_sprite gives it.
                       Call("surface_create", {"40", "20"}) + "    pop.v.v self.one\n" +
                       Do("surface_set_target", {"self.one"}) + Do("draw_clear", {"0"}) +
                       Do("draw_sprite", {"self.spr", "0", "0", "0"}) + Do("surface_reset_target") +
                       ShowCall("surface_getpixel", {"self.one", "5", "5"});
    for (const char* at : {"5 5", "15 5", "35 5", "55 5", "75 5", "95 5", "115 5", "15 25", "55 35"}) {
        std::string xy = at;
        body += ShowCall("surface_getpixel", {"self.surf", xy.substr(0, xy.find(' ')), xy.substr(xy.find(' ') + 1)});
    }
    WriteGame("header project=VectorTiled version=15 major=2 order=rm_a\ncode RoomCode\n" + body +
              "    exit.i\nend\nroom rm_a width=120 height=40 code=RoomCode\n");
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt") << out;
    const std::string green = out.substr(0, out.find('\n'));
    EXPECT_NE(green, "0");
    EXPECT_EQ(out, green + "\n0\n" + green + "\n0\n" + green + "\n0\n" + green + "\n0\n" + green + "\n" + green + "\n");
}

}  // namespace
