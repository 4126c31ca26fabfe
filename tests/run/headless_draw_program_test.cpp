// Headless runs draw off screen with no window and no display: a game's
// sprite, text and surface reach the back buffer, read-backs see them and
// saved images hold them. Only where no GL context can be made at all does
// the run go on without drawing, and it says so once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run/program_test_util.h"
#include "run/script_lines.h"
#include "test_dirs.h"

namespace {

// A 160 x 120 room with one painter: each frame it draws the sprite loaded
// from sprite.png at (8, 8), a white "H" at (70, 8), and a 40 x 30 surface
// (blue, a yellow rectangle from (10, 5) to (29, 14)) at (100, 70). In the
// GUI pass of the second frame it shows four read-backs of the screen and two
// of the surface, saves both, and ends the game.
std::string PainterGame()
{
    using script_lines::Do;
    using script_lines::ShowCall;
    auto store = [](const std::string& var, const std::string& fn, const std::vector<std::string>& args) {
        return script_lines::Call(fn, args) + "    pop.v.v " + var + "\n";
    };
    std::string s = "header project=HeadlessDraw window=160x120 version=15 major=1\n";
    s += "code Create\n    push.i 0\n    pop.v.i self.frames\n" +
         store("self.spr", "sprite_add", {"\"sprite.png\"", "1", "0", "0", "0", "0"}) +
         store("self.surf", "surface_create", {"40", "30"}) + "    exit.i\nend\n";
    s += "code Draw\n" + Do("draw_sprite", {"self.spr", "0", "8", "8"}) + Do("draw_set_colour", {"16777215"}) +
         Do("draw_text", {"70", "8", "\"H\""}) + Do("surface_set_target", {"self.surf"}) + Do("draw_clear", {"16711680"}) +
         Do("draw_set_colour", {"65535"}) + Do("draw_rectangle", {"10", "5", "29", "14", "0"}) +
         Do("surface_reset_target") + Do("draw_surface", {"self.surf", "100", "70"}) + "    exit.i\nend\n";
    s += "code GuiEnd\n    push.v self.frames\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v self.frames\n"
         "    push.v self.frames\n    push.i 2\n    conv.i.v\n    set.v.v eq\n    bf later\n";
    for (const char* at : {"10 10", "22 18", "102 72", "115 80"}) {
        std::string x = at, y = x.substr(x.find(' ') + 1);
        s += ShowCall("draw_getpixel", {x.substr(0, x.find(' ')), y});
    }
    for (const char* at : {"2 2", "20 10"}) {
        std::string x = at, y = x.substr(x.find(' ') + 1);
        s += ShowCall("surface_getpixel", {"self.surf", x.substr(0, x.find(' ')), y});
    }
    s += Do("screen_save", {"\"screen.png\""}) + Do("surface_save", {"self.surf", "\"surface.png\""}) + Do("game_end") +
         "later:\n    exit.i\nend\n";
    s += "object obj_painter\nevent obj_painter create 0 Create\nevent obj_painter draw 0 Draw\n"
         "event obj_painter draw 75 GuiEnd\nroom rm_start width=160 height=120 colour=0\n"
         "instance rm_start obj_painter 0 0\n";
    return s;
}

// What CI has: no display server and no video driver chosen.
const char* const kNoDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";

class HeadlessDraw : public ProgramTest {
protected:
    std::string Reference(const std::string& args)
    {
        std::string cmd = "/usr/bin/python3 '" + TestSourceDir() + "/tests/run/headless_draw_reference.py' " + args +
                          " >'" + dir + "/reference.txt' 2>&1";
        std::system(cmd.c_str());
        return ReadWholeFile(dir + "/reference.txt");
    }
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped())
            return;
        WriteGame(PainterGame());
        ASSERT_EQ(Reference("sprite '" + dir + "/sprite.png'"), "") << "the sprite file could not be written";
    }
    std::string Errors() { return ReadWholeFile(dir + "/stderr.txt"); }
};

TEST_F(HeadlessDraw, SpriteTextAndSurfaceAreReadBackAndSaved)
{
    ASSERT_EQ(RunHeadless(kNoDisplay), 0) << Errors() << out;
    // red and white sprite quarters, the surface's blue and yellow on screen,
    // then blue and yellow read from the surface itself (0xBBGGRR)
    EXPECT_EQ(out, "255\n16777215\n16711680\n65535\n16711680\n65535\n");
    EXPECT_EQ(Errors(), "");
    EXPECT_EQ(Reference("check '" + dir + "' '" + TestSourceDir() + "'"), "ok\n");
}

// No EGL vendor can be found: the run goes on without a device, reads back
// 0, writes no image, and says why once, on standard error, also when a
// return game starts a second pass.
TEST_F(HeadlessDraw, WithoutAnyGLContextSaysSoOnceAndGoesOnWithoutDrawing)
{
    std::string none = std::string(kNoDisplay) + " __EGL_VENDOR_LIBRARY_DIRS=/nonexistent __EGL_VENDOR_LIBRARY_FILENAMES=";
    std::string cmd = "cd '" + dir + "' && XDG_DATA_HOME='" + dir + "/save' " + none + " timeout 60 '" +
                      KinetProgramPath() + "' -headless -game game.win -exit game.win -output out.txt >stdout.txt 2>stderr.txt";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << Errors();
    out = ReadWholeFile(dir + "/out.txt");
    std::string zeros;
    for (int i = 0; i < 12; ++i)
        zeros += "0\n";
    EXPECT_EQ(out, zeros);
    std::string errors = Errors();
    EXPECT_EQ(errors.rfind("No OpenGL context could be made (", 0), 0u) << errors;
    EXPECT_NE(errors.find("): this run draws nothing.\n"), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

// Buffers read a surface's pixels (4 bytes each, B, G, R, A, rows of the
// surface's width with the row gap left untouched) and write them back: a
// 4 x 2 surface cleared to red is read into a buffer, its second pixel set to
// green through the buffer, and the buffer written back to the surface.
class HeadlessBufferSurface : public ProgramTest {};

TEST_F(HeadlessBufferSurface, BuffersReadAndWriteSurfacePixels)
{
    using script_lines::Do;
    using script_lines::ShowCall;
    auto store = [](const std::string& var, const std::string& fn, const std::vector<std::string>& args) {
        return script_lines::Call(fn, args) + "    pop.v.v " + var + "\n";
    };
    std::string s = "header project=BufferSurface window=64x64 version=15 major=1\n";
    s += "code Create\n" + store("self.surf", "surface_create", {"4", "2"}) +
         store("self.buf", "buffer_create", {"40", "0", "1"}) + Do("buffer_fill", {"self.buf", "0", "1", "7", "40"}) +
         Do("surface_set_target", {"self.surf"}) + Do("draw_clear", {"255"}) + Do("surface_reset_target") +
         // rows of 16 bytes with a 4-byte gap: the second row starts at 20
         Do("buffer_get_surface", {"self.buf", "self.surf", "0", "0", "4"});
    for (const char* at : {"0", "1", "2", "3", "16", "20", "39"})
        s += ShowCall("buffer_peek", {"self.buf", at, "1"});
    s += Do("buffer_poke", {"self.buf", "4", "5", "4278255360"}) +
         Do("buffer_set_surface", {"self.buf", "self.surf", "0", "0", "0"});
    for (const char* at : {"0 0", "1 0", "2 0"}) {
        std::string x = at, y = x.substr(x.find(' ') + 1);
        s += ShowCall("surface_getpixel", {"self.surf", x.substr(0, x.find(' ')), y});
    }
    s += Do("buffer_delete", {"self.buf"}) + Do("surface_free", {"self.surf"}) + Do("game_end") +
         "    exit.i\nend\n";
    s += "object obj_b\nevent obj_b create 0 Create\nroom rm_start width=64 height=64 colour=0\n"
         "instance rm_start obj_b 0 0\n";
    WriteGame(s);
    ASSERT_EQ(RunHeadless(kNoDisplay), 0) << out << ReadWholeFile(dir + "/stderr.txt");
    // red as B, G, R, A; the gap byte keeps the fill; the second row at 20;
    // after the write back: red, green, red (0xBBGGRR)
    EXPECT_EQ(out, "0\n0\n255\n255\n7\n0\n7\n255\n65280\n255\n");
}

// The debug overlay's frame-rate line is drawn over the frame with the
// built-in font: "<n>fps" at (0, 0), then after two tab stops the counts
// from x 64, whose "(" has a white pixel at (65, 4) inside its black
// outline. The game switches the line on at creation, reads the pixel in
// the next frames' step (the last frame is still on the back buffer), and
// switches it off again: the pixel turns back to the room's black.
class HeadlessOverlay : public ProgramTest {};

TEST_F(HeadlessOverlay, FrameRateLineIsDrawnOverTheFrame)
{
    using script_lines::Do;
    using script_lines::ShowCall;
    std::string s = "header project=HeadlessOverlay window=160x120 version=15 major=1\n";
    s += "code Create\n    push.i 0\n    pop.v.i self.frames\n" + Do("show_debug_overlay", {"1"}) + "    exit.i\nend\n";
    s += "code Step\n    push.v self.frames\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v self.frames\n";
    for (int frame : {3, 4}) {
        s += "    push.v self.frames\n    push.i " + std::to_string(frame) + "\n    conv.i.v\n    set.v.v eq\n    bf not" +
             std::to_string(frame) + "\n" + ShowCall("draw_getpixel", {"65", "4"}) + ShowCall("draw_getpixel", {"65", "30"}) +
             (frame == 3 ? Do("show_debug_overlay", {"0"}) : Do("game_end")) + "not" + std::to_string(frame) + ":\n";
    }
    s += "    exit.i\nend\n";
    s += "object obj_o\nevent obj_o create 0 Create\nevent obj_o step 0 Step\nroom rm_start width=160 height=120 colour=0\n"
         "instance rm_start obj_o 0 0\n";
    WriteGame(s);
    ASSERT_EQ(RunHeadless(kNoDisplay), 0) << out << ReadWholeFile(dir + "/stderr.txt");
    // white in the text, black below it; then black everywhere (0xBBGGRR)
    EXPECT_EQ(out, "16777215\n0\n0\n0\n");
}

// Edges and windings as the game sees them, y down: a 16 x 16 surface drawn
// with an edge exactly on a row of pixel centres covers the row below a top
// edge and leaves the row above a bottom edge (rows 0 to 15 at y 0.5, rows 0
// to 14 at y -0.5, as columns do at x 0.5); with culling on, a triangle that
// turns clockwise on screen is drawn and one that turns the other way is not.
class HeadlessEdges : public ProgramTest {};

TEST_F(HeadlessEdges, TopLeftTiesAndWindingsAreTheScreensOwn)
{
    using script_lines::Do;
    using script_lines::ShowCall;
    using script_lines::Store;
    auto triangle = [](const std::vector<std::string>& xy) {
        std::string t = Do("draw_primitive_begin", {"4"});
        for (size_t i = 0; i < xy.size(); i += 2)
            t += Do("draw_vertex", {xy[i], xy[i + 1]});
        return t + Do("draw_primitive_end");
    };
    std::string body = Store("self.a", "surface_create", {"16", "16"}) + Store("self.b", "surface_create", {"64", "64"}) +
                       Do("surface_set_target", {"self.a"}) + Do("draw_clear", {"16777215"}) + Do("surface_reset_target") +
                       Do("surface_set_target", {"self.b"}) + Do("draw_clear", {"0"}) +
                       Do("draw_surface", {"self.a", "0.5", "0.5"}) + Do("draw_surface", {"self.a", "40", "-0.5"}) +
                       Do("draw_set_colour", {"16777215"}) + Do("d3d_set_culling", {"1"}) +
                       triangle({"0", "30", "20", "30", "0", "50"}) + triangle({"30", "30", "30", "50", "50", "30"}) +
                       Do("d3d_set_culling", {"0"}) + Do("surface_reset_target");
    for (const char* at : {"5 0", "5 15", "5 16", "0 5", "15 5", "16 5", "45 14", "45 15", "3 33", "33 33"}) {
        std::string x = at;
        body += ShowCall("surface_getpixel", {"self.b", x.substr(0, x.find(' ')), x.substr(x.find(' ') + 1)});
    }
    WriteGame(script_lines::DrawEventGame("Edges", 1, "", body + Do("game_end"), "", 64, 64));
    ASSERT_EQ(RunHeadless(kNoDisplay), 0) << out << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "16777215\n16777215\n0\n16777215\n16777215\n0\n16777215\n0\n16777215\n0\n");
}

}  // namespace
