// Vector sprites loaded by sprite_add from ".qvs" files in a running game:
// masks that do not nest, and fonts made from vector frames.
#include <gtest/gtest.h>

#include <string>

#include "run/program_test_util.h"
#include "run/script_lines.h"
#include "run/vector_art.h"

using namespace script_lines;

namespace {

class VectorSprite : public ProgramTest {
protected:
    // Writes the vector fixture `name` to `dir`/art.qvs.
    void WriteArt(const std::string& name) { WriteVectorArt(name, dir + "/art.qvs"); }

    void RunRoom(const std::string& body)
    {
        WriteGame("header project=VectorSprite version=15 major=2 order=rm_a\ncode RoomCode\n" +
                  Call("sprite_add", {"\"art.qvs\"", "1", "0", "0", "0", "0"}) + "    pop.v.v self.spr\n" + body +
                  "    exit.i\nend\nroom rm_a width=120 height=40 code=RoomCode\n");
        ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt") << out;
    }
};

}  // namespace

// A mask closes once an object lies deeper than its clip depth, even while
// a later mask that reaches further is still open.
TEST_F(VectorSprite, MaskClosesPastItsClipDepthUnderALaterMask)
{
    WriteArt("crossed_masks");
    std::string body = Call("surface_create", {"60", "40"}) + "    pop.v.v self.surf\n" +
                       Do("surface_set_target", {"self.surf"}) + Do("draw_clear", {"0"}) +
                       Do("draw_sprite", {"self.spr", "0", "0", "0"}) + Do("surface_reset_target");
    for (const char* x : {"5", "15", "25", "35"})
        body += ShowCall("surface_getpixel", {"self.surf", x, "5"});
    body += ShowCall("surface_getpixel", {"self.surf", "25", "25"});
    RunRoom(body);
    const std::string green = out.substr(out.find('\n') + 1, out.find('\n', out.find('\n') + 1) - out.find('\n') - 1);
    EXPECT_NE(green, "0");
    EXPECT_EQ(out, "0\n" + green + "\n" + green + "\n0\n0\n");
}

// A proportional font made from a vector sprite measures each glyph by its
// frame's bounds: frame 0 spans x 0..20, frame 1 x 20..40 of a sprite 40
// wide.
TEST_F(VectorSprite, FontGlyphsTakeTheirFrameBounds)
{
    WriteArt("solid_v6");
    RunRoom(Call("font_add_sprite", {"self.spr", "65", "1", "2"}) + "    pop.v.v self.fnt\n" +
            Do("draw_set_font", {"self.fnt"}) + ShowCall("string_width", {"\"A\""}) +
            ShowCall("string_width", {"\"B\""}) + ShowCall("string_width", {"\"AB\""}));
    EXPECT_EQ(out, "22\n22\n44\n");
}
