// The kpkg program on sources a game author writes: calls of unknown names
// stop it with the line, calls with another argument count than a built-in
// reads are warned about, and what it writes runs in the kinet program.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "run/kinet_program_util.h"
#include "test_dirs.h"

namespace {

struct BuildResult {
    int code = -1;
    std::string err;
};

class KpkgProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = TestScratchPath("kpkg");
        std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    // Writes the source and runs kpkg on it; game.win is the output.
    BuildResult Build(const std::string& source)
    {
        std::ofstream(dir + "/game.kpkg") << source;
        std::string cmd = "cd '" + dir + "' && rm -f game.win && '" + TestBinaryDir() +
                          "/tools/pkgbuild/kpkg' game.kpkg -o game.win 2>err.txt";
        int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadWholeFile(dir + "/err.txt")};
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
