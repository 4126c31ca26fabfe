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

#include "run/kinet_program_util.h"
#include "test_dirs.h"

namespace {

struct BuildResult {
    int code = -1;
    std::string err;
    std::string out;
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

struct RefusalCase {
    const char* what;
    std::string source;
    std::string message;  // the whole line on standard error
};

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
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        BuildResult r = Build(c.source);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, c.message + "\n");
        EXPECT_FALSE(Written());
    }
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

}  // namespace
