// View culling of draw_sprite, draw_sprite_ext and draw_sprite_general in a
// running game: each skips the test in 3D mode and under a script
// orthographic projection, draw_sprite and draw_sprite_general also while a
// surface (the application surface too) is the target; otherwise a sprite
// outside the view bounds is not drawn. The bounds are the z = 0 view, so a
// camera moved with d3d_set_projection (which leaves them where they were)
// shows what culling hides.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

enum class Target { Screen, AppSurface, Surface };
enum class View { Perspective3D, MovedCamera, ScriptOrtho };

// One configuration; the three operations draw the same white 16 x 16 sprite
// (origin at its top left) one below the other.
struct CullCase {
    const char* name;
    Target target;
    View view;
    bool drawn[3];  // draw_sprite, draw_sprite_ext, draw_sprite_general
};

void PrintTo(const CullCase& c, std::ostream* os) { *os << c.name; }

const char* const kWhite = "16777215";

// The draw call of operation `op` at (x, y).
std::string DrawOp(int op, int x, int y)
{
    const std::string sx = std::to_string(x), sy = std::to_string(y);
    if (op == 0)
        return Do("draw_sprite", {"self.spr", "0", sx, sy});
    if (op == 1)
        return Do("draw_sprite_ext", {"self.spr", "0", sx, sy, "1", "1", "0", kWhite, "1"});
    return Do("draw_sprite_general",
              {"self.spr", "0", "0", "0", "16", "16", sx, sy, "1", "1", "0", kWhite, kWhite, kWhite, kWhite, "1"});
}

// A 640 x 480 game whose painter draws the case in its draw event (into a
// 64 x 64 surface for Target::Surface) and, in the GUI pass of the second
// frame, shows the pixel under each sprite and ends the game.
std::string CullGame(const CullCase& c)
{
    const bool onSurface = c.target == Target::Surface;
    const int w = onSurface ? 64 : 640, h = onSurface ? 64 : 480;
    std::string create = "    push.i 0\n    pop.v.i self.frames\n" + Call("surface_create", {"16", "16"}) +
                         "    pop.v.v self.src\n" + Do("surface_set_target", {"self.src"}) + Do("draw_clear", {kWhite}) +
                         Do("surface_reset_target") +
                         Call("sprite_create_from_surface", {"self.src", "0", "0", "16", "16", "0", "0", "0", "0"}) +
                         "    pop.v.v self.spr\n" + Call("surface_create", {"64", "64"}) + "    pop.v.v self.surf\n" +
                         Do("application_surface_enable", {c.target == Target::AppSurface ? "1" : "0"});
    if (c.view == View::Perspective3D)
        create += Do("d3d_start");

    // Where the sprites are drawn and the pixel each covers when drawn.
    std::vector<int> x(3), y(3), px(3), py(3);
    std::string draw = onSurface ? Do("surface_set_target", {"self.surf"}) + Do("draw_clear", {"0"}) : "";
    if (c.view == View::Perspective3D) {
        // The eye is one target width in front of z = 0: at depth w the
        // sprite is drawn at half size, half way to the target's centre
        // and upside down.
        draw += Do("d3d_set_depth", {std::to_string(w)});
        for (int op = 0; op < 3; ++op) {
            x[op] = onSurface ? -30 : -100;
            y[op] = (onSurface ? 8 : 100) + 20 * op;
            px[op] = w / 2 + (x[op] + 4 - w / 2) / 2;
            py[op] = h / 2 - (y[op] + 8 - h / 2) / 2;
        }
    } else {
        // Both cameras show world x - 200 at target x.
        if (c.view == View::MovedCamera) {
            const std::string cx = std::to_string(w / 2 - 200), cy = std::to_string(h / 2);
            draw += Do("d3d_set_projection", {cx, cy, "-16000", cx, cy, "0", "0", "1", "0"});
        } else {
            draw += Do("d3d_set_projection_ortho", {"-200", "0", std::to_string(w), std::to_string(h), "0"});
        }
        for (int op = 0; op < 3; ++op) {
            x[op] = -196;
            y[op] = 8 + 20 * op;
            px[op] = 8;
            py[op] = y[op] + 4;
        }
    }
    for (int op = 0; op < 3; ++op)
        draw += DrawOp(op, x[op], y[op]);
    if (onSurface)
        draw += Do("surface_reset_target");

    std::string gui = "    push.v self.frames\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v self.frames\n"
                      "    push.v self.frames\n    push.i 2\n    conv.i.v\n    set.v.v eq\n    bf later\n" +
                      Do("d3d_end");
    for (int op = 0; op < 3; ++op) {
        const std::string sx = std::to_string(px[op]), sy = std::to_string(py[op]);
        gui += onSurface ? ShowCall("surface_getpixel", {"self.surf", sx, sy}) : ShowCall("draw_getpixel", {sx, sy});
    }
    gui += Do("game_end") + "later:\n";

    return "header project=SpriteCull window=640x480 version=15 major=1\ncode Create\n" + create +
           "    exit.i\nend\ncode Draw\n" + draw + "    exit.i\nend\ncode GuiEnd\n" + gui +
           "    exit.i\nend\nobject obj_painter\nevent obj_painter create 0 Create\nevent obj_painter draw 0 Draw\n"
           "event obj_painter draw 75 GuiEnd\nroom rm_start colour=0\ninstance rm_start obj_painter 0 0\n";
}

class SpriteCull : public ProgramTest, public ::testing::WithParamInterface<CullCase> {};

TEST_P(SpriteCull, DrawnUnlessTheViewTestApplies)
{
    const CullCase& c = GetParam();
    WriteGame(CullGame(c));
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    std::string want;
    for (bool drawn : c.drawn)
        want += std::string(drawn ? kWhite : "0") + "\n";
    EXPECT_EQ(out, want) << "draw_sprite, draw_sprite_ext, draw_sprite_general";
}

const CullCase kCullCases[] = {
    // 3D mode never culls: its projection shows depths the view bounds do
    // not describe.
    {"SurfaceIn3D", Target::Surface, View::Perspective3D, {true, true, true}},
    {"ScreenIn3D", Target::Screen, View::Perspective3D, {true, true, true}},
    // A surface target skips the test for draw_sprite and
    // draw_sprite_general only; the application surface is a surface.
    {"SurfaceMovedCamera", Target::Surface, View::MovedCamera, {true, false, true}},
    {"AppSurfaceMovedCamera", Target::AppSurface, View::MovedCamera, {true, false, true}},
    {"ScreenMovedCamera", Target::Screen, View::MovedCamera, {false, false, false}},
    {"ScreenScriptOrtho", Target::Screen, View::ScriptOrtho, {true, true, true}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SpriteCull, ::testing::ValuesIn(kCullCases),
                         [](const ::testing::TestParamInfo<CullCase>& info) { return std::string(info.param.name); });

}  // namespace
