// A TrueType font whose cache has fewer cells than a frame draws distinct
// characters: cells of glyphs still waiting in the open batch are reused,
// and every glyph must still show itself. The first glyph's quad is the one
// that closes a batch opened by an untextured shape, so the rectangle drawn
// before the text is what used to let its cell be rewritten unseen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

const char* const kWhite = "16777215";
// 32 distinct characters besides H: more than a 64-pixel DejaVu cache holds.
const char* const kOthers = "ABCDEFGIJKLMNOPQRSTUVWXYZabcdefg";

struct GlyphCase {
    const char* name;
    bool rectangleFirst;  // an untextured batch is open when the text starts
    std::string draw;     // draws an "H" at (10, 0), in white, then the rest
};

void PrintTo(const GlyphCase& c, std::ostream* os) { *os << c.name; }

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// A 640 x 480 game: the font is made in the create event, the draw event
// draws the case, and the GUI pass of the first frame shows three pixels
// inside the strokes of the H and ends the game.
std::string GlyphGame(const GlyphCase& c)
{
    std::string create = Call("font_add", {"\"DejaVuSans.ttf\"", "64", "0", "0", "32", "128"}) +
                         "    pop.v.v self.tt\n" + Do("application_surface_enable", {"0"}) +
                         "    push.i 0\n    pop.v.i self.frames\n";
    std::string draw = Do("draw_set_colour", {kWhite});
    if (c.rectangleFirst)
        draw += Do("draw_rectangle", {"600", "400", "610", "410", "0"});
    draw += Do("draw_set_font", {"self.tt"}) + c.draw;
    std::string gui = OnCall(1, ShowCall("draw_getpixel", {"20", "50"}) + ShowCall("draw_getpixel", {"48", "50"}) +
                                    ShowCall("draw_getpixel", {"30", "36"}) + Do("game_end"));
    return DrawEventGame("GlyphCache", 1, create, draw, gui);
}

class GlyphCache : public ProgramTest, public ::testing::WithParamInterface<GlyphCase> {};

TEST_P(GlyphCache, EvictedGlyphStillShowsItself)
{
    const GlyphCase& c = GetParam();
    ASSERT_EQ(std::system(("cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf '" + dir + "/'").c_str()), 0);
    WriteGame(GlyphGame(c));
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, std::string(kWhite) + "\n" + kWhite + "\n" + kWhite + "\n") << "pixels of the H";
}

const std::string kAll = std::string("H") + kOthers;

const GlyphCase kGlyphCases[] = {
    // The H alone, then a line whose glyphs take every cell.
    {"TwoTextsAfterShape", true,
     Do("draw_text", {"10", "0", "\"H\""}) + Do("draw_text", {"0", "100", Quoted(kOthers)})},
    {"TwoTexts", false, Do("draw_text", {"10", "0", "\"H\""}) + Do("draw_text", {"0", "100", Quoted(kOthers)})},
    // One line with more distinct characters than cells.
    {"OneTextAfterShape", true, Do("draw_text", {"10", "0", Quoted(kAll)})},
    {"OneText", false, Do("draw_text", {"10", "0", Quoted(kAll)})},
    // Corner colours: the line is measured (claiming cells) before it draws.
    {"ColourTextAfterShape", true,
     Do("draw_text_colour", {"10", "0", Quoted(kAll), kWhite, kWhite, kWhite, kWhite, "1"})},
    {"TransformedTextAfterShape", true,
     Do("draw_text_transformed", {"10", "0", "\"H\"", "1", "1", "0"}) +
         Do("draw_text_transformed", {"0", "100", Quoted(kOthers), "1", "1", "0"})},
};

INSTANTIATE_TEST_SUITE_P(Cases, GlyphCache, ::testing::ValuesIn(kGlyphCases),
                         [](const ::testing::TestParamInfo<GlyphCase>& info) { return std::string(info.param.name); });

}  // namespace
