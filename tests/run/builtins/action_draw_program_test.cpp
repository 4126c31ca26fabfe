// Drawing actions in a running game on the off-screen video driver: the
// draw event draws into a surface through the actions and reads pixels
// back. The health bar takes its colours from the action's table and the
// game's health; shapes follow the instance while the relative flag is on;
// a drawn variable keeps its "#" characters.
#include <gtest/gtest.h>

#include <string>

#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class ActionDrawProgram : public ProgramTest {
protected:
    // Runs with a window (off-screen); the draw event's lines print values.
    std::string RunDraw(const std::string& draw)
    {
        WriteGame("header project=ActionDraw window=64x64 version=15 major=2 order=rm_a\ncode Draw\n" + draw +
                  Do("game_end") + "    exit.i\nend\nobject obj_d\nevent obj_d draw 0 Draw\n"
                  "room rm_a width=64 height=64\ninstance rm_a obj_d 10 30\n");
        int code = RunWindowed();
        EXPECT_EQ(code, 0) << ReadWholeFile(dir + "/stderr.txt");
        return WithoutErrorReports(out);
    }
};

std::string Pixel(int x, int y)
{
    return "    push.d " + std::to_string(y) + "\n    conv.d.v\n    push.d " + std::to_string(x) +
           "\n    conv.d.v\n    push.v self.s\n    call.i surface_getpixel 3\n" + Show();
}

// 0xBBGGRR: yellow 65535, light grey 12632256, red 255, green 65280.
TEST_F(ActionDrawProgram, HealthBarAndRelativeShapes)
{
    std::string draw = Call("surface_create", {"64", "64"}) + "    pop.v.v self.s\n    push.v self.s\n" +
                       "    call.i surface_set_target 1\n    popz.v\n" + Do("draw_clear", {"0"}) +
                       Do("action_set_health", {"50"}) + Do("action_draw_health", {"0", "0", "40", "9", "3", "0"}) +
                       Do("action_set_health", {"100"}) + Do("action_draw_health", {"0", "12", "40", "21", "0", "0"}) +
                       Do("action_color", {"255"}) + Do("action_set_relative", {"1"}) +
                       Do("action_draw_rectangle", {"0", "0", "5", "5", "0"}) + Do("action_set_relative", {"0"}) +
                       Do("surface_reset_target") +
                       Pixel(5, 5) + Pixel(35, 5) + Pixel(20, 16) + Pixel(12, 32) + Pixel(2, 32);
    EXPECT_EQ(RunDraw(draw), "65535\n12632256\n65280\n255\n0\n");
}

// Back colour 0 draws no background, but the bar keeps its border.
TEST_F(ActionDrawProgram, HealthBarWithoutBackgroundKeepsItsBorder)
{
    std::string draw = Call("surface_create", {"64", "64"}) + "    pop.v.v self.s\n    push.v self.s\n" +
                       "    call.i surface_set_target 1\n    popz.v\n" + Do("draw_clear", {"16777215"}) +
                       Do("action_set_health", {"50"}) + Do("action_draw_health", {"20", "40", "60", "49", "0", "0"}) +
                       Do("surface_reset_target") + Pixel(30, 44) + Pixel(19, 44) + Pixel(30, 39) + Pixel(50, 44);
    // The outline lies just outside the bar's filled pixels.
    EXPECT_EQ(RunDraw(draw), "65535\n0\n0\n16777215\n");
}

// action_draw_variable shows a value's "#" as it is; action_draw_text takes
// it for a line break, so a text of "#" alone draws nothing. Each surface's
// pixels are hashed and compared with those of a surface only cleared.
TEST_F(ActionDrawProgram, DrawVariableShowsHashesAsTheyAre)
{
    auto drawn = [](const std::string& var, const std::string& lines) {
        return Call("surface_create", {"64", "64"}) + "    pop.v.v self.s\n    push.v self.s\n" +
               "    call.i surface_set_target 1\n    popz.v\n" + Do("draw_clear", {"0"}) + Do("action_color", {"16777215"}) +
               lines + Do("surface_reset_target") + Do("buffer_get_surface", {"self.b", "self.s", "0", "0", "0"}) +
               Call("buffer_md5", {"self.b", "0", "16384"}) + "    pop.v.v self." + var + "\n";
    };
    auto same = [](const std::string& a, const std::string& b) {
        return "    push.v self." + a + "\n    push.v self." + b + "\n    set.v.v eq\n    conv.b.v\n" + Show();
    };
    std::string draw = Call("buffer_create", {"16384", "0", "1"}) + "    pop.v.v self.b\n" + drawn("blank", "") +
                       drawn("variable", Do("action_draw_variable", {"\"####\"", "2", "2"})) +
                       drawn("text", Do("action_draw_text", {"\"####\"", "2", "2"})) + same("variable", "blank") +
                       same("text", "blank");
    EXPECT_EQ(RunDraw(draw), "0\n1\n");
}

}  // namespace
