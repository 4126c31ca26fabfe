// The kpkg program on sources a game author writes: calls of unknown names
// and other faults stop it with the line, calls with another argument count
// than a built-in reads are warned about, and what it writes runs in the
// kinet program.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/images/image_write.h"
#include "run/kinet_program_util.h"
#include "run/script_lines.h"
#include "test_dirs.h"

namespace {

struct BuildResult {
    int code = -1;
    std::string err;
    std::string out;
};

struct RefusalCase {
    const char* what;
    std::string source;
    std::string message;  // the whole line on standard error
};

class KpkgProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = TestScratchPath("kpkg");
        std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    // Runs kpkg with `arguments` in the scratch folder.
    BuildResult Kpkg(const std::string& arguments)
    {
        std::string cmd = "cd '" + dir + "' && '" + TestBinaryDir() + "/tools/pkgbuild/kpkg' " + arguments +
                          " >out.txt 2>err.txt";
        int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadWholeFile(dir + "/err.txt"),
                ReadWholeFile(dir + "/out.txt")};
    }

    // Writes the source and runs kpkg on it; game.win is the output.
    BuildResult Build(const std::string& source)
    {
        std::ofstream(dir + "/game.kpkg") << source;
        std::remove((dir + "/game.win").c_str());
        return Kpkg("game.kpkg -o game.win");
    }

    // Runs game.win headless; the game's output.
    std::string Play()
    {
        std::string cmd = "cd '" + dir + "' && XDG_DATA_HOME='" + dir + "/save' timeout 60 '" + KinetProgramPath() +
                          "' -headless -game game.win -output out.txt >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return ReadWholeFile(dir + "/out.txt");
    }

    bool Written() { return std::ifstream(dir + "/game.win").good(); }

    // Each case's source is refused with its message alone, and no package is written.
    template <typename Cases>
    void ExpectRefused(const Cases& cases)
    {
        for (const RefusalCase& c : cases) {
            SCOPED_TRACE(c.what);
            BuildResult r = Build(c.source);
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(r.err, c.message + "\n");
            EXPECT_FALSE(Written());
        }
    }

    std::string dir;
};

// A room whose creation code is `body` (lines 3 on), then `tail`.
std::string Game(const std::string& body, const std::string& tail = "")
{
    return "header project=Check display=\"Check\" window=64x64 speed=30\n"
           "code cvl_Room_rm_main_Create\n" +
           body + "    exit.i\nend\n" + tail + "room rm_main code=cvl_Room_rm_main_Create\n";
}

TEST_F(KpkgProgram, AnUnknownFunctionStopsWithItsLineAndWritesNothing)
{
    BuildResult r = Build(Game("    push.i 37\n"
                       "    conv.i.v\n"
                       "    call.i keybord_check 1\n"
                       "    popz.v\n"));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("kpkg: game.kpkg: line 5: unknown function keybord_check (in cvl_Room_rm_main_Create)"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(Written());
}

struct CountCase {
    const char* what;
    std::string body;
    std::string tail;
    std::string warning;  // empty: no line on standard error
};

TEST_F(KpkgProgram, ArgumentCountsAreCheckedAgainstBuiltinsOnly)
{
    const std::string text = "    push.s \"t\"\n    conv.s.v\n";
    const std::string zero = "    push.i 0\n    conv.i.v\n";
    const std::string script = "code cvl_Script_scr_any\n    exit.i\nend\nscript scr_any cvl_Script_scr_any\n";
    const CountCase cases[] = {
        {"one too few", text + zero + "    call.i draw_text 2\n    popz.v\n", "",
         "kpkg: game.kpkg: line 7: warning: draw_text takes 3 arguments; this call passes 2"},
        {"one too many", zero + zero + "    call.i show_debug_message 2\n    popz.v\n", "",
         "kpkg: game.kpkg: line 7: warning: show_debug_message takes 1 argument; this call passes 2"},
        {"as many as the built-in reads", text + "    call.i show_debug_message 1\n    popz.v\n", "", ""},
        {"a built-in of any count", zero + zero + zero + "    call.i max 3\n    popz.v\n", "", ""},
        {"a script of the package, defined further down", zero + zero + "    call.i scr_any 2\n    popz.v\n", script,
         ""},
        // The table keeps 2 for skeleton_skin_set, which reads the skin's name only.
        {"a built-in that reads fewer than its table's count", text + "    call.i skeleton_skin_set 1\n    popz.v\n",
         "", ""},
        {"the same built-in given its table's count", text + zero + "    call.i skeleton_skin_set 2\n    popz.v\n", "",
         "kpkg: game.kpkg: line 7: warning: skeleton_skin_set takes 1 argument; this call passes 2"},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.what);
        BuildResult r = Build(Game(c.body, c.tail));
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(Written());
        if (c.warning.empty())
            EXPECT_EQ(r.err, "");
        else
            EXPECT_EQ(r.err, c.warning + "\n");
    }
}

// The compiler's helpers of JavaScript mode take what their construct needs:
// an array or object literal of any size, a constructor call with its
// arguments. None of them is warned about, and the game runs.
TEST_F(KpkgProgram, JavaScriptModeHelpersAreNotCountChecked)
{
    const std::string source = "header project=Check display=\"Check\" window=64x64 speed=30 js=1\n"
                               "code cvl_F entry=4\n    exit.i\n    exit.i\nend\n"
                               "script F cvl_F\n"
                               "code cvl_Room_rm_main_Create\n"
                               // [1, 2].length
                               "    push.i 2\n    conv.i.v\n    push.i 1\n    conv.i.v\n"
                               "    call.i @@NewArray@@ 2\n    push.v member.length\n"
                               "    call.i show_debug_message 1\n    popz.v\n"
                               // new F(), new F(3)
                               "    push.i 100000\n    conv.i.v\n    call.i @@script_ref@@ 1\n    pop.v.v global.F\n"
                               "    push.v global.F\n    call.i @@new@@ 1\n    popz.v\n"
                               "    push.i 3\n    conv.i.v\n    push.v global.F\n    call.i @@new@@ 2\n    popz.v\n"
                               // {k: 7}.k
                               "    push.i 7\n    conv.i.v\n    push.s \"k\"\n    conv.s.v\n"
                               "    call.i @@NewObject@@ 2\n    push.v member.k\n"
                               "    call.i show_debug_message 1\n    popz.v\n"
                               // an accessor pair with neither getter nor setter
                               "    push.i 0\n    conv.i.v\n    push.i 0\n    conv.i.v\n"
                               "    call.i @@NewProperty@@ 2\n    popz.v\n"
                               "    exit.i\nend\n"
                               "room rm_main code=cvl_Room_rm_main_Create\n";
    BuildResult r = Build(source);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Play(), "2\n7\n");
}

// Every refusal names the line at fault, also for names resolved once the
// whole source is read, and a name declared twice is refused.
TEST_F(KpkgProgram, RefusalsNameTheirLine)
{
    const std::string head = "header project=Check display=\"Check\" window=64x64 speed=30\n"
                             "code c1\n    exit.i\nend\n";
    const RefusalCase cases[] = {
        {"a room's unknown creation code", head + "room rm code=c9\n",
         "kpkg: game.kpkg: line 5: room 'rm' names unknown code 'c9'"},
        {"an object declared twice", head + "object obj_a\nobject obj_b\nobject obj_a depth=3\nroom rm code=c1\n",
         "kpkg: game.kpkg: line 7: object 'obj_a' is defined twice"},
        {"an instance's unknown creation code", head + "object o\nroom rm code=c1\ninstance rm o 0 0 code=c9\n",
         "kpkg: game.kpkg: line 7: instance in room 'rm' names unknown code 'c9'"},
        {"a script's unknown code", head + "script scr c9\nroom rm code=c1\n",
         "kpkg: game.kpkg: line 5: script 'scr' names unknown code 'c9'"},
        {"an unknown parent", head + "object o parent=p\nroom rm code=c1\n",
         "kpkg: game.kpkg: line 5: object 'o' names unknown parent 'p'"},
        {"a view following an unknown object", head + "room rm code=c1\nview rm object=o\n",
         "kpkg: game.kpkg: line 6: view names unknown object 'o'"},
        {"an unknown room in the room order", "# order\n" + head + "header order=rm,rm_x\nroom rm code=c1\n",
         "kpkg: game.kpkg: line 6: room order names unknown room 'rm_x'"},
        // The program would refuse the whole package at load without a place.
        {"a misspelled built-in variable stored",
         head + "code c2\n    push.i 1\n    conv.i.v\n    pop.v.v builtin.spriteindex\n    exit.i\nend\nroom rm code=c2\n",
         "kpkg: game.kpkg: line 8: unknown built-in variable spriteindex (in c2): the program has no built-in "
         "variable of that name"},
        {"a misspelled built-in variable read",
         head + "code c2\n    push.v builtin.roomwidth\n    popz.v\n    exit.i\nend\nroom rm code=c2\n",
         "kpkg: game.kpkg: line 6: unknown built-in variable roomwidth (in c2): the program has no built-in "
         "variable of that name"},
        // A game-wide built-in (a script's argument, the room) is no
        // instance's: the instance's own variable of that name is never set.
        {"a script argument read as the instance's",
         head + "code c2\n    push.v self.argument0\n    popz.v\n    exit.i\nend\nroom rm code=c2\n",
         "kpkg: game.kpkg: line 6: argument0 (in c2) is a game-wide built-in variable, not an instance's: write "
         "builtin.argument0"},
        {"the room stored as another instance's",
         head + "code c2\n    push.i 1\n    conv.i.v\n    pop.v.v other.room\n    exit.i\nend\nroom rm code=c2\n",
         "kpkg: game.kpkg: line 8: room (in c2) is a game-wide built-in variable, not an instance's: write "
         "builtin.room"},
        // The word keeps 32 bits: another number would run, without a word.
        {"a push.i literal past 32 bits",
         head + "code c2\n    push.i 123456789012\n    popz.i\n    exit.i\nend\nroom rm code=c2\n",
         "kpkg: game.kpkg: line 6: push.i 123456789012 does not fit in 32 bits: write push.l 123456789012 for a "
         "64-bit integer or push.d 123456789012 for a real"},
        // A second resource of a name would be silently lost or added.
        {"a script declared twice", head + "script scr c1\nscript scr c1\nroom rm code=c1\n",
         "kpkg: game.kpkg: line 6: script 'scr' is defined twice"},
        {"a room declared twice", head + "room rm code=c1\nroom rm code=c1\n",
         "kpkg: game.kpkg: line 6: room 'rm' is defined twice"},
        {"a path declared twice", head + "path p 0 0 100 10 0 100\npath p 5 5 100\nroom rm code=c1\n",
         "kpkg: game.kpkg: line 6: path 'p' is defined twice"},
        {"a timeline declared twice", head + "timeline t\nmoment t 1 c1\ntimeline t\nroom rm code=c1\n",
         "kpkg: game.kpkg: line 7: timeline 't' is defined twice"},
        {"a background declared twice", head + "background bg\nbackground bg tile=8\nroom rm code=c1\n",
         "kpkg: game.kpkg: line 6: background 'bg' is defined twice"},
        {"a shader declared twice", head + "shader sh\nv\n---\nf\nend\nshader sh\nv\n---\nf\nend\nroom rm code=c1\n",
         "kpkg: game.kpkg: line 10: shader 'sh' is defined twice"},
        // An option the builder does not know would be dropped unseen.
        {"a background option the builder lacks", head + "background bg tile=8 img=tiles.png\nroom rm code=c1\n",
         "kpkg: game.kpkg: line 5: background has no option 'img'"},
        {"an object option the builder lacks", head + "object o sprit=0\nroom rm code=c1\n",
         "kpkg: game.kpkg: line 5: object has no option 'sprit'"},
        {"a missing background image", head + "background bg tile=8 image=none.png\nroom rm code=c1\n",
         "kpkg: game.kpkg: line 5: cannot read background image 'none.png'"},
        {"a background image that is no PNG", head + "background bg image=game.kpkg\nroom rm code=c1\n",
         "kpkg: game.kpkg: line 5: background image 'game.kpkg' is no readable PNG image"},
    };
    ExpectRefused(cases);
}

// A tile set's image named on its background line is packed into the game:
// a tilemap over it draws each cell's tile, cells numbered in reading order
// from 0 (which draws nothing). The image is 32 x 16 with tiles of 8: black,
// red, green and blue across the top row, yellow below.
TEST_F(KpkgProgram, ATileSetDrawsItsImageInATilemap)
{
    using namespace script_lines;
    const uint32_t top[4] = {0xFF000000u, 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
    std::vector<uint32_t> rgba(32 * 16);
    for (int i = 0; i < 32 * 16; ++i)
        rgba[i] = i / 32 < 8 ? top[i % 32 / 8] : 0xFF00FFFFu;
    std::vector<uint8_t> png;
    ASSERT_TRUE(Image_EncodePNG(rgba.data(), 32, 16, &png));
    std::ofstream(dir + "/tiles.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                              static_cast<std::streamsize>(png.size()));
    std::string create = "    push.i 0\n    pop.v.i self.frames\n" + Store("self.new_layer", "layer_create", {"0"}) +
                         Store("self.map", "layer_tilemap_create", {"self.new_layer", "0", "0", "0", "4", "2"});
    for (const char* cell : {"1 0 0", "2 1 0", "3 2 0", "5 1 1"}) {
        std::string c = cell;
        create += Do("tilemap_set", {"self.map", c.substr(0, 1), c.substr(2, 1), c.substr(4, 1)});
    }
    std::string shown;
    for (const char* at : {"4 4", "12 4", "20 4", "28 4", "12 12", "4 12"}) {
        std::string xy = at;
        shown += ShowCall("draw_getpixel", {xy.substr(0, xy.find(' ')), xy.substr(xy.find(' ') + 1)});
    }
    std::string source = DrawEventGame("Tiles", 2, create, "",
                                       OnCall(2, shown + Do("game_end")), 64, 32);
    source.insert(source.find('\n') + 1, "background ts tile=8 image=tiles.png\n");
    BuildResult r = Build(source);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Play(), "255\n65280\n16711680\n0\n65535\n0\n");
}

// A room's backgrounds in a package of the default major version, which
// draws its rooms by layers, look as a major-1 package draws them (the
// values below are what it shows). The image is 8 x 8, red on its left
// half and blue on its right, in a black 64 x 64 room; where a case says so
// the room's instance draws a white square over (0, 0) to (32, 32). Pixels
// (2, 2), (6, 2), (10, 2), (2, 10), (12, 13) and (40, 3).
TEST_F(KpkgProgram, RoomBackgroundsDrawInALayerRoom)
{
    using namespace script_lines;
    struct Case {
        const char* what;
        std::string lines;
        bool square;
        const char* painter;  ///< the instance's object options
        const char* want;
    };
    const std::string room = "roombackground rm_start bg ";
    const Case cases[] = {
        {"at its own place", room, false, "", "255 16711680 0 0 0 0"},
        {"tiled across", room + "htiled=1", false, "", "255 16711680 255 0 0 255"},
        {"tiled down from x, y", room + "vtiled=1 x=1 y=5", false, "", "255 16711680 0 255 0 0"},
        {"tiled both ways from x, y", room + "htiled=1 vtiled=1 x=3 y=5", false, "",
         "16711680 255 16711680 16711680 255 16711680"},
        {"hidden", room + "htiled=1 vtiled=1 visible=0", false, "", "0 0 0 0 0 0"},
        {"stretched to the room", room + "stretch=1", false, "", "255 255 255 255 255 16711680"},
        {"behind the instance", room + "x=8 y=8", true, "", "16777215 16777215 16777215 16777215 16777215 0"},
        {"behind an instance deeper than the background depth", room + "htiled=1 vtiled=1", true, " depth=20000",
         "16777215 16777215 16777215 16777215 16777215 255"},
        {"in front as a foreground", room + "x=8 y=8 foreground=1", true, " depth=-20000",
         "16777215 16777215 16777215 16777215 16711680 0"},
        {"a later slot over an earlier one", room + "htiled=1 vtiled=1\n" + room + "x=4 y=1", false, "",
         "255 255 16711680 255 16711680 255"},
        // The view shows 32 x 32 of the room on the whole 64 x 64 screen.
        {"through a view", room + "htiled=1 vtiled=1 x=2\nview rm_start view=0,0,32,32 port=0,0,64,64", false, "",
         "16711680 255 255 16711680 16711680 255"},
    };
    std::vector<uint32_t> rgba(8 * 8);
    for (int i = 0; i < 8 * 8; ++i)
        rgba[i] = i % 8 < 4 ? 0xFF0000FFu : 0xFFFF0000u;
    std::vector<uint8_t> png;
    ASSERT_TRUE(Image_EncodePNG(rgba.data(), 8, 8, &png));
    std::ofstream(dir + "/tiles.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                              static_cast<std::streamsize>(png.size()));
    std::string shown;
    for (const char* at : {"2 2", "6 2", "10 2", "2 10", "12 13", "40 3"}) {
        std::string xy = at;
        shown += ShowCall("draw_getpixel", {xy.substr(0, xy.find(' ')), xy.substr(xy.find(' ') + 1)});
    }
    const std::string square = Do("draw_set_colour", {"16777215"}) + Do("draw_rectangle", {"0", "0", "32", "32", "0"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string source = DrawEventGame("Backs", 2, "    push.i 0\n    pop.v.i self.frames\n", c.square ? square : "",
                                           OnCall(2, shown + Do("game_end")), 64, 64) +
                             "background bg image=tiles.png\n" + c.lines + "\n";
        source.replace(source.find("object obj_painter"), 18, "object obj_painter" + std::string(c.painter));
        if (c.lines.find("view ") != std::string::npos)
            source.replace(source.find(" colour=0"), 9, " colour=0 flags=1");
        BuildResult r = Build(source);
        ASSERT_EQ(r.code, 0) << r.err;
        std::string want = c.want;
        for (char& ch : want)
            ch = ch == ' ' ? '\n' : ch;
        std::remove((dir + "/out.txt").c_str());
        EXPECT_EQ(Play(), want + "\n");
    }
    // Sprites of a raw chunk would stand beside the ones the backgrounds need.
    BuildResult raw = Build(DrawEventGame("Backs", 2, "", "", "", 64, 64) + "background bg image=tiles.png\n" + room +
                            "\nchunk SPRT 00000000\n");
    EXPECT_EQ(raw.code, 1);
    EXPECT_NE(raw.err.find("a raw SPRT chunk cannot join the sprites that show room backgrounds"), std::string::npos)
        << raw.err;
}

// Lines that add to a room or a timeline may come before the lines that
// declare it, as an event may come before its object: an instance (with
// its object and creation code further down), a view, a room background and
// a timeline's moment all take effect. A room or timeline declared nowhere
// still stops the build with the line that named it.
TEST_F(KpkgProgram, RoomAndTimelineNamesMayBeUsedBeforeTheirLines)
{
    using namespace script_lines;
    const std::string head = "header project=Check display=\"Check\" window=64x64 speed=30\n";
    const std::string source =
        head +
        "instance rm_main obj_a 0 0 code=cvl_Instance_a\n"
        "view rm_main view=0,0,48,40\n"
        "roombackground rm_main bg x=7 y=9\n"
        "moment tl 1 cvl_Moment\n"
        "code cvl_Instance_a\n" +
        ShowVar("builtin.view_wview") + ShowVar("builtin.background_x") + ShowVar("builtin.background_y") +
        ShowCall("timeline_size", {"0"}) + "    push.i 0\n    pop.v.i builtin.timeline_index\n" +
        "    push.i 1\n    pop.v.i builtin.timeline_running\n    exit.i\nend\n"
        "code cvl_Moment\n" +
        ShowCall("timeline_name", {"0"}) + Do("game_end") + "    exit.i\nend\n"
        "timeline tl\nbackground bg\nobject obj_a\nroom rm_main\n";
    BuildResult r = Build(source);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Play(), "48\n7\n9\n1\ntl\n");

    const RefusalCase nowhere[] = {
        {"an instance in a room declared nowhere", head + "instance rm_x obj_a 0 0\nobject obj_a\nroom rm_main\n",
         "kpkg: game.kpkg: line 2: instance names unknown room 'rm_x'"},
        {"a view of a room declared nowhere", head + "view rm_x\nroom rm_main\n",
         "kpkg: game.kpkg: line 2: view names unknown room 'rm_x'"},
        {"a background of a room declared nowhere", head + "roombackground rm_x bg\nbackground bg\nroom rm_main\n",
         "kpkg: game.kpkg: line 2: roombackground names unknown room 'rm_x'"},
        {"a moment of a timeline declared nowhere", head + "moment tl_x 1 c1\ncode c1\n    exit.i\nend\nroom rm_main\n",
         "kpkg: game.kpkg: line 2: unknown timeline 'tl_x'"},
        {"an instance of an object declared nowhere", head + "instance rm_main obj_x 0 0\nroom rm_main\n",
         "kpkg: game.kpkg: line 2: instance names unknown object 'obj_x'"},
    };
    ExpectRefused(nowhere);
}

// --help answers with the usage on standard output; a command line kpkg does
// not take gets the same usage on standard error, as a fault.
TEST_F(KpkgProgram, HelpIsAnAnswerAndAWrongCommandLineAFault)
{
    const std::string usage = "usage: kpkg SOURCE -o OUTPUT\n       kpkg --seeds FOLDER [OGG]\n";
    BuildResult help = Kpkg("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out, usage);
    EXPECT_EQ(help.err, "");
    for (const char* wrong : {"", "game.kpkg", "game.kpkg --output game.win", "--help game.kpkg"}) {
        SCOPED_TRACE(wrong);
        BuildResult r = Kpkg(wrong);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, usage);
    }
}

// A collision event named by the other object's name is that object's
// collision: event_perform(ev_collision, 1) runs it.
TEST_F(KpkgProgram, ACollisionNamesItsOtherObject)
{
    std::string body = "    push.i 1\n    conv.i.v\n    push.i 4\n    conv.i.v\n"
                       "    call.i event_perform 2\n    popz.v\n";
    std::string tail = "code cvl_Object_obj_a_Collision_obj_b\n"
                       "    push.s \"a met b\"\n    conv.s.v\n    call.i show_debug_message 1\n    popz.v\n    exit.i\n"
                       "end\n"
                       "object obj_a\nobject obj_b\n"
                       "event obj_a collision obj_b cvl_Object_obj_a_Collision_obj_b\n";
    std::string source = "header project=Check display=\"Check\" window=64x64 speed=30\n" + tail +
                         "code cvl_Instance_a\n" + body + "    exit.i\nend\n"
                         "code cvl_Room_rm_main_Create\n    exit.i\nend\n"
                         "room rm_main code=cvl_Room_rm_main_Create\n"
                         "instance rm_main obj_a 0 0 code=cvl_Instance_a\n";
    BuildResult r = Build(source);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Play(), "a met b\n");

    BuildResult unknown = Build(source + "event obj_a collision obj_c cvl_Object_obj_a_Collision_obj_b\n");
    EXPECT_EQ(unknown.code, 1);
    EXPECT_NE(unknown.err.find("collision event names unknown object 'obj_c'"), std::string::npos) << unknown.err;
}

// An instance's built-in variables are reached through every instance
// scope: in a with block over obj_b run by obj_a, other.x and other.id are
// obj_a's and a store to other.y moves obj_a; an object index in the
// operand or taken from the stack reads obj_b's.
TEST_F(KpkgProgram, BuiltinVariablesOfAnotherInstance)
{
    using namespace script_lines;
    const std::string step = "    push.i 1\n    pushenv done\nbody:\n" + ShowVar("other.x") + ShowVar("self.x") +
                             ShowVar("other.id") + "    push.i 99\n    conv.i.v\n    pop.v.v other.y\n"
                             "done:\n    popenv body\n" + ShowVar("builtin.y") + "    push.i 1\n" + ShowVar("stack.x") +
                             ShowVar("1.id") + Do("game_end");
    BuildResult r = Build("header project=Check display=\"Check\" window=64x64 speed=30\n"
                          "code AStep\n" + step + "    exit.i\nend\n"
                          "object obj_a\nobject obj_b\nevent obj_a step 0 AStep\n"
                          "room rm\ninstance rm obj_a 10 20 id=100100\ninstance rm obj_b 30 40 id=100200\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Play(), "10\n30\n100100\n99\n30\n100200\n");
}

// Runs game.win headless and gives what the run wrote to the -output file
// and to standard error, after its exit code.
struct RunResult {
    int code = -1;
    std::string output;
};

RunResult RunGame(const std::string& dir)
{
    std::string cmd = "cd '" + dir + "' && XDG_DATA_HOME='" + dir + "/save' timeout 60 '" + KinetProgramPath() +
                      "' -headless -game game.win -output out.txt >/dev/null 2>err.txt";
    int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadWholeFile(dir + "/out.txt")};
}

// kpkg writes the debug-symbol file beside the package: an error report
// names the source line of the failing instruction and shows it (without
// its indentation), and each calling frame likewise. Multi-byte characters
// on earlier lines do not shift the line or the text shown.
TEST_F(KpkgProgram, ScriptErrorsNameTheirSourceLineAndShowIt)
{
    const std::string source = "header project=Check display=\"Check\" window=64x64 speed=30\n"  // 1
                               "code cvl_scr_bad\n"                                                // 2
                               "    push.s \"d\u00e9j\u00e0 vu \u2713\u2713\u2713\u2713\u2713\u2713\u2713\u2713\u2713\u2713\"\n"  // 3
                               "    conv.s.v\n"                                                    // 4
                               "    call.i show_debug_message 1\n"                                 // 5
                               "    popz.v\n"                                                      // 6
                               "\t push.v global.score\n"                                          // 7
                               "    popz.v\n"                                                      // 8
                               "    exit.i\n"                                                      // 9
                               "end\n"                                                             // 10
                               "script scr_bad cvl_scr_bad\n"                                      // 11
                               "code cvl_Room_rm_main_Create\n"                                    // 12
                               "    ; the call below fails inside the script\n"                    // 13
                               "    call.i scr_bad 0\n"                                            // 14
                               "    popz.v\n"                                                      // 15
                               "    exit.i\n"                                                      // 16
                               "end\n"                                                             // 17
                               "room rm_main code=cvl_Room_rm_main_Create\n";                      // 18
    BuildResult r = Build(source);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(std::ifstream(dir + "/game.qvdebug").good());
    RunResult run = RunGame(dir);
    EXPECT_EQ(run.code, 255) << run.output;
    EXPECT_NE(run.output.find("\n at cvl_scr_bad (line 7) - push.v global.score\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("stack frame is\ncvl_scr_bad (line 7)\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("called from - cvl_Room_rm_main_Create (line 14) - call.i scr_bad 0\n"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("line -1"), std::string::npos) << run.output;
}

struct ReadCount {
    const char* name;
    std::vector<int> passes;  // counts a call may pass: no warning
    int wrong;                // a count it does not read: warned about
    const char* takes;        // what the warning says it takes
};

// Built-ins whose table count is not what they read are checked against
// what they read: every count a call of them may pass builds without a
// word, and another count gets the warning that names them.
TEST_F(KpkgProgram, ArgumentCountsFollowWhatEachBuiltinReads)
{
    const ReadCount rows[] = {
        {"shader_reset", {0}, 1, "0 arguments"},
        {"audio_play_in_sync_group", {2}, 4, "2 arguments"},
        {"skeleton_attachment_get", {1}, 2, "1 argument"},
        {"skeleton_attachment_create", {8}, 1, "8 arguments"},
        {"skeleton_skin_get", {0}, 2, "0 arguments"},
        {"skeleton_animation_get", {0, 1}, 2, "0 or 1 arguments"},
        {"sound_pan", {1, 2}, 0, "1 or 2 arguments"},
        {"sound_effect_set", {1, 2}, 0, "1 or 2 arguments"},
        {"sound_effect_chorus", {1, 8}, 0, "1 or 8 arguments"},
        {"sound_effect_compressor", {1, 7}, 0, "1 or 7 arguments"},
        {"sound_effect_echo", {1, 6}, 0, "1 or 6 arguments"},
        {"sound_effect_flanger", {1, 8}, 0, "1 or 8 arguments"},
        {"sound_effect_gargle", {1, 3}, 0, "1 or 3 arguments"},
        {"sound_effect_equalizer", {1, 4}, 0, "1 or 4 arguments"},
        {"sound_effect_reverb", {1, 5}, 0, "1 or 5 arguments"},
        {"sound_3d_set_sound_position", {1, 4}, 0, "1 or 4 arguments"},
        {"sound_3d_set_sound_velocity", {1, 4}, 0, "1 or 4 arguments"},
        {"sound_3d_set_sound_distance", {1, 3}, 0, "1 or 3 arguments"},
        {"sound_3d_set_sound_cone", {1, 7}, 0, "1 or 7 arguments"},
        {"angle_difference", {2}, 1, "2 arguments"},
        {"array_get_2D", {3}, 2, "3 arguments"},
        {"array_set_2D", {4}, 3, "4 arguments"},
        {"array_set_2D_pre", {4}, 3, "4 arguments"},
        {"array_set_2D_post", {4}, 3, "4 arguments"},
        {"game_get_speed", {1}, 2, "1 argument"},
        {"matrix_build", {9}, 2, "9 arguments"},
        {"draw_roundrect_ext", {7}, 5, "7 arguments"},
        {"draw_roundrect_color_ext", {9}, 7, "9 arguments"},
        {"draw_roundrect_colour_ext", {9}, 7, "9 arguments"},
        {"physics_particle_get_data_particle", {3}, 2, "3 arguments"},
        {"physics_particle_group_circle", {1}, 2, "1 argument"},
        {"physics_particle_group_box", {2}, 3, "2 arguments"},
        {"physics_particle_group_polygon", {0}, 1, "0 arguments"},
        {"physics_particle_group_add_point", {2}, 3, "2 arguments"},
        {"qvw_player_run", {4}, 2, "4 arguments"},  // the last two are passed, not read
        {"iap_activate", {0, 1}, 2, "0 or 1 arguments"},
        {"iap_is_purchased", {0, 1}, 2, "0 or 1 arguments"},
        {"show_image", {2}, 3, "2 arguments"},
        {"show_video", {2}, 3, "2 arguments"},
        {"show_text", {3}, 4, "3 arguments"},
        {"display_reset", {1, 2}, 0, "1 or 2 arguments"},
        {"display_set_gui_maximise", {0, 1, 2, 3, 4}, 5, "0, 1, 2, 3 or 4 arguments"},
        {"ds_map_create", {0, 1}, 2, "0 or 1 arguments"},
        {"ds_list_read", {2, 3}, 1, "2 or 3 arguments"},
        {"ds_grid_read", {2, 3}, 4, "2 or 3 arguments"},
        {"ds_queue_read", {2, 3}, 1, "2 or 3 arguments"},
        {"ds_stack_read", {2, 3}, 1, "2 or 3 arguments"},
        {"ds_priority_read", {2, 3}, 1, "2 or 3 arguments"},
        {"background_add", {3, 4}, 2, "3 or 4 arguments"},
        {"background_create_color", {3, 4}, 5, "3 or 4 arguments"},
        {"background_create_colour", {3, 4}, 5, "3 or 4 arguments"},
        {"background_create_gradient", {5, 6}, 4, "5 or 6 arguments"},
        {"background_create_from_screen", {6, 7}, 5, "6 or 7 arguments"},
        {"background_create_from_surface", {7, 8}, 6, "7 or 8 arguments"},
        {"background_replace", {4, 5}, 3, "4 or 5 arguments"},
        {"sprite_add", {6, 8}, 7, "6 or 8 arguments"},
        {"sprite_replace", {7, 9}, 8, "7 or 9 arguments"},
        {"sprite_create_from_screen", {8, 10}, 9, "8 or 10 arguments"},
        {"sprite_create_from_surface", {9, 11}, 10, "9 or 11 arguments"},
    };
    // Each call on a line of its own after its arguments: line 3 on.
    std::string good, bad, warnings;
    int line = 3;
    auto call = [&line](std::string* body, const char* name, int count) {
        for (int i = 0; i < count; ++i, line += 2)
            *body += "    push.i 0\n    conv.i.v\n";
        *body += "    call.i " + std::string(name) + " " + std::to_string(count) + "\n    popz.v\n";
        line += 2;
        return line - 2;
    };
    for (const ReadCount& row : rows)
        for (int count : row.passes)
            call(&good, row.name, count);
    line = 3;
    for (const ReadCount& row : rows) {
        int at = call(&bad, row.name, row.wrong);
        warnings += "kpkg: game.kpkg: line " + std::to_string(at) + ": warning: " + row.name + " takes " + row.takes +
                    "; this call passes " + std::to_string(row.wrong) + "\n";
    }
    BuildResult passes = Build(Game(good));
    EXPECT_EQ(passes.code, 0);
    EXPECT_EQ(passes.err, "");
    BuildResult warned = Build(Game(bad));
    EXPECT_EQ(warned.code, 0);
    EXPECT_EQ(warned.err, warnings);
}

}  // namespace
