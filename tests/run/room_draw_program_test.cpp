// Rooms drawn by the kinet program on the off-screen video driver: two views
// side by side each show their part of the room in its port of the
// application surface, the GUI layer draws in window pixels over the copy
// of that surface, and a window wider than the surface letterboxes it. The
// game reads pixels back (draw_getpixel, surface_getpixel) and prints them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

#include "kinet_program_util.h"
#include "pkgbuild.h"
#include "source.h"

namespace {

// Assembler lines calling `fn` with whole-number arguments; `show` prints
// the result.
std::string Call(const std::string& fn, std::initializer_list<long> args, bool show = false)
{
    std::ostringstream out;
    std::vector<long> a(args);
    for (size_t i = a.size(); i-- > 0;)
        out << "    push.i " << a[i] << "\n    conv.i.v\n";
    out << "    call.i " << fn << " " << a.size() << "\n";
    if (show)
        out << "    call.i show_debug_message 1\n";
    out << "    popz.v\n";
    return out.str();
}

std::string Code(const std::string& name, const std::string& body) { return "code " + name + "\n" + body + "    exit.i\nend\n"; }

std::string AppSurfacePixel(int x, int y)
{
    return "    push.i " + std::to_string(y) + "\n    conv.i.v\n    push.i " + std::to_string(x) +
           "\n    conv.i.v\n    push.v builtin.application_surface\n    call.i surface_getpixel 3\n"
           "    call.i show_debug_message 1\n    popz.v\n";
}

// Room 320 x 240 in a 160 x 120 window; view 0 shows room x 0..160 in port
// x 0..80, view 1 room x 160..320 in port x 80..160. A green bar in the room
// from (100, 50) to (200, 70) lands in both ports; a red GUI box at window
// (0, 100) to (20, 119). The GUI end event prints pixels.
std::string TwoViewsGame(const std::string& extraCreate, const std::string& header, const std::string& lastFrame = "")
{
    std::string g = "header project=RoomDraw window=160x120 version=15 major=1 " + header + "\noption colour=16711680\n";
    g += Code("D_Create", extraCreate + "    push.i 0\n    pop.v.i self.frames\n");
    g += Code("D_Draw", Call("draw_set_colour", {65280}) + Call("draw_rectangle", {100, 50, 200, 70, 0}));
    g += Code("D_Gui", Call("draw_set_colour", {255}) + Call("draw_rectangle", {0, 100, 20, 119, 0}));
    std::string probe;
    for (auto p : {std::pair<int, int>{60, 60}, {90, 60}, {120, 60}, {60, 10}, {10, 110}, {150, 110}, {90, 110}})
        probe += Call("draw_getpixel", {p.first, p.second}, true);
    probe += AppSurfacePixel(90, 60);
    probe += AppSurfacePixel(10, 110);
    g += Code("D_GuiEnd",
              "    push.v self.frames\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v self.frames\n"
              "    push.v self.frames\n    push.i 30\n    conv.i.v\n    set.v.v eq\n    bf later\n" +
                  lastFrame + probe + Call("game_end", {}) + "later:\n");
    g += "object obj_d\nevent obj_d create 0 D_Create\nevent obj_d draw 0 D_Draw\nevent obj_d draw 64 D_Gui\n"
         "event obj_d draw 75 D_GuiEnd\n"
         "room rm width=320 height=240 speed=60 flags=1 colour=8405024\n"
         "view rm view=0,0,160,120 port=0,0,80,120\nview rm view=160,0,160,120 port=80,0,80,120\n"
         "instance rm obj_d 0 0\n";
    return g;
}

class RoomDrawProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        struct stat st;
        if (stat(KinetProgramPath().c_str(), &st) != 0)
            GTEST_SKIP() << "kinet program not built";
        char pattern[] = "/tmp/kinet_roomdraw_XXXXXX";
        dir = mkdtemp(pattern);
    }
    void TearDown() override
    {
        if (!dir.empty())
            std::system(("rm -rf '" + dir + "'").c_str());
    }
    std::string Run(const std::string& source)
    {
        pkgbuild::PackageBuilder package;
        std::string error;
        EXPECT_TRUE(pkgbuild::Source_Parse(source, package, &error)) << error;
        std::vector<uint8_t> bytes = package.Build();
        std::ofstream(dir + "/game.win", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        std::string cmd = "cd '" + dir + "' && SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 XDG_DATA_HOME='" + dir +
                          "/save' timeout 60 '" + KinetProgramPath() +
                          "' -game game.win -output out.txt >stdout.txt 2>stderr.txt";
        int status = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadWholeFile(dir + "/stderr.txt");
        return ReadWholeFile(dir + "/out.txt");
    }
    std::string dir;
};

// 0xBBGGRR values: green 65280, red 255, the room colour 8405024, blue 16711680.
TEST_F(RoomDrawProgram, TwoViewsAndTheGuiLayer)
{
    std::string out = Run(TwoViewsGame("", ""));
    EXPECT_EQ(out,
              "65280\n"    // bar through view 0 (room x 120 at half scale)
              "65280\n"    // bar through view 1 (room x 180)
              "8405024\n"  // right of the bar in view 1
              "8405024\n"  // above the bar
              "255\n"      // GUI box
              "8405024\n"  // no GUI box there
              "8405024\n"
              "65280\n"    // the application surface holds the views
              "8405024\n"  // but not the GUI layer
    );
}

// A 320 x 120 window shows the 160 x 120 surface letterboxed between bars of
// the window colour (blue, from the game options) 80 pixels wide; GUI coordinates follow the
// surface's rectangle, so the GUI box moves right with it.
TEST_F(RoomDrawProgram, LetterboxedInAWiderWindow)
{
    std::string out = Run(TwoViewsGame(Call("window_set_size", {320, 120}), "flags=0x10"));
    std::istringstream lines(out);
    SCOPED_TRACE(out);
    std::string l[9];
    for (std::string& s : l)
        std::getline(lines, s);
    EXPECT_EQ(l[0], "16711680"); // window (60, 60): left bar
    EXPECT_EQ(l[1], "8405024");  // window (90, 60): surface x 10
    EXPECT_EQ(l[2], "8405024");  // window (120, 60): surface x 40
    EXPECT_EQ(l[4], "16711680"); // window (10, 110): bar
    EXPECT_EQ(l[6], "255");      // window (90, 110): the GUI box at GUI (10, 110)
    EXPECT_EQ(l[7], "65280");    // the surface itself is unchanged
}

// Surface built-ins from a draw event: a surface drawn into and read back,
// saved as a PNG, refused sizes, the application surface kept by
// surface_free, and missing surfaces reported.
TEST_F(RoomDrawProgram, SurfaceBuiltins)
{
    auto call = [](const std::string& fn, std::vector<std::string> args, const char* after) {
        std::string out;
        for (size_t i = args.size(); i-- > 0;)
            out += "    push." + args[i] + "\n" + (args[i][0] == 'i' ? "    conv.i.v\n" : args[i][0] == 's' ? "    conv.s.v\n" : "");
        out += "    call.i " + fn + " " + std::to_string(args.size()) + "\n" + after;
        return out;
    };
    const char* show = "    call.i show_debug_message 1\n    popz.v\n";
    const char* drop = "    popz.v\n";
    std::string body = call("surface_create", {"i 32", "i 16"}, "    pop.v.v self.s\n") +
                       "    push.v self.s\n    call.i show_debug_message 1\n    popz.v\n" +
                       call("surface_set_target", {"v self.s"}, show) + call("draw_clear", {"i 255"}, drop) +
                       call("surface_reset_target", {}, show) +
                       call("surface_getpixel_ext", {"v self.s", "i 5", "i 5"}, show) +
                       call("surface_getpixel", {"v self.s", "i 5", "i 5"}, show) +
                       call("surface_save", {"v self.s", "s \"shot.png\""}, drop) +
                       call("surface_resize", {"v self.s", "i 10", "i 0"}, show) +
                       call("surface_exists", {"v self.s"}, show) +
                       call("surface_free", {"v builtin.application_surface"}, drop) +
                       call("surface_exists", {"v builtin.application_surface"}, show) +
                       call("surface_set_target", {"i 999"}, show) + call("surface_getpixel", {"i 999", "i 0", "i 0"}, show) +
                       call("surface_resize", {"v self.s", "i 0", "i 10"}, show) +
                       call("surface_exists", {"v self.s"}, show) + call("game_end", {}, drop);
    std::string game = "header project=Surfaces window=160x120 version=15 major=1\n" + Code("S_Draw", body) +
                       "object obj_s\nevent obj_s draw 0 S_Draw\nroom rm width=160 height=120 speed=60\n"
                       "instance rm obj_s 0 0\n";
    std::string out = Run(game);
    // The printed numbers, without the lines of the two reports.
    std::istringstream lines(out);
    std::string numbers, line;
    while (std::getline(lines, line))
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
            numbers += line + " ";
    EXPECT_EQ(numbers,
              "1 "           // the application surface took id 0
              "1 1 "         // set and reset target
              "4278190335 "  // opaque red as 0xAABBGGRR
              "255 "
              "0 "           // a height of 0 is refused
              "1 "
              "1 "           // the application surface is not freed by scripts
              "0 "           // no surface 999 to target
              "0 "           // nor to read
              "0 0 ")        // width 0 passes the check, but no texture is made
        << out;
    EXPECT_NE(out.find("Invalid surface dimensions"), std::string::npos);
    EXPECT_NE(out.find("Trying to use non-existing surface."), std::string::npos);
    std::string check = "python3 -c \"import zlib,struct,sys\n"
                        "d=open(sys.argv[1],'rb').read()\n"
                        "w,h=struct.unpack('>II',d[16:24])\n"
                        "print(w,h,d[25])\" '" + dir + "/save/Surfaces/shot.png' > '" + dir + "/png.txt' 2>&1";
    std::system(check.c_str());
    EXPECT_EQ(ReadWholeFile(dir + "/png.txt"), "32 16 6\n");
}


// A surface_set_target without its reset in one frame's draw event: that
// frame reports the unbalanced stack and shows no GUI, but the levels left
// open are closed, so the next frames draw their GUI and show the room again.
TEST_F(RoomDrawProgram, UnbalancedSetTargetSpoilsOnlyItsOwnFrame)
{
    std::string count = "    push.v self.frames\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v self.frames\n";
    auto when = [](int frame, const std::string& label) {
        return "    push.v self.frames\n    push.i " + std::to_string(frame) + "\n    conv.i.v\n    set.v.v eq\n    bf " +
               label + "\n";
    };
    std::string game = "header project=Unbalanced window=64x48 version=15 major=1\n";
    game += Code("U_Create", "    push.i 0\n    pop.v.i self.frames\n" + Call("surface_create", {8, 8}) +
                                 "    push.i 0\n    pop.v.i self.s\n");
    game += Code("U_Step", count);
    game += Code("U_Draw", when(2, "no_set") + "    push.v self.s\n    call.i surface_set_target 1\n    popz.v\n" +
                               "no_set:\n");
    game += Code("U_Gui", "    push.v self.frames\n    call.i show_debug_message 1\n    popz.v\n" + when(5, "go_on") +
                              Call("draw_getpixel", {32, 24}, true) + Call("game_end", {}) + "go_on:\n");
    game += "object obj_u\nevent obj_u create 0 U_Create\nevent obj_u step 0 U_Step\nevent obj_u draw 0 U_Draw\n"
            "event obj_u draw 64 U_Gui\nroom rm width=64 height=48 speed=60 flags=0 colour=4210752\n"
            "instance rm obj_u 0 0\n";
    std::string out = Run(game);
    size_t message = out.find("Unbalanced surface stack. You MUST use surface_reset_target() for each set.");
    ASSERT_NE(message, std::string::npos) << out;
    EXPECT_EQ(out.find("Unbalanced surface stack", message + 1), std::string::npos) << out;
    // Frames 1, 3, 4 and 5 drew their GUI; frame 5 shows the room colour.
    std::istringstream lines(out);
    std::string numbers, line;
    while (std::getline(lines, line))
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
            numbers += line + " ";
    EXPECT_EQ(numbers, "1 3 4 5 4210752 ") << out;
}


// application_get_position answers where the application surface lands in
// the back buffer: the whole window, or the letterbox of a wider window.
TEST_F(RoomDrawProgram, ApplicationPositionFollowsTheLetterbox)
{
    std::string show;
    for (int i = 0; i < 4; ++i)
        show += "    push.i " + std::to_string(i) + "\n    conv.i.v\n    push.v self.a\n    call.i array_get 2\n"
                "    call.i show_debug_message 1\n    popz.v\n";
    auto game = [&](const std::string& create, const std::string& header) {
        std::string g = "header project=Position window=160x120 version=15 major=1 " + header + "\n";
        g += Code("P_Create", create + "    push.i 0\n    pop.v.i self.frames\n");
        g += Code("P_Gui", "    push.v self.frames\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v self.frames\n"
                           "    push.v self.frames\n    push.i 30\n    conv.i.v\n    set.v.v eq\n    bf later\n"
                           "    call.i application_get_position 0\n    pop.v.v self.a\n" +
                               show + Call("game_end", {}) + "later:\n");
        g += "object obj_p\nevent obj_p create 0 P_Create\nevent obj_p draw 64 P_Gui\n"
             "room rm width=160 height=120 speed=60\ninstance rm obj_p 0 0\n";
        return g;
    };
    EXPECT_EQ(Run(game("", "")), "0\n0\n160\n120\n");
    std::remove((dir + "/out.txt").c_str());
    EXPECT_EQ(Run(game(Call("window_set_size", {320, 120}), "flags=0x10")), "80\n0\n160\n120\n");
}


// The cursor sprite is drawn last, over the GUI, at the mouse position (the
// window's top-left corner here), one frame further each drawn frame. The
// room does not clear the window, so each pre-draw event still sees the
// previous frame's cursor.
TEST_F(RoomDrawProgram, CursorSpriteDrawnOverEverythingAndAnimated)
{
    // Two 4 x 4 frames: red, then green.
    std::string png = "/usr/bin/python3 -c \"from PIL import Image\n"
                      "im = Image.new('RGBA', (8, 4), (255, 0, 0, 255))\n"
                      "im.paste((0, 255, 0, 255), (4, 0, 8, 4))\n"
                      "im.save('" + dir + "/cursor.png')\"";
    ASSERT_EQ(std::system(png.c_str()), 0);
    std::string game = "header project=Cursor window=64x48 version=15 major=1\n";
    game += Code("C_Create", "    push.i 0\n    pop.v.i self.frames\n"
                             "    push.i 0\n    conv.i.v\n    push.i 0\n    conv.i.v\n    push.i 0\n    conv.i.v\n"
                             "    push.i 0\n    conv.i.v\n    push.i 2\n    conv.i.v\n    push.s \"cursor.png\"\n"
                             "    conv.s.v\n    call.i sprite_add 6\n    pop.v.v builtin.cursor_sprite\n");
    std::string probe = Call("draw_getpixel", {1, 1}, true) + Call("draw_getpixel", {6, 6}, true);
    game += Code("C_Pre", "    push.v self.frames\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v self.frames\n"
                          "    push.v self.frames\n    push.i 1\n    conv.i.v\n    set.v.v gt\n    bf first\n" +
                              probe + "first:\n"
                              "    push.v self.frames\n    push.i 3\n    conv.i.v\n    set.v.v eq\n    bf later\n" +
                              Call("game_end", {}) + "later:\n");
    // The GUI covers the corner; the cursor still shows over it.
    game += Code("C_Gui", Call("draw_set_colour", {16711680}) + Call("draw_rectangle", {0, 0, 10, 10, 0}));
    game += "object obj_c\nevent obj_c create 0 C_Create\nevent obj_c draw 76 C_Pre\nevent obj_c draw 64 C_Gui\n"
            "room rm width=64 height=48 speed=60 flags=4 colour=4210752\ninstance rm obj_c 0 0\n";
    std::string out = Run(game);
    // 0xBBGGRR: red 255, green 65280, the GUI's blue 16711680.
    EXPECT_EQ(out, "255\n16711680\n65280\n16711680\n") << out;
}


// surface_set_target_ext from a script: a second surface in slot 1 beside
// the one of slot 0 takes the clear, and the reset closes both.
TEST_F(RoomDrawProgram, SecondTargetSlotTakesTheClear)
{
    auto v = [](const std::string& name) { return "    push.v self." + name + "\n"; };
    std::string create = "    push.i 8\n    conv.i.v\n    push.i 8\n    conv.i.v\n    call.i surface_create 2\n";
    std::string body = create + "    pop.v.v self.a\n" + create + "    pop.v.v self.b\n" + v("a") + "    call.i surface_set_target 1\n    popz.v\n" + v("b") +
                       "    push.i 1\n    conv.i.v\n    call.i surface_set_target_ext 2\n"
                       "    call.i show_debug_message 1\n    popz.v\n" +
                       Call("draw_clear", {255}) + Call("surface_reset_target", {}, true) +
                       "    push.i 2\n    conv.i.v\n    push.i 2\n    conv.i.v\n" + v("b") +
                       "    call.i surface_getpixel 3\n    call.i show_debug_message 1\n    popz.v\n" +
                       Call("game_end", {});
    std::string game = "header project=Slots window=64x48 version=15 major=1\n" + Code("T_Draw", body) +
                       "object obj_t\nevent obj_t draw 0 T_Draw\nroom rm width=64 height=48 speed=60\n"
                       "instance rm obj_t 0 0\n";
    EXPECT_EQ(Run(game), "1\n1\n255\n");
}


// The whole window of the last frame, saved by screen_save from the GUI end
// event, against a PIL drawing of what the two views, the GUI box and (in a
// wider window) the letterbox bars should show. Pixel X is covered when its
// centre X + 0.5 lies inside the drawn span: the bar's far edge, room x 201
// through the half-scale port of view 1, is 100.5, so its last column is 99.
// The first mismatching pixels are printed after the count.
TEST_F(RoomDrawProgram, WholeWindowMatchesThePilReference)
{
    std::string save = "    push.s \"frame.png\"\n    conv.s.v\n    call.i screen_save 1\n    popz.v\n";
    struct Case {
        const char* name;
        std::string create, header;
        int width, left;
    } cases[] = {{"plain", "", "", 160, 0}, {"letterboxed", Call("window_set_size", {320, 120}), "flags=0x10", 320, 80}};
    for (const Case& c : cases) {
        std::remove((dir + "/out.txt").c_str());
        Run(TwoViewsGame(c.create, c.header, save));
        std::string script =
            "/usr/bin/python3 -c \"\n"
            "from PIL import Image, ImageDraw, ImageChops\n"
            "got = Image.open('" + dir + "/save/RoomDraw/frame.png').convert('RGB')\n"
            "W, L = " + std::to_string(c.width) + ", " + std::to_string(c.left) + "\n"
            "want = Image.new('RGB', (W, 120), (0, 0, 255))\n"
            "d = ImageDraw.Draw(want)\n"
            "d.rectangle([L, 0, L + 159, 119], fill=(0x20, 0x40, 0x80))\n"
            "d.rectangle([L + 50, 50, L + 99, 70], fill=(0, 255, 0))\n"
            "d.rectangle([L, 100, L + 20, 119], fill=(255, 0, 0))\n"
            "diff = ImageChops.difference(got, want).convert('L')\n"
            "print(got.size, sum(1 for v in diff.getdata() if v > 1))\n" "print([(i % W, i // W, got.getpixel((i % W, i // W))) for i, v in enumerate(diff.getdata()) if v > 1][:4])\n"
            "\" > '" + dir + "/cmp.txt' 2>&1";
        std::system(script.c_str());
        EXPECT_EQ(ReadWholeFile(dir + "/cmp.txt"), "(" + std::to_string(c.width) + ", 120) 0\n[]\n") << c.name;
    }
}

}  // namespace
